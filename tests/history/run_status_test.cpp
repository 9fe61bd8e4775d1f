/*
 * Checks how a history of runs, the timer settings and the rows held back turn into a status for
 * each kind of run. Each test writes runs into a RunHistory kept in its own scratch folder, at
 * times counted back from one fixed clock, then passes that history and the same clock to
 * statusOf. The result is read by position: docs at 0, products at 1, and at 2 a kind these tests
 * never run. Runs must be written before statusOf is called, and a later change needs a new call.
 */
#include "history/run_status.h"

#include <gtest/gtest.h>

#include "tests/support/scratch_dir.h"

namespace velka::test {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace velka::history;

// Passed to statusOf in place of the real clock, so an age such as 61 minutes is exact however
// long the test takes.
const QDateTime now = QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);

struct PastRun {
    int minutesAgo;
    // Also stopped, or interrupted for a run begun by another process and never finished. The
    // value selects which history calls write the run.
    RunOutcome outcome;  // succeeded, failed, refused or running (no end)
    RunTrigger trigger = RunTrigger::watch;
};

struct StatusCase {
    const char* name;
    std::vector<PastRun> docsRuns;  // oldest first
    // Minutes between timer runs; nullopt leaves the kind out of the intervals altogether.
    std::optional<int> docsTimer;
    std::optional<int> alertAfter;
    KindState state;
    const char* reasonWords;  // in the reason; empty: no reason
    // Counts back to the last success. Failed and interrupted runs add one; stopped and refused
    // ones add nothing, so failed, stopped, failed gives 2.
    int failures = 0;
};

TEST(RunStatusTest, TheRunsTheTimerAndTheThresholdDecideTheState) {
    // The age cases sit on both sides of each limit. A 5 minute timer still allows 60 minutes, not
    // 15, so 50 is ok and 61 is stale; a 60 minute timer allows three periods, so 170 is ok and
    // 181 is stale. With neither timer nor threshold, even 600 minutes is ok.
    const StatusCase cases[] = {
        {"no runs and no timer", {}, std::nullopt, std::nullopt, KindState::never, "no run yet"},
        {"no runs with the timer on", {}, 5, std::nullopt, KindState::never, "timer is on"},
        {"a recent success", {{3, RunOutcome::succeeded}}, 5, std::nullopt, KindState::ok, ""},
        {"the last run failed",
         {{8, RunOutcome::succeeded}, {3, RunOutcome::failed}},
         5,
         std::nullopt,
         KindState::failing,
         "1 run(s) failed",
         1},
        {"failures counted since the last success",
         {{30, RunOutcome::failed},
          {20, RunOutcome::succeeded},
          {8, RunOutcome::failed},
          {6, RunOutcome::stopped},
          {3, RunOutcome::failed}},
         5,
         std::nullopt,
         KindState::failing,
         "2 run(s) failed",
         2},
        {"a failure then a success",
         {{8, RunOutcome::failed}, {3, RunOutcome::succeeded}},
         5,
         std::nullopt,
         KindState::ok,
         ""},
        {"a refusal after a failure",
         {{8, RunOutcome::failed}, {3, RunOutcome::refused}},
         5,
         std::nullopt,
         KindState::failing,
         "the last: x",
         1},
        {"a run that never ended",
         {{8, RunOutcome::succeeded}, {3, RunOutcome::interrupted}},
         5,
         std::nullopt,
         KindState::failing,
         "never ended",
         1},
        {"within an hour with a 5 minute timer", {{50, RunOutcome::succeeded}}, 5, std::nullopt, KindState::ok, ""},
        {"over an hour with a 5 minute timer",
         {{61, RunOutcome::succeeded}},
         5,
         std::nullopt,
         KindState::stale,
         "more than 60 min"},
        {"three periods of a 60 minute timer", {{170, RunOutcome::succeeded}}, 60, std::nullopt, KindState::ok, ""},
        {"beyond three periods of a 60 minute timer",
         {{181, RunOutcome::succeeded}},
         60,
         std::nullopt,
         KindState::stale,
         "more than 180 min"},
        {"an old success without a timer",
         {{600, RunOutcome::succeeded}},
         std::nullopt,
         std::nullopt,
         KindState::ok,
         ""},
        {"an old success past alert_after_minutes",
         {{31, RunOutcome::succeeded}},
         std::nullopt,
         30,
         KindState::stale,
         "more than 30 min"},
        {"only stopped runs with the timer on",
         {{3, RunOutcome::stopped}},
         5,
         std::nullopt,
         KindState::stale,
         "no run has succeeded yet"},
        {"in progress after an old success",
         {{61, RunOutcome::succeeded}, {1, RunOutcome::running}},
         5,
         std::nullopt,
         KindState::stale,
         "more than 60 min"},
        {"the first run in progress", {{1, RunOutcome::running}}, 5, std::nullopt, KindState::ok, ""},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case keeps one case's runs out of the next one's history.
        ScratchDir dir;
        RunHistory history(RunHistory::fileIn(dir.path()));
        for (const PastRun& run : c.docsRuns) {
            const QDateTime started = now.addSecs(-60LL * run.minutesAgo);
            // A refusal is written by a single call and has no id to finish. Its "busy" must not
            // displace the "x" of the failure before it in the reason.
            if (run.outcome == RunOutcome::refused) {
                history.recordRefused(RunKind::syncDocs, run.trigger, started, u"busy"_s);
                continue;
            }
            if (run.outcome == RunOutcome::interrupted) {
                // A second history on the same file begins the run under another process id on
                // this host, and nothing finishes it. That identity is what sets it apart from a
                // running case, which this process begins.
                RunHistory(RunHistory::fileIn(dir.path()), RunHistory::Access::readWrite,
                           {999999, ProcessIdentity::current().host, u"gone"_s})
                    .begin(RunKind::syncDocs, run.trigger, started);
                continue;
            }
            const qint64 id = history.begin(RunKind::syncDocs, run.trigger, started);
            // A running case stays open under this process's own identity, so it counts as in
            // progress and not as a failure.
            if (run.outcome != RunOutcome::running)
                history.finish(id, run.outcome, started.addSecs(5), {},
                               run.outcome == RunOutcome::failed ? u"x"_s : u""_s);
        }
        StatusSettings settings;
        if (c.docsTimer) settings.intervals[RunKind::syncDocs] = *c.docsTimer;
        settings.alertAfterMinutes = c.alertAfter;
        const auto kinds = statusOf(history, {}, settings, now);
        // Stops the test here on a wrong size, since the indexing below would otherwise read past
        // the end.
        ASSERT_EQ(kinds.size(), 3u);
        const KindStatus& docs = kinds[0];
        EXPECT_EQ(docs.kind, RunKind::syncDocs);
        EXPECT_EQ(nameOf(docs.state), nameOf(c.state)) << docs.reason.toStdString();
        EXPECT_TRUE(docs.reason.contains(QString::fromUtf8(c.reasonWords))) << docs.reason.toStdString();
        EXPECT_EQ(docs.failures, c.failures);
        EXPECT_EQ(docs.healthy(), c.state == KindState::ok);
        EXPECT_EQ(kinds[2].state, KindState::never);
        EXPECT_TRUE(kinds[2].healthy()) << "a reset never made needs no one";
    }
}

