#include "history/run_status.h"

#include <gtest/gtest.h>

#include "tests/support/scratch_dir.h"

namespace velka::test {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace velka::history;

const QDateTime now = QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);

struct PastRun {
    int minutesAgo;
    RunOutcome outcome;  // succeeded, failed, refused or running (no end)
    RunTrigger trigger = RunTrigger::watch;
};

struct StatusCase {
    const char* name;
    std::vector<PastRun> docsRuns;  // oldest first
    std::optional<int> docsTimer;
    const char* problemWords;  // empty: healthy
};

TEST(RunStatusTest, TheLastRunAndTheTimerDecideWhetherAKindNeedsAttention) {
    const StatusCase cases[] = {
        {"no runs and no timer", {}, std::nullopt, ""},
        {"no runs with the timer on", {}, 5, "no run has succeeded"},
        {"a recent success", {{3, RunOutcome::succeeded}}, 5, ""},
        {"the last run failed", {{8, RunOutcome::succeeded}, {3, RunOutcome::failed}}, 5, "last run failed"},
        {"a failure then a success", {{8, RunOutcome::failed}, {3, RunOutcome::succeeded}}, 5, ""},
        {"a refusal after a failure", {{8, RunOutcome::failed}, {3, RunOutcome::refused}}, 5, "last run failed"},
        {"the last success too long ago", {{11, RunOutcome::succeeded}}, 5, "no run succeeded in the last 10"},
        {"an old success without a timer", {{600, RunOutcome::succeeded}}, std::nullopt, ""},
        {"in progress after an old success", {{11, RunOutcome::succeeded}, {1, RunOutcome::running}}, 5, ""},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        RunHistory history(RunHistory::fileIn(dir.path()));
        for (const PastRun& run : c.docsRuns) {
            const QDateTime started = now.addSecs(-60LL * run.minutesAgo);
            if (run.outcome == RunOutcome::refused) {
                history.recordRefused(RunKind::syncDocs, run.trigger, started, u"busy"_s);
                continue;
            }
            const qint64 id = history.begin(RunKind::syncDocs, run.trigger, started);
            if (run.outcome != RunOutcome::running)
                history.finish(id, run.outcome, started.addSecs(5), {},
                               run.outcome == RunOutcome::failed ? u"x"_s : u""_s);
        }
        std::map<RunKind, int> timers;
        if (c.docsTimer) timers[RunKind::syncDocs] = *c.docsTimer;
        const auto kinds = statusOf(history, timers, now);
        ASSERT_EQ(kinds.size(), 3u);
        const KindStatus& docs = kinds[0];
        EXPECT_EQ(docs.kind, RunKind::syncDocs);
        if (*c.problemWords == 0)
            EXPECT_TRUE(docs.healthy()) << docs.problem.toStdString();
        else
            EXPECT_TRUE(docs.problem.contains(QString::fromUtf8(c.problemWords))) << docs.problem.toStdString();
        EXPECT_TRUE(kinds[1].healthy());
        EXPECT_TRUE(kinds[2].healthy());
    }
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

    const KindStatus products = statusOf(history, {{RunKind::syncProducts, 5}}, now)[1];
    EXPECT_EQ(products.nextRun, now.addSecs(60));
    ASSERT_TRUE(products.lastSuccess.has_value());
    EXPECT_EQ(products.lastSuccess->started, now.addSecs(-9 * 60));
    ASSERT_TRUE(products.lastRun.has_value());
    EXPECT_EQ(products.lastRun->trigger, RunTrigger::command);
    EXPECT_FALSE(products.healthy());
}

}  // namespace
}  // namespace velka::test
