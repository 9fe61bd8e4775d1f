// Leaves the trace of every run of a Connector: a record in the run history of the data folder
// (history/) and a start and an end line in the daily log. The Connector calls it around each
// run, so every front end (window, timers, command line, watch) is recorded the same way.
//
// Recording never fails a run: a history that cannot be opened or written is reported once
// through the Ui as a warning (again after it worked in between) and the run goes on.
#pragma once

#include <QDateTime>
#include <functional>
#include <memory>

#include "history/run_history.h"
#include "sync/run_summary.h"

namespace velka {
class Ui;
}

namespace velka::sync {

// A run as the recorder saw it end: what the alerts, the metrics and the journal are told.
struct EndedRun {
    QString dataFolder;
    qint64 id = 0;  // its record; 0 when the history could not be written
    history::RunKind kind = history::RunKind::syncDocs;
    history::RunTrigger trigger = history::RunTrigger::command;
    history::RunOutcome outcome = history::RunOutcome::succeeded;
    qint64 durationMs = 0;
    std::vector<history::ImportCounts> imports;
    QString error;
};

// Hears of every run that a RunRecorder of this process records. Installed by a front end
// (setRunObserver) for as long as it lives; its calls never throw.
class RunObserver {
public:
    virtual ~RunObserver() = default;
    virtual void runStarted(const QString& dataFolder, history::RunKind kind, history::RunTrigger trigger) = 0;
    virtual void runEnded(const EndedRun& run) = 0;
};
// Installs `observer` until it is removed; the one installed last hears of the runs alone.
void addRunObserver(RunObserver* observer);
void removeRunObserver(RunObserver* observer);

class RunRecorder {
public:
    using LogLine = std::function<void(const QString& entry)>;

    // `dataFolder` is the data folder (with trailing "/") that holds velka.ini and the history file.
    // `log` takes "title|detail|tag" entries for the daily log; empty: no log lines.
    RunRecorder(QString dataFolder, Ui& ui, LogLine log, std::function<QDateTime()> now);
    ~RunRecorder();

    // Records `run` (which returns its summary) as a run of `kind` started by `trigger`.
    // `refused` says that the run will be refused because another is in progress.
    template <typename Run>
    RunSummary record(history::RunKind kind, history::RunTrigger trigger, bool refused, Run run) {
        if (refused) {
            RunSummary summary = run();
            recordRefused(kind, trigger, summary.error);
            return summary;
        }
        const qint64 id = started(kind, trigger);
        RunSummary summary = run();
        finished(id, kind, trigger, summary);
        return summary;
    }

    // The parts of record(), for runs that are not a RunSummary (the reset).
    qint64 started(history::RunKind kind, history::RunTrigger trigger);
    void finished(qint64 id, history::RunKind kind, history::RunTrigger trigger, const RunSummary& summary);
    void recordRefused(history::RunKind kind, history::RunTrigger trigger, const QString& reason);

private:
    history::RunHistory* history();
    template <typename Write>
    void writing(Write write);
    void log(const QString& entry);
    history::Retention retention();

    QString cur_;
    Ui& ui_;
    LogLine log_;
    std::function<QDateTime()> now_;
    std::unique_ptr<history::RunHistory> history_;
    bool problemReported_ = false;
};

// The counts of a run's imports as the history keeps them (held rows counted once per row).
std::vector<history::ImportCounts> importCounts(const RunSummary& summary);

// The readable name of a run kind in the log and on a terminal: "Sync docs", "Sync products",
// "Reset sync".
QString runTitle(history::RunKind kind);

}  // namespace velka::sync
