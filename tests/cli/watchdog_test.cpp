// `watch` under systemd's watchdog, the real program: while it works it keeps sending
// WATCHDOG=1 (also between its runs); when a database call hangs (the POS server behind a relay
// that stops passing bytes on) the pings stop within the watchdog's period, and the process
// that systemd then ends leaves its run on record as interrupted, so `status` says failing.
// systemd is not PID 1 here: the test's notification socket stands in for it, and the test
// ends the process as systemd would.
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>
#include <csignal>

#include "history/run_history.h"
#include "schema/schema.h"
#include "tests/cli/cli_process.h"
#include "tests/cli/demo_folder.h"
#include "tests/cli/notify_socket.h"
#include "tests/support/test_database.h"
#include "tools/tcp_relay/tcp_relay.h"

namespace velka::test {
namespace {

using namespace Qt::Literals::StringLiterals;

constexpr int watchdogMs = 1500;

TEST(WatchdogTest, AHungDatabaseCallStopsThePingsAndTheRunStaysOnRecord) {
    if (!serverAvailable()) GTEST_SKIP() << "no Firebird server on 127.0.0.1:3050";
    DemoFolder demo;
    ScratchDatabase serverPos(Engine::server, u"velka_watchdog_pos.fdb"_s);
    {
        const auto writer = serverPos.connect();
        schema::runSqlScript(*writer, schema::posScript());
        writer->close();
    }
    tools::TcpRelay relay(3050);
    demo.setKey(u"dbserver"_s, u"127.0.0.1"_s);
    demo.setKey(u"dbport"_s, QString::number(relay.port()));
    demo.setKey(u"dbdatabase"_s, serverPos.path());
    demo.setKey(u"dbpassword"_s, serverPassword());
    demo.setKey(u"docs_time"_s, u"1"_s);
    demo.setKey(u"products_time"_s, u"0"_s);
    NotifySocket notify(demo.file(u"notify"_s));

    QProcessEnvironment env = cliEnvironment(demo.path());
    env.insert(u"VELKA_WATCH_MINUTE_MS"_s, u"300"_s);
    env.insert(u"NOTIFY_SOCKET"_s, demo.file(u"notify"_s));
    env.insert(u"WATCHDOG_USEC"_s, QString::number(watchdogMs * 1000));
    QProcess watch;
    watch.setProcessEnvironment(env);
    watch.setStandardErrorFile(demo.file(u"watch.err"_s));
    watch.start(QStringLiteral(VELKA_CLI), {u"--home"_s, demo.path(), u"watch"_s, u"--now"_s});
    ASSERT_TRUE(watch.waitForStarted());
    const QString historyFile = history::RunHistory::fileIn(demo.path());
    auto watchRuns = [&](history::RunOutcome outcome) {
        int count = 0;
        for (const history::RunRecord& r : history::RunHistory(historyFile).runs({.last = 0}))
            count += r.trigger == history::RunTrigger::watch && r.outcome == outcome;
        return count;
    };
    auto pings = [&] { return notify.received().count(u"WATCHDOG=1"_s); };

    // Working: runs succeed and the pings keep coming.
    QDeadlineTimer working(60000);
    while (watchRuns(history::RunOutcome::succeeded) < 3 && !working.hasExpired()) QThread::msleep(50);
    ASSERT_GE(watchRuns(history::RunOutcome::succeeded), 3) << readFileBytes(demo.file(u"watch.err"_s)).toStdString();
    const int before = pings();
    QThread::msleep(watchdogMs);
    EXPECT_GE(pings() - before, 2) << "a quarter period apart while it works";

    // The server hangs: the next run's first call never returns.
    relay.freeze(true);
    QElapsedTimer sinceFreeze;
    sinceFreeze.start();
    int seen = pings();
    QElapsedTimer silence;
    silence.start();
    while (silence.elapsed() <= watchdogMs && sinceFreeze.elapsed() < 20000) {
        QThread::msleep(20);
        if (const int now = pings(); now != seen) {
            seen = now;
            silence.restart();
        }
    }
    ASSERT_GT(silence.elapsed(), watchdogMs) << "the pings never stopped";
    EXPECT_LT(sinceFreeze.elapsed(), 3 * watchdogMs + 2000) << "they stop within a tick and a period";
    ASSERT_EQ(watch.state(), QProcess::Running);

    // systemd ends it: the run it hung in stays on record as never ended.
    ::kill(pid_t(watch.processId()), SIGKILL);
    ASSERT_TRUE(watch.waitForFinished(10000));
    relay.freeze(false);
    EXPECT_EQ(watchRuns(history::RunOutcome::interrupted), 1);
    const CliResult status = runCli({u"--home"_s, demo.path(), u"status"_s, u"--json"_s}, cliEnvironment(demo.path()));
    EXPECT_EQ(status.exitCode, 1);
    EXPECT_TRUE(status.out.contains(u"\"state\": \"failing\""_s)) << status.out.toStdString();
}

}  // namespace
}  // namespace velka::test
