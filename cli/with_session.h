// The frame of every command that works on the databases: the session started, the connector
// activated, and every error turned into a message and exit code 1.
#pragma once

#include <exception>
#include <functional>
#include <map>
#include <vector>

#include "cli/commands.h"
#include "cli/service_manager.h"
#include "history/run_record.h"
#include "monitor/run_monitor.h"
#include "util/errors.h"
#include "util/fatal_error.h"

namespace velka::cli {

// The timers of the velka.ini of `dataFolder` that are on, in minutes, read without writing
// anything back. Raises velka::Error when the file cannot be read.
std::map<history::RunKind, int> timerMinutes(const QString& dataFolder);

// Records in the run history of the data folder of `options` a run of each of `kinds` that failed
// before it could start, with `error`. Nothing when the data folder does not exist (there is no
// history to write to); a history that cannot be written is reported as a warning.
void recordFailedStart(const SessionOptions& options, TerminalUi& ui, const std::vector<history::RunKind>& kinds,
                       history::RunTrigger trigger, const QString& error);

// Starts the session and activates the connector; errors become a message and exit code 1.
// While it lasts, every run is watched by a RunMonitor (pings, alerts, metrics), whose alerts
// still going are waited for at the end. When the start-up or the activation fails, a run of each of `recordAs` is
// recorded as failed with the error: every run that was asked for leaves a record, whatever stopped it.
template <typename Body>
int withSession(const SessionOptions& options, TerminalUi& ui, PosConnection pos, Body body,
                const std::vector<history::RunKind>& recordAs = {},
                history::RunTrigger trigger = history::RunTrigger::command) {
    using namespace Qt::Literals::StringLiterals;
    monitor::MonitorScope monitoring([&ui](const QString& warning) { ui.message(Ui::Icon::warning, warning); }, nullptr,
                                     stderrIsJournal());
    bool started = false;
    const auto failedStart = [&](const QString& error) {
        if (!started && !recordAs.empty()) recordFailedStart(options, ui, recordAs, trigger, error);
    };
    try {
        Session session(options, ui);
        if (session.signInRefused()) {
            const QString error =
                u"The ERP user remembered for this login does not match an ERP user. Sign in once in "
                "the ERP, or run velkaconnector-cli remember-sign-in USER, then run the connector again."_s;
            ui.message(Ui::Icon::error, error);
            failedStart(error);
            return exitStatus(ExitCode::failed);
        }
        activateConnector(session, pos);
        started = true;
        return body(session);
    } catch (const FatalError& e) {
        // The core has told the user already.
        failedStart(e.message());
        return exitStatus(e.code());
    } catch (const std::exception& e) {
        const QString error = errorMessage(e);
        ui.message(Ui::Icon::error, error);
        failedStart(error);
        return exitStatus(ExitCode::failed);
    }
}

}  // namespace velka::cli
