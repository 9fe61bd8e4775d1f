// The log file is appended to, never rewritten: other processes' entries survive, a killed
// process loses no entry it logged, a new day goes into its own file, the files are their
// owner's only and a link planted as the log file is refused.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFileInfo>
#include <QStringList>
#include <functional>

#include "log_test_environment.h"
#include "util/errors.h"

namespace velka::test {
namespace {

using LogDiskAppend = LogDiskFixture;

QStringList fileLines(const QString& path) {
    QStringList lines = QString::fromUtf8(readFileBytes(path)).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// Runs `body` in a child process; `body` must end with _exit.
pid_t inChild(const std::function<void()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        body();
        _exit(0);
    }
    return child;
}

int exitStatusOf(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

mode_t modeOf(const QString& path) {
    struct stat st {};
    return stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

TEST_F(LogDiskAppend, EntriesOfAnotherProcessOnTheSameDayStayInTheFile) {
    auto log = newDailyLog();
    switchOn(*log, 1);
    log->write(QStringLiteral("first copy, before"));

    const pid_t other = inChild([&] {
        now = now.addSecs(1);
        auto second = newDailyLog();
        switchOn(*second, 1);
        second->write(QStringLiteral("second copy"));
        second->close();
    });
    ASSERT_EQ(exitStatusOf(other), 0);

    now = now.addSecs(2);
    log->write(QStringLiteral("first copy, after"));
    EXPECT_EQ(fileLines(log->fileName()), QStringList({"13:05:09:042|first copy, before", "13:05:10:042|second copy",
                                                       "13:05:11:042|first copy, after"}));
}

TEST_F(LogDiskAppend, AProcessKilledBetweenEntriesLosesNone) {
    int acknowledged[2];
    ASSERT_EQ(pipe(acknowledged), 0);
    const QString path = logFolder() + QStringLiteral("2024_01_15.log");
    const pid_t writer = inChild([&] {
        close(acknowledged[0]);
        auto log = newDailyLog();
        switchOn(*log, 0);
        for (int n = 1;; ++n) {
            log->write(QStringLiteral("entry %1").arg(n));
            if (write(acknowledged[1], "+", 1) != 1) _exit(1);
        }
    });
    close(acknowledged[1]);
    constexpr int kLogged = 25;
    char mark;
    for (int n = 0; n < kLogged; ++n) ASSERT_EQ(read(acknowledged[0], &mark, 1), 1);
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);
    close(acknowledged[0]);

    // Every entry that was logged is there, in order and whole; the one being written when the
    // kill came may be there too.
    const QByteArray bytes = readFileBytes(path);
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    const QStringList lines = fileLines(path);
    ASSERT_GE(lines.size(), kLogged);
    for (qsizetype n = 0; n < lines.size(); ++n)
        EXPECT_EQ(lines[n], QStringLiteral("13:05:09:042|entry %1").arg(n + 1));
}

TEST_F(LogDiskAppend, ANewDayGoesIntoItsOwnFileAndPrunesTheOldest) {
    QDir().mkpath(logFolder());
    for (const char* name : {"2024_01_12.log", "2024_01_13.log", "2024_01_14.log"})
        writeFileBytes(logFolder() + name, "old\r\n");
    auto log = newDailyLog();
    log->setMaxLogFiles(3);
    switchOn(*log, 0);
    log->write(QStringLiteral("late"));
    const QString firstDay = log->fileName();

    now = QDateTime(QDate(2024, 1, 16), QTime(0, 0, 1));
    log->write(QStringLiteral("early"));
    EXPECT_EQ(log->fileName(), logFolder() + QStringLiteral("2024_01_16.log"));
    EXPECT_EQ(fileLines(firstDay), QStringList({"13:05:09:042|late"}));
    EXPECT_EQ(fileLines(log->fileName()), QStringList({"00:00:01:000|early"}));
    EXPECT_EQ(log->lines(), QStringList({"00:00:01:000|early"}));
    EXPECT_EQ(QDir(logFolder()).entryList(QDir::Files, QDir::Name),
              QStringList({"2024_01_14.log", "2024_01_15.log", "2024_01_16.log"}));
}

TEST_F(LogDiskAppend, FilesAndFoldersAreTheOwnersOnly) {
    const mode_t saved = umask(022);
    auto log = newDailyLog();
    switchOn(*log, 0);
    log->write(QStringLiteral("private"));
    umask(saved);

    EXPECT_EQ(modeOf(log->fileName()), 0600u);
    // Every folder the log made, from the application data folder down.
    for (QString folder = logFolder(); folder.size() >= appData.size(); folder = QFileInfo(folder).path())
        EXPECT_EQ(modeOf(folder), 0700u) << folder.toStdString();

    // A log of this user that others could read (an older version made them so) is closed to them.
    QFile::setPermissions(log->fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                               QFileDevice::ReadOther);
    log->write(QStringLiteral("again"));
    EXPECT_EQ(modeOf(log->fileName()), 0600u);
}

TEST_F(LogDiskAppend, ALinkPlantedAsTheLogFileIsRefusedAndItsTargetUntouched) {
    const QString target = scratch.file(QStringLiteral("someone-elses-file"));
    writeFileBytes(target, "theirs\n");
    QDir().mkpath(logFolder());
    const QString path = logFolder() + QStringLiteral("2024_01_15.log");
    ASSERT_TRUE(QFile::link(target, path));

    auto log = newDailyLog();
    log->setActive(true);
    try {
        log->write(QStringLiteral("maria|EDatabaseError|lost|3171"));
        ADD_FAILURE() << "the link was followed";
    } catch (const FileError& e) {
        EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("symbolic link"))) << e.message().toStdString();
    }
    EXPECT_EQ(readFileBytes(target), "theirs\n");
    EXPECT_TRUE(QFileInfo(path).isSymLink());
}

}  // namespace
}  // namespace velka::test
