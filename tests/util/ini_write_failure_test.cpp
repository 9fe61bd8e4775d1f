// Writes that fail: the error names the path and the cause, and the file on disk is the old one.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <optional>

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
            IniReadWrite(path_, QStringLiteral("General"), QStringLiteral("Logs"), value, SettingMode::save);
        } catch (const FileError& e) {
            EXPECT_TRUE(e.message().contains(path_)) << e.message().toStdString();
            return e.message();
        }
        ADD_FAILURE() << "the write did not fail";
        return {};
    }

    // The same save in a child process that, when the tests run as root, first becomes the user
    // "nobody", whom file permissions bind. Returns the FileError message, or nothing when the
    // save raised none.
    std::optional<QString> saveAsOrdinaryUser(const QString& value) {
        const passwd* nobody = geteuid() == 0 ? getpwnam("nobody") : nullptr;
        if (geteuid() == 0 && !nobody) {
            ADD_FAILURE() << "no user nobody to drop to";
            return std::nullopt;
        }
        if (nobody) {
            for (const QString& path : {dir_.path(), path_})
                EXPECT_EQ(chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid), 0);
        }
        int channel[2];
        if (pipe(channel) != 0) return std::nullopt;
        const pid_t child = fork();
        if (child == 0) {
            close(channel[0]);
            if (nobody && (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)) _exit(2);
            try {
                IniReadWrite(path_, QStringLiteral("General"), QStringLiteral("Logs"), value, SettingMode::save);
            } catch (const FileError& e) {
                const QByteArray message = e.message().toUtf8();
                _exit(write(channel[1], message.constData(), size_t(message.size())) == message.size() ? 0 : 3);
            }
            _exit(1);
        }
        close(channel[1]);
        QByteArray message;
        char buffer[512];
        for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) message.append(buffer, n);
        close(channel[0]);
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
        return QString::fromUtf8(message);
    }

    test::ScratchDir dir_;
    QString path_ = dir_.file(QStringLiteral("velka.ini"));
};

TEST_F(IniWriteFailureTest, AReadOnlyFileIsLeftAsItWas) {
    ASSERT_TRUE(QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::ReadOther));
    const std::optional<QString> message = saveAsOrdinaryUser(QStringLiteral("0"));
    ASSERT_TRUE(message) << "the write did not fail";
    EXPECT_TRUE(message->contains(path_)) << message->toStdString();
    EXPECT_FALSE(message->endsWith(QStringLiteral(". "))) << "the cause is missing";
    EXPECT_EQ(test::readFileBytes(path_), kOriginal);
}

TEST_F(IniWriteFailureTest, AReadOnlyFolderLeavesTheFileAsItWas) {
    ASSERT_TRUE(QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const std::optional<QString> message = saveAsOrdinaryUser(QStringLiteral("0"));
    QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(message) << "the write did not fail";
    EXPECT_TRUE(message->contains(path_)) << message->toStdString();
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
