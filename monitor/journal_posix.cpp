// The journal of systemd, through libsystemd.
#include "monitor/run_journal.h"

#include <sys/uio.h>
#include <systemd/sd-journal.h>

#include <vector>

namespace velka::monitor {

// Each field is one "NAME=value" entry. The parts point into `fields` without copying, and the
// cast is needed only because iovec has no const form. A negative result is an error code.
bool sendToJournal(const QList<QByteArray>& fields) {
    std::vector<iovec> parts;
    parts.reserve(static_cast<size_t>(fields.size()));
    for (const QByteArray& f : fields)
        parts.push_back({const_cast<char*>(f.constData()), static_cast<size_t>(f.size())});
    return sd_journal_sendv(parts.data(), static_cast<int>(parts.size())) >= 0;
}

}  // namespace velka::monitor
