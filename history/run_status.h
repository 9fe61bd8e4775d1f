// What `status` says about each kind of run, computed from the history: the last run and how it
// ended, the last successful run, whether a run is in progress, when its timer will next run it,
// and whether it needs attention. A kind needs attention when its last run failed or never
// ended, or when its timer is on and no run succeeded within twice the timer's interval.
#pragma once

#include <map>

#include "history/run_history.h"

namespace velka::history {

struct KindStatus {
    RunKind kind = RunKind::syncDocs;
    std::optional<int> intervalMinutes;  // its timer; none when off (and for reset)
    std::optional<RunRecord> lastRun;    // newest run that was not refused and is not in progress
    std::optional<RunRecord> lastSuccess;
    bool inProgress = false;
    QDateTime nextRun;  // UTC: the last timer start + the interval; invalid when unknown
    QString problem;    // empty when nothing needs attention

    bool healthy() const { return problem.isEmpty(); }
};

// Reads the status of every kind from `history` at `now`. `intervals` holds the timer minutes
// of the kinds whose timer is on. Raises HistoryError when the history cannot be read.
std::vector<KindStatus> statusOf(const RunHistory& history, const std::map<RunKind, int>& intervals,
                                 const QDateTime& now);

// The same for a folder without a history file yet: no runs at all.
std::vector<KindStatus> statusWithoutRuns(const std::map<RunKind, int>& intervals, const QDateTime& now);

}  // namespace velka::history
