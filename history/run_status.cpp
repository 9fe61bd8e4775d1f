/*
 * Judges how each kind of run is doing from its newest records, the held rows and the timer
 * settings. statusOf reads the records per kind and hands them to kindStatus, which gathers the
 * facts in one pass and lets judge pick the state. When those records hold no success, an older
 * one is looked up and judge runs again on the completed facts. statusWithoutRuns takes the same
 * path with an empty record list.
 */
#include "history/run_status.h"

#include <algorithm>

namespace velka::history {

using namespace Qt::Literals::StringLiterals;

namespace {

// How many of a kind's newest records are searched for the last run, the failures since the
// last success and the last timer start.
constexpr int recentRuns = 200;
constexpr int staleTimerPeriods = 3;
constexpr int shortestStaleMinutes = 60;

// Rounds down to whole units and changes unit only at two of the next one: 119 minutes stay "119
// min", 120 become "2 h", 47 h 59 min is "47 h" and 48 hours are "2 days".
QString age(const QDateTime& since, const QDateTime& now) {
    const qint64 minutes = since.secsTo(now) / 60;
    if (minutes < 120) return u"%1 min"_s.arg(minutes);
    if (minutes < 48 * 60) return u"%1 h"_s.arg(minutes / 60);
    return u"%1 days"_s.arg(minutes / (24 * 60));
}

// Sets only state and reason from the facts already in `s`, so it can be called again once a fact
// changes. The first test that holds returns, which makes the order of the tests the priority of
// the states.
void judge(KindStatus& s, const QDateTime& now) {
    if (s.failures > 0) {
        s.state = KindState::failing;
        s.reason = u"%1 run(s) failed in a row since %2 UTC; the last: %3"_s.arg(
            QString::number(s.failures), s.failingSince.toString(u"yyyy-MM-dd HH:mm"_s), s.lastError);
        return;
    }
    if (!s.lastRun && !s.inProgress) {
        s.state = KindState::never;
        s.reason = s.intervalMinutes ? u"no run yet, though the timer is on"_s : u"no run yet"_s;
        return;
    }
    if (s.staleAfter) {
        const qint64 allowed = qint64{*s.staleAfter} * 60;
        // Age counts from the start of the last success, not its end, and must exceed the
        // threshold: at exactly 60 of 60 minutes the kind is not yet stale.
        if (s.lastSuccess && s.lastSuccess->started.secsTo(now) > allowed) {
            s.state = KindState::stale;
            s.reason = u"no run succeeded for %1 (more than %2 min)"_s.arg(age(s.lastSuccess->started, now))
                           .arg(*s.staleAfter);
            return;
        }
        // With no failures counted and no success, the runs seen can only have been stopped ones.
        // A run in progress may still become the first success, so it holds this verdict back.
        if (!s.lastSuccess && !s.inProgress) {
            s.state = KindState::stale;
            s.reason = u"no run has succeeded yet"_s;
            return;
        }
    }
    if (s.heldRows > 0) {
        s.state = KindState::held;
        s.reason = u"%1 POS row(s) held back, the oldest for %2: see velkaconnector-cli held"_s.arg(s.heldRows)
                       .arg(age(s.oldestHeld, now));
        return;
    }
    s.state = KindState::ok;
    s.reason = {};
}

KindStatus kindStatus(RunKind kind, const std::vector<RunRecord>& recent, const std::vector<WaitingRow>& held,
                      const StatusSettings& settings, const QDateTime& now) {
    KindStatus s;
    s.kind = kind;
    if (const auto it = settings.intervals.find(kind); it != settings.intervals.end() && it->second > 0)
        s.intervalMinutes = it->second;
    s.staleAfter = staleAfterMinutes(kind, settings);
    bool streakOpen = true;
    // Relies on `recent` being newest first. Failed at 12:00, stopped at 11:00, failed at 10:00,
    // succeeded at 09:00 gives 2 failures since 10:00 with the error of 12:00: the stopped run
    // neither counts nor ends the streak, and the success closes it to older failures.
    for (const RunRecord& r : recent) {
        if (r.outcome == RunOutcome::running) {
            s.inProgress = true;
        } else if (r.outcome != RunOutcome::refused && !s.lastRun) {
            s.lastRun = r;
        }
        if (r.outcome == RunOutcome::succeeded) {
            if (!s.lastSuccess) s.lastSuccess = r;
            streakOpen = false;
        } else if (streakOpen && r.isProblem()) {
            if (s.failures == 0)
                s.lastError = r.outcome == RunOutcome::interrupted
                                  ? u"the run never ended (the program was stopped or crashed during it)"_s
                                  : r.error;
            ++s.failures;
            s.failingSince = r.started;
        }
        // Takes the newest start by timer or watch whatever its outcome, a refused one included;
        // runs by button or command do not move the next one.
        if (s.intervalMinutes && !s.nextRun.isValid() &&
            (r.trigger == RunTrigger::timer || r.trigger == RunTrigger::watch))
            s.nextRun = r.started.addSecs(qint64{*s.intervalMinutes} * 60);
    }
    for (const WaitingRow& row : held) {
        if (kind == RunKind::reset || kindOfTable(row.table) != kind) continue;
        if (s.heldRows == 0 || row.since < s.oldestHeld) s.oldestHeld = row.since;
        ++s.heldRows;
    }
    judge(s, now);
    return s;
}

}  // namespace

QString nameOf(KindState state) {
    switch (state) {
    case KindState::ok: return u"ok"_s;
    case KindState::failing: return u"failing"_s;
    case KindState::stale: return u"stale"_s;
    case KindState::never: return u"never"_s;
    case KindState::held: return u"held"_s;
    }
    return {};
}

std::optional<int> staleAfterMinutes(RunKind kind, const StatusSettings& settings) {
    // A reset has no threshold, even when alertAfterMinutes is set. For the syncs a positive
    // setting wins over the timer, while zero or less falls through to it.
    if (kind == RunKind::reset) return std::nullopt;
    if (settings.alertAfterMinutes && *settings.alertAfterMinutes > 0) return settings.alertAfterMinutes;
    const auto timer = settings.intervals.find(kind);
    if (timer == settings.intervals.end() || timer->second <= 0) return std::nullopt;
    // A 10-minute timer gives 30, raised to 60; a 30-minute timer gives 90.
    return std::max(staleTimerPeriods * timer->second, shortestStaleMinutes);
}

std::vector<KindStatus> statusOf(const RunHistory& history, const std::vector<WaitingRow>& held,
                                 const StatusSettings& settings, const QDateTime& now) {
    std::vector<KindStatus> kinds;
    for (const RunKind kind : allRunKinds) {
        // One query per kind, so that many runs of one kind cannot crowd another out of the limit.
        const auto recent = history.runs({.last = recentRuns, .only = RunQuery::Only::all, .kind = kind});
        KindStatus s = kindStatus(kind, recent, held, settings, now);
        // A success older than the recent records is still the last success.
        if (!s.lastSuccess) {
            auto success = history.runs({.last = 1, .only = RunQuery::Only::succeeded, .kind = kind});
            if (!success.empty()) {
                s.lastSuccess = std::move(success.front());
                // The first verdict was made without this success and may say that no run has
                // succeeded yet.
                judge(s, now);
            }
        }
        kinds.push_back(std::move(s));
    }
    return kinds;
}

std::vector<KindStatus> statusWithoutRuns(const std::vector<WaitingRow>& held, const StatusSettings& settings,
                                          const QDateTime& now) {
    std::vector<KindStatus> kinds;
    // Without records the state is `never` for each kind, even when rows are held, since judge
    // tests for that first; the held rows are still counted.
    for (const RunKind kind : allRunKinds) kinds.push_back(kindStatus(kind, {}, held, settings, now));
    return kinds;
}

}  // namespace velka::history
