#include "history/run_status.h"

namespace velka::history {

using namespace Qt::Literals::StringLiterals;

namespace {

// How many of a kind's newest records are searched for the last run and the last timer start.
constexpr int recentRuns = 50;

QString problemOf(const KindStatus& s, const QDateTime& now) {
    if (s.lastRun && s.lastRun->outcome == RunOutcome::failed) return u"the last run failed: "_s + s.lastRun->error;
    if (s.lastRun && s.lastRun->outcome == RunOutcome::interrupted)
        return u"the last run never ended (the program was stopped or crashed during it)"_s;
    if (s.intervalMinutes && !s.inProgress) {
        const qint64 allowedSecs = 2LL * *s.intervalMinutes * 60;
        if (!s.lastSuccess) return u"no run has succeeded yet, and the timer is on"_s;
        if (s.lastSuccess->started.secsTo(now) > allowedSecs)
            return u"no run succeeded in the last %1 minutes (twice the timer's interval)"_s.arg(2 *
                                                                                                 *s.intervalMinutes);
    }
    return {};
}

KindStatus kindStatus(RunKind kind, const std::vector<RunRecord>& recent, std::optional<RunRecord> lastSuccess,
                      const std::map<RunKind, int>& intervals, const QDateTime& now) {
    KindStatus s;
    s.kind = kind;
    if (const auto it = intervals.find(kind); it != intervals.end() && it->second > 0) s.intervalMinutes = it->second;
    s.lastSuccess = std::move(lastSuccess);
    for (const RunRecord& r : recent) {
        if (r.outcome == RunOutcome::running) {
            s.inProgress = true;
        } else if (r.outcome != RunOutcome::refused && !s.lastRun) {
            s.lastRun = r;
        }
        if (s.intervalMinutes && !s.nextRun.isValid() &&
            (r.trigger == RunTrigger::timer || r.trigger == RunTrigger::watch))
            s.nextRun = r.started.addSecs(qint64{*s.intervalMinutes} * 60);
    }
    s.problem = problemOf(s, now);
    return s;
}

}  // namespace

std::vector<KindStatus> statusOf(const RunHistory& history, const std::map<RunKind, int>& intervals,
                                 const QDateTime& now) {
    std::vector<KindStatus> kinds;
    for (const RunKind kind : allRunKinds) {
        const auto recent = history.runs({.last = recentRuns, .only = RunQuery::Only::all, .kind = kind});
        auto success = history.runs({.last = 1, .only = RunQuery::Only::succeeded, .kind = kind});
        std::optional<RunRecord> lastSuccess;
        if (!success.empty()) lastSuccess = std::move(success.front());
        kinds.push_back(kindStatus(kind, recent, std::move(lastSuccess), intervals, now));
    }
    return kinds;
}

std::vector<KindStatus> statusWithoutRuns(const std::map<RunKind, int>& intervals, const QDateTime& now) {
    std::vector<KindStatus> kinds;
    for (const RunKind kind : allRunKinds) kinds.push_back(kindStatus(kind, {}, std::nullopt, intervals, now));
    return kinds;
}

}  // namespace velka::history