TEST(RunStatusTest, HeldRowsCountForTheKindThatImportsTheirTableAndFailingComesFirst) {
    ScratchDir dir;
    RunHistory history(RunHistory::fileIn(dir.path()));
    // Both kinds get a recent success first, so that the held rows alone move them away from ok.
    for (const RunKind kind : {RunKind::syncDocs, RunKind::syncProducts})
        history.finish(history.begin(kind, RunTrigger::command, now.addSecs(-120)), RunOutcome::succeeded,
                       now.addSecs(-100), {}, {});
    // ORDERS and CUSTOMERS count for docs, KINDS for products. The oldest docs row has waited
    // 10800 seconds, which the reason gives as 3 h.
    const std::vector<WaitingRow> held{{u"ORDERS"_s, u"7"_s, now.addSecs(-3 * 3600), {}},
                                       {u"CUSTOMERS"_s, u"3"_s, now.addSecs(-600), {}},
                                       {u"KINDS"_s, u"44"_s, now.addSecs(-60), {}}};
    auto kinds = statusOf(history, held, {}, now);
    EXPECT_EQ(kinds[0].state, KindState::held);
    EXPECT_EQ(kinds[0].heldRows, 2);
    EXPECT_EQ(kinds[0].oldestHeld, now.addSecs(-3 * 3600));
    EXPECT_TRUE(kinds[0].reason.contains(u"3 h"_s)) << kinds[0].reason.toStdString();
    EXPECT_EQ(kinds[1].state, KindState::held);
    EXPECT_EQ(kinds[1].heldRows, 1);

    history.finish(history.begin(RunKind::syncDocs, RunTrigger::command, now.addSecs(-10)), RunOutcome::failed,
                   now.addSecs(-5), {}, u"the POS is away"_s);
    kinds = statusOf(history, held, {}, now);
    // Failing outranks held when both apply.
    EXPECT_EQ(kinds[0].state, KindState::failing);
    EXPECT_EQ(kinds[0].heldRows, 2) << "still counted behind the failure";
}

TEST(RunStatusTest, TheNextRunFollowsTheLastTimerStartAndTheLastSuccessIsKeptApart) {
    ScratchDir dir;
    RunHistory history(RunHistory::fileIn(dir.path()));
    auto run = [&](int minutesAgo, RunTrigger trigger, RunOutcome outcome) {
        const QDateTime started = now.addSecs(-60LL * minutesAgo);
        history.finish(history.begin(RunKind::syncProducts, trigger, started), outcome, started.addSecs(1), {}, {});
    };
    run(9, RunTrigger::timer, RunOutcome::succeeded);
    run(4, RunTrigger::timer, RunOutcome::failed);
    run(2, RunTrigger::command, RunOutcome::failed);

    // Copied out by value, because the returned list is gone once this statement ends.
    const KindStatus products = statusOf(history, {}, {.intervals = {{RunKind::syncProducts, 5}}}, now)[1];
    // The last timer start was 4 minutes ago, so a 5 minute period leaves 60 seconds. Counting
    // from the command run 2 minutes ago would give 180.
    EXPECT_EQ(products.nextRun, now.addSecs(60));
    ASSERT_TRUE(products.lastSuccess.has_value());
    EXPECT_EQ(products.lastSuccess->started, now.addSecs(-9 * 60));
    ASSERT_TRUE(products.lastRun.has_value());
    EXPECT_EQ(products.lastRun->trigger, RunTrigger::command);
    EXPECT_FALSE(products.healthy());
    EXPECT_EQ(products.failures, 2);
    // The start of the first failure after the success, not of the latest one.
    EXPECT_EQ(products.failingSince, now.addSecs(-4 * 60));
}

}  // namespace
}  // namespace velka::test
