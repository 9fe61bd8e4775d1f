// A log folder that cannot be created, a log file that cannot be replaced: the caller gets a
// FileError naming the path and the cause, and the lines stay in memory for the next save.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QFileInfo>

#include "log_test_environment.h"
#include "util/errors.h"

namespace velka::test {
namespace {

using LogDiskErrors = LogDiskFixture;

// Runs `call` and returns the message of the FileError it raises; fails when it raises none.
template <typename Call>
std::string fileErrorOf(Call call) {
    try {
        call();
    } catch (const FileError& e) {
        return e.what();
    }
    ADD_FAILURE() << "no FileError raised";
    return {};
}

TEST_F(LogDiskErrors, FolderThatCannotBeCreatedRaisesAndKeepsTheEntries) {
    writeFileBytes(appData, "a file where the folder should be");
    auto log = newDailyLog();
    log->setActive(true);

    const std::string message = fileErrorOf([&] { log->write(QStringLiteral("first")); });
    EXPECT_NE(message.find(logFolder().toStdString()), std::string::npos) << message;
    EXPECT_NE(message.find("Not a directory"), std::string::npos) << message;
    EXPECT_EQ(log->lines(), QStringList({"13:05:09:042|first"}));
    EXPECT_TRUE(log->folder().isEmpty());

    QFile::remove(appData);
    log->write(QStringLiteral("second"));
    EXPECT_EQ(readFileBytes(log->fileName()), "13:05:09:042|first\r\n13:05:09:042|second\r\n");
}

TEST_F(LogDiskErrors, FileThatCannotBeReplacedRaisesAndIsWrittenAtTheNextSave) {
    auto log = newDailyLog();
    const QString path = log->fileName();
    QDir().mkpath(path + "/busy");  // the file's place is taken and cannot be replaced

    const std::string message = fileErrorOf([&] { switchOn(*log, 0); });  // the first save, at Loaded
    EXPECT_NE(message.find(path.toStdString()), std::string::npos) << message;
    EXPECT_NE(message.find("directory"), std::string::npos) << message;
    EXPECT_FALSE(fileErrorOf([&] { log->write(QStringLiteral("kept")); }).empty());
    EXPECT_EQ(log->lines(), QStringList({"13:05:09:042|kept"}));

    QDir(path).removeRecursively();
    log->save();
    EXPECT_EQ(readFileBytes(path), "13:05:09:042|kept\r\n");
}

// Makes a file read-only for this process: by its permissions, or, for a user who may write any
// file, by the immutable attribute (the nearest thing to a file locked by another process).
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const QString& path) : path_(QFile::encodeName(path)) {
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        if (writable()) setImmutable(true);
    }
    ~ReadOnlyFile() { setImmutable(false); }
    bool writable() const { return access(path_.constData(), W_OK) == 0; }

private:
    void setImmutable(bool on) {
        const int fd = open(path_.constData(), O_RDONLY);
        if (fd < 0) return;
        int flags = 0;
        if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        close(fd);
    }
    QByteArray path_;
};

TEST_F(LogDiskErrors, ReadOnlyFileIsLeftAsItWas) {
    auto log = newDailyLog();
    const QString path = log->fileName();
    QDir().mkpath(logFolder());
    writeFileBytes(path, "09:00:00:000|earlier\r\n");
    const ReadOnlyFile readOnly(path);
    if (readOnly.writable()) GTEST_SKIP() << "no way to make a file read-only for this user here";

    switchOn(*log, 0);
    const std::string message = fileErrorOf([&] { log->write(QStringLiteral("refused")); });
    EXPECT_NE(message.find(path.toStdString()), std::string::npos) << message;
    EXPECT_EQ(readFileBytes(path), "09:00:00:000|earlier\r\n");
    EXPECT_EQ(log->lines(), QStringList({"09:00:00:000|earlier", "13:05:09:042|refused"}));
}

TEST_F(LogDiskErrors, DailyFileThatCannotBeReadRaisesAndIsNeverOverwritten) {
    // Reading a process's own memory file from its start fails with an I/O error, for any user.
    QDir().mkpath(logFolder());
    const QString path = logFolder() + QStringLiteral("2024_01_15.log");
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), path));
    auto log = newLog();
    log->setFileNameFormat(LogFileNaming::daily);
    try {
        log->load();
        ADD_FAILURE() << "no FileOpenError raised";
    } catch (const FileOpenError& e) {
        EXPECT_NE(std::string(e.what()).find(path.toStdString()), std::string::npos) << e.what();
        EXPECT_EQ(e.className(), QStringLiteral("EFOpenError"));
    }
    // The unread file keeps its place: later entries go nowhere rather than over it.
    log->setActive(true);
    log->write(QStringLiteral("after the failure"));
    EXPECT_TRUE(log->fileName().isEmpty());
    EXPECT_EQ(QFileInfo(path).symLinkTarget(), QStringLiteral("/proc/self/mem"));
    QFile::remove(path);
}

TEST_F(LogDiskErrors, FailedCloseRaisesAndCanBeRepeatedWithOneFooter) {
    auto log = newLog();
    log->setActive(true);
    log->load();
    const QString path = log->fileName();
    QFile::remove(path);
    QDir().mkpath(path + "/busy");

    EXPECT_FALSE(fileErrorOf([&] { log->close(); }).empty());
    QDir(path).removeRecursively();
    log->close();
    const QByteArray bytes = readFileBytes(path);
    EXPECT_TRUE(bytes.endsWith("POS-01\r\n" + QString(65, '-').toUtf8() + "\r\n" + QString(65, '-').toUtf8() + "\r\n"))
        << "header dashes, then exactly one footer";
}

TEST_F(LogDiskErrors, DestructorSwallowsAFailedSave) {
    auto log = newDailyLog();
    switchOn(*log, 0);
    log->setMaxLogFiles(1);
    QFile::remove(log->fileName());
    QDir().mkpath(log->fileName() + "/busy");
    writeFileBytes(logFolder() + "2024_01_01.log", "old\r\n");
    log.reset();  // must neither raise nor prune after the failed save
    EXPECT_TRUE(QFile::exists(logFolder() + "2024_01_01.log"));
}

}  // namespace
}  // namespace velka::test
