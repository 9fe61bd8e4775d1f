// The command line of velkaconnector-cli: one command, its arguments and options. parse() never
// ends the process; the caller prints the help, the version or the usage error and exits (0, or
// 64 for every usage error: an unknown option, a missing or bad value, an extra argument, an
// option that the command does not take).
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

#include "cli/session.h"
#include "cli/setup_command.h"

namespace velka::cli {

struct CommandLine {
    enum class Action { run, help, version, usageError };
    Action action = Action::run;
    QString error;  // usageError: what is wrong

    QString command;  // sync-docs, sync-products, reset-sync, watch, demo, history, status
    QString folder;   // demo's FOLDER
    QString erpUser;  // remember-sign-in USER
    SessionOptions session;
    bool yes = false;         // reset-sync --yes
    bool now = false;         // watch --now
    int last = 20;            // history --last N
    bool failedOnly = false;  // history --failed
    bool json = false;        // history, status, verify, doctor, sync-docs, sync-products --json
    bool quiet = false;       // --quiet, -q: no progress, no notes, a summary only when a run failed
    QDate from, to;           // verify --from, --to (default yesterday and today)
    bool dryRun = false;      // sync-docs, sync-products --dry-run
    bool verbose = false;     // sync-docs, sync-products --verbose (with --dry-run)
    SetupOptions setup;       // setup's databases and where its passwords come from
};

// `arguments` without the program name.
CommandLine parseCommandLine(const QStringList& arguments);

// The whole reference of the program, for --help; with a command, that command's part, the
// common options and the exit codes (COMMAND --help).
QString helpText(const QString& command = {});
// "velkaconnector-cli <version>".
QString versionText();

}  // namespace velka::cli
