#include "erp/process_exit.h"

#include <cstdio>
#include <cstdlib>

namespace velka::erp {

ProcessTerminator systemTerminator() {
    return [](ExitCode code) {
        std::fflush(nullptr);  // the log is on disk already; this only keeps stderr whole
        std::_Exit(static_cast<int>(code));
    };
}

void terminateProcess(const ProcessTerminator& terminator, ExitCode code) {
    if (terminator) terminator(code);
    std::_Exit(static_cast<int>(code));
}

}  // namespace velka::erp
