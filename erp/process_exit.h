// The one way the program ends at once: no close handlers, no DataModuleDestroy, settings rows
// held in memory are lost. A fatal end always reports a non-zero exit code, one per cause, so
// a script or service manager sees why the program stopped.
#pragma once

#include <functional>

namespace velka::erp {

enum class ExitCode : int {
    noClientLibrary = 2,  // neither a Firebird server nor an embedded engine can be reached
    databaseLost = 3,     // the ERP database is lost or cannot be opened
    databaseAccount = 4,  // wrong or missing database user name or password
    databaseUpgrade = 5,  // the ERP database lacks a table, column or generator
};

// Ends the process with the code. The system terminator never returns; a test terminator
// throws ProcessTerminated so the test observes the end and goes on.
using ProcessTerminator = std::function<void(ExitCode)>;

// std::_Exit(code): ends at once without running exit handlers or destructors.
ProcessTerminator systemTerminator();

// Calls `terminator`; if it returns, ends the process all the same.
[[noreturn]] void terminateProcess(const ProcessTerminator& terminator, ExitCode code);

// What test terminators throw instead of ending the test process.
struct ProcessTerminated {
    ExitCode code;
};

}  // namespace velka::erp
