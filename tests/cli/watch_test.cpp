// `watch` as a service, the real program: started while the POS database is away it records and
// reports the failures (journald priorities when stderr is the journal) and syncs once the
// database is back; it says ready and stopping on a notification socket, and SIGTERM ends it
// with exit code 0.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <csignal>
#include <cstring>
#include <functional>

#include "history/run_history.h"
#include "tests/cli/cli_process.h"
#include "tests/cli/demo_folder.h"
#include "tests/cli/notify_socket.h"

namespace velka::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// Asks the condition every 20 ms until it holds or the time is up. It is asked once more after the
// loop, so a change during the last sleep still counts, and a limit of 0 still asks once. A
// condition may run many times, so its side effects add up; the second test gathers its output
// that way.
bool waitFor(const std::function<bool()>& done, int ms) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) QThread::msleep(20);
    return done();
}

TEST(WatchTest, StartedWithoutThePosDatabaseItRetriesSyncsWhenItAppearsAndStopsOnSigterm) {
    DemoFolder demo;
    demo.setKey(u"docs_time"_s, u"1"_s);
    demo.setKey(u"products_time"_s, u"0"_s);
    ASSERT_TRUE(QFile::rename(demo.file(u"pos.fdb"_s), demo.file(u"pos.away"_s)));

    const QString errFile = demo.file(u"watch.err"_s);
    // The file has to exist before the stat call, because its device and inode go into
    // JOURNAL_STREAM below.
    writeFileBytes(errFile, {});
    struct stat st {};
    ASSERT_EQ(::stat(errFile.toLocal8Bit().constData(), &st), 0);
    // Made before the process starts: a notification sent to a path where nobody listens is lost.
    NotifySocket notify(demo.file(u"notify"_s));

    QProcessEnvironment env = cliEnvironment(demo.path());
    env.insert(u"VELKA_WATCH_MINUTE_MS"_s, u"300"_s);  // a timer minute of 0.3 s
    // JOURNAL_STREAM holds the device and inode of the journal's stream, written as
    // "device:inode". A program whose stderr has the same pair knows that it writes to the
    // journal, so this plain file passes for one.
    env.insert(u"JOURNAL_STREAM"_s, u"%1:%2"_s.arg(st.st_dev).arg(st.st_ino));
    env.insert(u"NOTIFY_SOCKET"_s, demo.file(u"notify"_s));
    QProcess watch;
    watch.setProcessEnvironment(env);
    // The output has to land in the very file that was measured above; another file in its place
    // would have another inode and the pair would no longer match.
    watch.setStandardErrorFile(errFile, QIODevice::Append);
    watch.start(QStringLiteral(VELKA_CLI), {u"--home"_s, demo.path(), u"watch"_s, u"--now"_s});
    ASSERT_TRUE(watch.waitForStarted());
    auto err = [&] { return QString::fromUtf8(readFileBytes(errFile)); };

    // Ready is reported although the database is still away: being ready does not wait for a first
    // successful run.
    EXPECT_TRUE(waitFor([&] { return notify.received().contains(u"READY=1"_s); }, 30000)) << err().toStdString();
    ASSERT_TRUE(waitFor([&] { return err().contains(u"POS database cannot be opened"_s); }, 30000))
        << err().toStdString();
    // The newline in front asks for an error line that is not the first of the output. In syslog's
    // scale 3 is an error, 4 a warning and 6 information.
    EXPECT_TRUE(err().contains(u"\n<3>"_s)) << err().toStdString();
    EXPECT_EQ(watch.state(), QProcess::Running);

    ASSERT_TRUE(QFile::rename(demo.file(u"pos.away"_s), demo.file(u"pos.fdb"_s)));
    // A success is a line, or under a journal that takes entries, a structured entry of its own.
    const QString historyFile = history::RunHistory::fileIn(demo.path());
    // The history is opened anew at each poll, so it shows what the other process has written
    // since. Only runs with the watch trigger count, as the demo folder brings a run of its own.
    ASSERT_TRUE(waitFor(
        [&] {
            for (const history::RunRecord& r : history::RunHistory(historyFile).runs({.last = 5}))
                if (r.trigger == history::RunTrigger::watch && r.outcome == history::RunOutcome::succeeded) return true;
            return false;
        },
        60000))
        << err().toStdString();
    for (const QString& line : err().split(u'\n', Qt::SkipEmptyParts))
        EXPECT_TRUE(line.startsWith(u"<3>"_s) || line.startsWith(u"<6>"_s) || line.startsWith(u"<4>"_s))
            << line.toStdString();

    ::kill(pid_t(watch.processId()), SIGTERM);
    ASSERT_TRUE(watch.waitForFinished(10000)) << "watch did not end after SIGTERM";
    // A process that SIGTERM ends by its default action is reported as crashed, so a normal exit
    // shows that the signal was handled.
    EXPECT_EQ(watch.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(watch.exitCode(), 0);
    // The process is gone by now, but its last message may still be waiting in the socket, hence
    // the short wait.
    EXPECT_TRUE(waitFor([&] { return notify.received().contains(u"STOPPING=1"_s); }, 2000));

    const auto runs = history::RunHistory(history::RunHistory::fileIn(demo.path()))
                          .runs({.last = 0, .kind = history::RunKind::syncDocs});
    ASSERT_GE(runs.size(), 2u);
    // The runs come newest first, so the one made before the service started is at the back.
    EXPECT_EQ(runs.back().trigger, history::RunTrigger::command);  // the demo's own run
    bool failedByWatch = false;
    bool succeededByWatch = false;
    for (const history::RunRecord& r : runs) {
        if (r.trigger != history::RunTrigger::watch) continue;
        // The recorded error has to name the setting at fault, here the key dbdatabase, and not
        // just the server's words.
        failedByWatch |= r.outcome == history::RunOutcome::failed && r.error.contains(u"dbdatabase"_s);
        succeededByWatch |= r.outcome == history::RunOutcome::succeeded;
    }
    EXPECT_TRUE(failedByWatch);
    EXPECT_TRUE(succeededByWatch);
}

TEST(WatchTest, WithoutTheJournalItsLinesCarryNoPriority) {
    DemoFolder demo;
    demo.setKey(u"docs_time"_s, u"1"_s);
    QProcessEnvironment env = cliEnvironment(demo.path());
    env.insert(u"VELKA_WATCH_MINUTE_MS"_s, u"300"_s);
    env.insert(u"JOURNAL_STREAM"_s, u"1:1"_s);  // another stream than this stderr
    QProcess watch;
    watch.setProcessEnvironment(env);
    watch.start(QStringLiteral(VELKA_CLI), {u"--home"_s, demo.path(), u"watch"_s, u"--now"_s});
    QString err;
    ASSERT_TRUE(waitFor(
        [&] {
            // No event loop runs here, so this call is what moves the output from the pipe into
            // the QProcess. Each read empties the buffer, which is why the text is added up in
            // err.
            watch.waitForReadyRead(50);
            err += QString::fromUtf8(watch.readAllStandardError());
            return err.contains(u"Sync docs succeeded"_s);
        },
        30000))
        << err.toStdString();
    EXPECT_FALSE(err.contains(u"<6>"_s));
    // Without the multiline option ^ matches only at the very start, so this checks the first
    // line: it opens with a date and time such as "2025-03-07 14:05:09 ".
    EXPECT_TRUE(QRegularExpression(u"^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d "_s).match(err).hasMatch());
    ::kill(pid_t(watch.processId()), SIGTERM);
    ASSERT_TRUE(watch.waitForFinished(10000));
    EXPECT_EQ(watch.exitCode(), 0);
}

}  // namespace
}  // namespace velka::test
