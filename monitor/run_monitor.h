// Watches the runs of this process and tells people what they need to know: the ping of each run
// (start, success, failure), an alert when a kind enters `failing`, `stale` or `held` and when it
// recovers (once per change: the states last told are kept in the run history, shared by every
// program on the data folder), and the metrics file after each run. A front end makes one for
// as long as it runs; check() judges the states again between runs (a kind turns stale with
// time alone).
//
// Never raises and never fails a run: what cannot be sent or written is reported through `warn`.
#pragma once

#include <QDateTime>
#include <QProcessEnvironment>
#include <functional>
#include <memory>

#include "history/run_status.h"
#include "sync/monitor_settings.h"
#include "sync/run_recorder.h"

namespace velka::monitor {

class AlertSender;

// A change of state that the alerts tell of.
struct StateChange {
    QString dataFolder;
    history::KindStatus status;  // the new state, its reason and counts
    QString previous;            // the state told before ("" when none)
    QDateTime when;              // UTC
};

class RunMonitor : public sync::RunObserver {
public:
    using Warn = std::function<void(const QString& message)>;
    // Hears of each change of state as it is alerted (the window's tray and banner).
    using Notify = std::function<void(const StateChange& change)>;

    // `journal`: each run and change of state also goes to the journal as a structured entry.
    explicit RunMonitor(Warn warn, Notify notify = nullptr, bool journal = false);
    ~RunMonitor() override;
    RunMonitor(const RunMonitor&) = delete;
    RunMonitor& operator=(const RunMonitor&) = delete;

    void runStarted(const QString& dataFolder, history::RunKind kind, history::RunTrigger trigger) override;
    void runEnded(const sync::EndedRun& run) override;

    // Judges the states of `dataFolder` now: alerts on changes, writes the metrics file.
    void check(const QString& dataFolder);
    // Waits up to `ms` for the alerts still being sent.
    void flush(int ms);
    // True when the last run that ended went to the journal as an entry (a front end then
    // writes no line of its own for it).
    bool lastRunJournaled() const { return journaled_; }

private:
    sync::MonitorSettings settingsOf(const QString& dataFolder);

    Warn warn_;
    Notify notify_;
    bool journal_;
    bool journaled_ = false;
    std::unique_ptr<AlertSender> sender_;
    QStringList reported_;  // settings problems said once
};

// Installs a RunMonitor as the run observer of this process for its lifetime and flushes its
// alerts at its end.
class MonitorScope {
public:
    explicit MonitorScope(RunMonitor::Warn warn, RunMonitor::Notify notify = nullptr, bool journal = false);
    ~MonitorScope();
    MonitorScope(const MonitorScope&) = delete;
    MonitorScope& operator=(const MonitorScope&) = delete;
    RunMonitor& monitor() { return monitor_; }

private:
    RunMonitor monitor_;
};

// The monitor of the innermost MonitorScope alive; nullptr when none.
RunMonitor* activeMonitor();

// The JSON body of the webhook and the environment of the alert command for `change`.
QByteArray alertJson(const StateChange& change);
QProcessEnvironment alertEnvironment(const StateChange& change);

// True when going from `previous` to `next` is told: entering failing, stale or held, and
// leaving one of them for ok.
bool alerted(const QString& previous, history::KindState next);

}  // namespace velka::monitor
