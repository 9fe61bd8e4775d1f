// Writes that fail: the error names the path and the cause, and the file on disk is the old one.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include "tests/support/scratch_dir.h"
#include "util/errors.h"
#include "util/ini_file.h"

namespace velka {
namespace {

const QByteArray kOriginal = "[General]\nLogs=1\n";

class IniWriteFailureTest : public ::testing::Test {
protected:
    void SetUp() override { test::writeFileBytes(path_, kOriginal); }

    // Saves and expects a FileError that names the file; returns its message.
    QString saveExpectingFileError(const QString& value) {
        try {
            IniReadWrite(path_, QStringLiteral("General"), QStringLiteral("Logs"), value, grid_col::save);
        } catch (const FileError& e) {
            EXPECT_TRUE(e.message().contains(path_)) << e.message().toStdString();
            return e.message();
        }
        ADD_FAILURE() << "the write did not fail";
        return {};
    }

    static bool runsAsRoot() { return geteuid() == 0; }

    test::ScratchDir dir_;
    QString path_ = dir_.file(QStringLiteral("velka.ini"));
};

TEST_F(IniWriteFailureTest, AReadOnlyFileIsLeftAsItWas) {
    if (runsAsRoot()) GTEST_SKIP() << "root may write a read-only file";
    ASSERT_TRUE(QFile::setPermissions(path_, QFileDevice::ReadOwner));
    const QString message = saveExpectingFileError(QStringLiteral("0"));
    EXPECT_FALSE(message.endsWith(QStringLiteral(". "))) << "the cause is missing";
    EXPECT_EQ(test::readFileBytes(path_), kOriginal);
}

TEST_F(IniWriteFailureTest, AReadOnlyFolderLeavesTheFileAsItWas) {
    if (runsAsRoot()) GTEST_SKIP() << "root may write in a read-only folder";
    ASSERT_TRUE(QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    saveExpectingFileError(QStringLiteral("0"));
    QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(test::readFileBytes(path_), kOriginal);
}

TEST_F(IniWriteFailureTest, AFileInPlaceOfTheFolderIsReported) {
    path_ = dir_.file(QStringLiteral("velka.ini/inner.ini"));
    saveExpectingFileError(QStringLiteral("0"));
    EXPECT_EQ(test::readFileBytes(dir_.file(QStringLiteral("velka.ini"))), kOriginal);
}

// A disk that fills up in the middle of the write: the file size limit of the process makes
// every write past 4 KB fail as a full disk would.
TEST_F(IniWriteFailureTest, ADiskThatFillsUpInTheMiddleLeavesTheOldFileWhole) {
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    const QString message = saveExpectingFileError(QString(64 * 1024, QLatin1Char('x')));

    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(test::readFileBytes(path_), kOriginal);
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{QStringLiteral("velka.ini")})
        << "a temporary file was left behind";
}

}  // namespace
}  // namespace velka
