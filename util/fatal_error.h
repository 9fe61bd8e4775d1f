// The exit codes of both programs (the README's table) and the report of a condition after
// which the program cannot go on. The core never ends the process: it tells the user what
// happened, raises FatalError, and the front end cleans up and ends with code().
#pragma once

#include "util/errors.h"

namespace velka {

enum class ExitCode : int {
    success = 0,
    failed = 1,             // a run or the start-up failed; the message says what to do
    noClientLibrary = 2,    // neither a Firebird server nor an embedded engine can be reached
    databaseLost = 3,       // the ERP database is lost or cannot be opened
    databaseAccount = 4,    // wrong or missing ERP database user name or password
    databaseUpgrade = 5,    // the ERP database lacks a table, column or generator
    notCompared = 6,        // verify: the comparison could not be made (1 there: something differs)
    waiting = 7,            // status: rows are held or a kind never ran, nothing fails (1 there: failing or stale)
    usage = 64,             // the command line is wrong (CLI)
    noDataFolder = 66,      // status, history, held: the data folder does not exist or holds no velka.ini (CLI)
    historyUnreadable = 74  // the run history cannot be read (CLI)
};

inline int exitStatus(ExitCode code) { return static_cast<int>(code); }

// Raised once the user has been told (a dialog, a warning on stderr): the front end adds no
// message of its own, ends what it can end in order and returns code().
class FatalError : public Error {
public:
    FatalError(ExitCode code, QString message) : Error(QStringLiteral("EFatal"), std::move(message)), code_(code) {}
    ExitCode code() const { return code_; }

private:
    ExitCode code_;
};

}  // namespace velka
