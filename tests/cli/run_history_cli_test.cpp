// The run history the real program leaves: a record per command, `history` and `status` on it
// with their exit codes and JSON, a run killed in its middle, and a run stopped on request.
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <csignal>

#include "cli/with_session.h"
#include "history/run_history.h"
#include "tests/cli/cli_process.h"
#include "tests/cli/demo_folder.h"

namespace velka::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// The date as a stamp written today starts ("m/d/y").
QString today() { return QDate::currentDate().toString(u"M/d/yy"_s); }

// Google Test builds a new fixture for each test, so every test starts with its own demo folder
// and its own run history. Within a test the commands share that folder: what one cli() call
// records is what later history and status calls read, which makes the order of the calls part of
// each test.
class CliHistoryTest : public ::testing::Test {
protected:
    // No empty POS values: no row is held, so a kind that works is ok.
    explicit CliHistoryTest(int orders = 20) : demo(orders, 0) {}

    // The folder is prepended before the option name, so the two end up in reading order:
    // {"status"} becomes {"--home", <folder>, "status"}.
    CliResult cli(QStringList arguments) {
        arguments.prepend(demo.path());
        arguments.prepend(u"--home"_s);
        return runCli(arguments, cliEnvironment(demo.path()));
    }
    // The exit code and stderr are dropped here, so a test that needs them calls cli() itself.
    // Output that is not a JSON object gives an empty object, and the fault shows only in the
    // caller's checks.
    QJsonObject json(const QStringList& arguments) {
        const CliResult result = cli(arguments);
        return QJsonDocument::fromJson(result.out.toUtf8()).object();
    }
    // Joins every log found at any depth under xdg. The files come in the iterator's order, so
    // callers should look for single entries and not for a sequence across files.
    QString logText() const {
        QString text;
        QDirIterator it(demo.file(u"xdg"_s), {u"*.log"_s}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) text += QString::fromUtf8(readFileBytes(it.next()));
        return text;
    }

    DemoFolder demo;
};

TEST_F(CliHistoryTest, EveryCommandLeavesARecordAndStatusSaysWhenAKindFailed) {
    EXPECT_EQ(cli({u"sync-docs"_s}).exitCode, 0);
    EXPECT_EQ(cli({u"sync-products"_s}).exitCode, 0);
    EXPECT_EQ(cli({u"reset-sync"_s, u"--yes"_s}).exitCode, 0);

    // Runs come newest first, so the expected kinds are the three commands above in reverse:
    // reset-sync ran last and is runs[0], sync-docs ran first and is runs[2].
    const QJsonArray runs = json({u"history"_s, u"--json"_s, u"--last"_s, u"3"_s})[u"runs"_s].toArray();
    ASSERT_EQ(runs.size(), 3);
    const QStringList kinds{u"reset"_s, u"sync-products"_s, u"sync-docs"_s};
    for (int i = 0; i < 3; ++i) {
        const QJsonObject run = runs[i].toObject();
        EXPECT_EQ(run[u"kind"_s].toString(), kinds[i]);
        EXPECT_EQ(run[u"trigger"_s].toString(), u"command"_s);
        EXPECT_EQ(run[u"outcome"_s].toString(), u"succeeded"_s);
        EXPECT_TRUE(run[u"error"_s].isNull());
        EXPECT_GE(run[u"duration_ms"_s].toInteger(), 0);
    }
    const QJsonArray imports = runs[2].toObject()[u"imports"_s].toArray();
    ASSERT_EQ(imports.size(), 2);
    EXPECT_EQ(imports[1].toObject()[u"name"_s].toString(), u"orders"_s);
    EXPECT_EQ(cli({u"status"_s}).exitCode, 0);
    EXPECT_TRUE(logText().contains(u"|Sync docs|started by command|4101"_s));
    EXPECT_TRUE(logText().contains(u"|Reset sync|succeeded"_s));

    // The value x makes the next sync-docs fail, after the same command has succeeded once. Both
    // runs are needed: status must report the new problem and still give the earlier run as the
    // last success.
    demo.setKey(u"orders_doc"_s, u"x"_s);
    const CliResult failed = cli({u"sync-docs"_s});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_TRUE(failed.err.startsWith(u"error: "_s)) << failed.err.toStdString();
    EXPECT_EQ(cli({u"status"_s}).exitCode, 1);
    const QJsonObject status = json({u"status"_s, u"--json"_s});
    EXPECT_FALSE(status[u"healthy"_s].toBool());
    const QJsonObject docs = status[u"kinds"_s].toArray()[0].toObject();
    EXPECT_EQ(docs[u"kind"_s].toString(), u"sync-docs"_s);
    EXPECT_TRUE(docs[u"problem"_s].toString().contains(u"orders_doc"_s));
    EXPECT_EQ(docs[u"last_success"_s].toObject()[u"outcome"_s].toString(), u"succeeded"_s);
    // The three earlier runs succeeded, so the filter must leave exactly the one failed sync-docs.
    const QJsonArray failures = json({u"history"_s, u"--failed"_s, u"--json"_s})[u"runs"_s].toArray();
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].toObject()[u"error"_s].toString().contains(u"orders_doc"_s));
}

