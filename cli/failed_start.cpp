// The record of runs that never started: the session or the activation failed before the
// connector could run them.
#include <QDateTime>
#include <QFileInfo>

#include "cli/with_session.h"
#include "erp/startup_context.h"
#include "sync/run_recorder.h"

namespace velka::cli {

void recordFailedStart(const SessionOptions& options, TerminalUi& ui, const std::vector<history::RunKind>& kinds,
                       history::RunTrigger trigger, const QString& error) {
    const QString dataFolder = erp::StartupContext::system(startupOptions(options, ui)).programFolder;
    if (!QFileInfo(dataFolder).isDir()) return;
    sync::RunRecorder recorder(dataFolder, ui, nullptr, [] { return QDateTime::currentDateTime(); });
    sync::RunSummary summary;
    summary.error = error;
    // `watch` would have run the kinds whose timer is on.
    std::map<history::RunKind, int> timers;
    if (trigger == history::RunTrigger::watch) {
        try {
            timers = timerMinutes(dataFolder);
        } catch (const velka::Error&) {
            return;  // no settings to run anything by; the start-up error says so
        }
    }
    for (const history::RunKind kind : kinds) {
        if (trigger == history::RunTrigger::watch && !timers.contains(kind)) continue;
        summary.run = sync::runTitle(kind);
        recorder.finished(recorder.started(kind, trigger), kind, trigger, summary);
    }
}

}  // namespace velka::cli
