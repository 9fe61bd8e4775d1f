// What `status` says about each kind of run, computed from the history and the held rows: one
// state with its reason, the last run and the last success, whether a run is in progress and
// when its timer will next run it.
//
//   failing  the newest runs failed or never ended (since when, how many, the last error)
//   never    no run of the kind yet
//   stale    no success for longer than the alert threshold (alert_after_minutes; by default
//            three timer periods and at least an hour when a timer is on, else no threshold)
//   held     POS rows of the kind are held back, waiting (how many, since when)
//   ok       none of these
//
// The first that applies, in that order. A refused run and a stopped run change nothing.
#pragma once

#include <map>

#include "history/held_list.h"
#include "history/run_history.h"

namespace velka::history {

enum class KindState { ok, failing, stale, never, held };
// "ok", "failing", "stale", "never", "held".
QString nameOf(KindState state);

struct StatusSettings {
    std::map<RunKind, int> intervals;        // timer minutes of the kinds whose timer is on
    std::optional<int> alertAfterMinutes{};  // the stale threshold for both syncs; none: by the timers
};

// The stale threshold of `kind` in minutes; none when no threshold applies.
std::optional<int> staleAfterMinutes(RunKind kind, const StatusSettings& settings);

struct KindStatus {
    RunKind kind = RunKind::syncDocs;
    std::optional<int> intervalMinutes;  // its timer; none when off (and for reset)
    std::optional<RunRecord> lastRun;    // newest run that was not refused and is not in progress
    std::optional<RunRecord> lastSuccess;
    bool inProgress = false;
    QDateTime nextRun;  // UTC: the last timer start + the interval; invalid when unknown

    KindState state = KindState::never;
    QString reason;                 // the state in words
    std::optional<int> staleAfter;  // minutes
    int failures = 0;               // failed or never-ended runs since the last success
    QDateTime failingSince;         // UTC: the start of the first of them
    QString lastError;              // of the newest of them
    int heldRows = 0;               // waiting rows of this kind
    QDateTime oldestHeld;           // when the oldest of them was first held

    // A kind a person need not look at: ok, and a reset never made.
    bool healthy() const { return state == KindState::ok || (kind == RunKind::reset && state == KindState::never); }
};

// Reads the status of every kind from `history` and the `held` rows at `now`. Raises
// HistoryError when the history cannot be read.
std::vector<KindStatus> statusOf(const RunHistory& history, const std::vector<WaitingRow>& held,
                                 const StatusSettings& settings, const QDateTime& now);

// The same for a folder without a history file yet: no runs at all.
std::vector<KindStatus> statusWithoutRuns(const std::vector<WaitingRow>& held, const StatusSettings& settings,
                                          const QDateTime& now);

}  // namespace velka::history
