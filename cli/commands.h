// The commands of velkaconnector-cli. Each returns the process exit code (ExitCode,
// util/fatal_error.h): 0 when it succeeded, 1 when a run or the start-up failed (the message says
// what to do), the code of a fatal condition the core reported (2 to 5); `history` and `status`
// return 74 when the run history cannot be read, `status` 1 when a kind is failing or stale and
// 7 when rows are held or a kind never ran; `status`, `history` and `held` 66 without a data folder.
#pragma once

#include "cli/session.h"

#include <QJsonObject>
#include "tools/pos_generator.h"
#include "util/fatal_error.h"

namespace velka::cli {

int syncDocs(const SessionOptions& options, TerminalUi& ui);
int syncProducts(const SessionOptions& options, TerminalUi& ui);
int resetSync(const SessionOptions& options, TerminalUi& ui, bool assumeYes);

struct WatchOptions {
    bool runAtOnce = false;  // the first syncs at the start, not one interval later
    // The length of a timer minute in ms: the timers of velka.ini count in minutes; tests set a
    // shorter one through VELKA_WATCH_MINUTE_MS.
    int minuteMs = 60000;
};
// Runs the two timers of "velka.ini" until SIGINT or SIGTERM, which end it after the current
// order. A failed run (a database away included) is recorded and reported with the time, and
// tried again at a later tick; it never ends the command.
int watch(const SessionOptions& options, TerminalUi& ui, const WatchOptions& watchOptions);

struct HistoryOptions {
    int last = 20;
    bool failedOnly = false;
    bool json = false;
};
int showHistory(const SessionOptions& options, TerminalUi& ui, const HistoryOptions& shown);
int showStatus(const SessionOptions& options, TerminalUi& ui, bool json);
int showHeld(const SessionOptions& options, TerminalUi& ui, bool json);

// Remembers `user` as the ERP user this login signs in as, after checking it and the password
// (read from stdin, without echo on a terminal) against the ERP's users. 0 when remembered or
// when the ERP has no users, 1 when no user has that name and password.
int rememberSignIn(const SessionOptions& options, TerminalUi& ui, const QString& user);

// Creates a demo ERP and POS database with generated data in `folder` (kept when present),
// points the settings at them and runs Sync products and Sync docs.
int demo(const QString& folder, TerminalUi& ui, const tools::PosDataOptions& data = {});

// --- Shared by the commands ---------------------------------------------------------------

enum class PosConnection { connect, later };
// The activation of the window, step by step; an error names the step, and for the POS
// connection the settings to check and their file. `later` leaves the POS connection to the runs.
void activateConnector(Session& session, PosConnection pos);
// Connects the POS database when it is not; raises an error naming the database and settings.
void connectPosDatabase(Session& session);
// Writes `text` to stdout as UTF-8, at once (the output of a command, not a message).
void printOut(const QString& text);
// A run's summary as JSON: the run, its outcome, duration, error and the counts per import.
QJsonObject summaryJson(const sync::RunSummary& summary);
// The run's summary on stdout (as JSON when the ui says so; nothing for a good run when quiet); what made it fail also
// on stderr, labelled as an error. Returns the run's exit code: 0, the code of a fatal condition, 3 for a lost ERP
// database, else 1.
int reportRun(const sync::RunSummary& summary, TerminalUi& ui);

}  // namespace velka::cli