// The folder holds nothing but an ini file with an empty section, so history and status have to
// answer without a configured database. The same history command then gives 0 with no history file
// and 74 with one that is no database.
TEST(CliHistoryFileTest, AHistoryThatCannotBeReadExits74AndAMissingOneIsEmpty) {
    ScratchDir empty;
    writeFileBytes(empty.file(u"velka.ini"_s), "[General]\n");
    const CliResult none = runCli({u"--home"_s, empty.path(), u"history"_s}, cliEnvironment(empty.path()));
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_TRUE(none.out.contains(u"No runs recorded yet"_s));
    EXPECT_EQ(runCli({u"--home"_s, empty.path(), u"status"_s}, cliEnvironment(empty.path())).exitCode, 7)
        << "the syncs never ran";

    writeFileBytes(history::RunHistory::fileIn(empty.path()), "not a database, only text");
    const CliResult broken = runCli({u"--home"_s, empty.path(), u"history"_s}, cliEnvironment(empty.path()));
    EXPECT_EQ(broken.exitCode, 74);
    EXPECT_TRUE(broken.err.contains(u"velka_history.db"_s)) << broken.err.toStdString();
}

// Enough orders for a run that lasts long enough to be killed in its middle.
class CliKillTest : public CliHistoryTest {
protected:
    // The default of 20 orders is raised to 300, because the polling loop has to catch the sync
    // while it is still at work.
    CliKillTest() : CliHistoryTest(300) {}
};

// Uses QProcess directly, since the test needs the process id while the program is still running.
TEST_F(CliKillTest, ARunKilledInItsMiddleStaysAsInterrupted) {
    ASSERT_EQ(cli({u"reset-sync"_s, u"--yes"_s}).exitCode, 0);
    QProcess run;
    run.setProcessEnvironment(cliEnvironment(demo.path()));
    run.start(QStringLiteral(VELKA_CLI), {u"--home"_s, demo.path(), u"sync-docs"_s});
    ASSERT_TRUE(run.waitForStarted());
    // Killed as soon as its record says it runs.
    const QString file = history::RunHistory::fileIn(demo.path());
    bool running = false;
    // The polling is bounded: 3000 passes of 5 ms are about 15 seconds of sleep, after which the
    // assertion below fails and the test does not hang.
    for (int i = 0; i < 3000 && !running && run.state() == QProcess::Running; ++i) {
        // The history is opened afresh on each pass. It may still lack the new record, so
        // emptiness is checked before runs[0] is read.
        const auto runs = history::RunHistory(file).runs({.last = 1});
        // The kind is compared as well as the outcome, because until the sync has written its
        // record the newest one belongs to the reset-sync above.
        running = !runs.empty() && runs[0].kind == history::RunKind::syncDocs &&
                  runs[0].outcome == history::RunOutcome::running;
        if (!running) QThread::msleep(5);
    }
    ASSERT_TRUE(running) << "the run ended before it could be killed";
    ::kill(pid_t(run.processId()), SIGKILL);
    // The child must be gone before the history is read. SIGKILL cannot be caught, so the sync had
    // no chance to record its own end: its record was left as running, and it is a later command
    // that reports it as interrupted, with no end time.
    ASSERT_TRUE(run.waitForFinished());

    const QJsonObject last = json({u"history"_s, u"--json"_s, u"--last"_s, u"1"_s})[u"runs"_s].toArray()[0].toObject();
    EXPECT_EQ(last[u"kind"_s].toString(), u"sync-docs"_s);
    EXPECT_EQ(last[u"outcome"_s].toString(), u"interrupted"_s);
    EXPECT_TRUE(last[u"ended"_s].isNull());
    EXPECT_EQ(cli({u"status"_s}).exitCode, 1);
    EXPECT_FALSE(demo.stamp(u"lastupdate_doc"_s).startsWith(today()));
}

// A terminal that asks to stop once the run has gone past a few rows.
class StoppingUi : public cli::TerminalUi {
public:
    using TerminalUi::TerminalUi;
    // The first three calls answer false and the fourth answers true, as do all after it. With one
    // check before each row, three rows are read and the fourth is not, which is the 3 expected in
    // the test below.
    bool cancelRequested() const override { return ++checks_ > 3; }

private:
    // Mutable because cancelRequested() is const and still has to count its calls.
    mutable int checks_ = 0;
};

// Runs the sync inside the test process and not through runCli(), since only then can a StoppingUi
// take the place of the real terminal.
TEST_F(CliHistoryTest, AStopRequestEndsTheRunBeforeTheNextRowAndWritesNoStamp) {
    ASSERT_EQ(cli({u"reset-sync"_s, u"--yes"_s}).exitCode, 0);
    std::FILE* sink = std::tmpfile();
    StoppingUi ui{sink};
    sync::RunSummary summary;
    // The callback returns 0 whatever the sync did, so the stop has to be read from the summary
    // copied out of it and not from the code.
    const int code = cli::withSession({demo.path(), {}, false}, ui, cli::PosConnection::connect, [&](cli::Session& s) {
        summary = s.connector().syncDocuments();
        return 0;
    });
    // Closed only after withSession() has returned, because ui was built on this stream.
    std::fclose(sink);
    ASSERT_EQ(code, 0);
    EXPECT_TRUE(summary.cancelled);
    // Both imports are listed although the stop came during the first one.
    ASSERT_EQ(summary.imports.size(), 2u);
    EXPECT_EQ(summary.imports[0].read, 3);
    EXPECT_FALSE(demo.stamp(u"lastupdate_cust"_s).startsWith(today()));
    const auto runs = history::RunHistory(history::RunHistory::fileIn(demo.path())).runs({.last = 1});
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].outcome, history::RunOutcome::stopped);
}

}  // namespace
}  // namespace velka::test
