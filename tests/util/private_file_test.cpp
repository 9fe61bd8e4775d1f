// Settings files and appended files as a hostile local user would try them: modes under an
// ordinary umask, links and other people's files planted where the program writes.
#include "util/private_file.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include "tests/support/scratch_dir.h"
#include "util/errors.h"
#include "util/ini_file.h"

namespace velka {
namespace {

mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

void saveKey(const QString& file) {
    IniReadWrite(file, QStringLiteral("DB"), QStringLiteral("password"), QStringLiteral("plumtreez"),
                 SettingMode::save);
}

// The message of the FileError `call` raises; empty (and a failure) when it raises none.
template <typename Call>
QString refusal(Call call) {
    try {
        call();
    } catch (const FileError& e) {
        return e.message();
    }
    ADD_FAILURE() << "nothing was refused";
    return {};
}

class PrivateFileTest : public testing::Test {
protected:
    void SetUp() override { savedUmask_ = umask(022); }
    void TearDown() override { umask(savedUmask_); }

    test::ScratchDir dir_;
    mode_t savedUmask_ = 0;
};

TEST_F(PrivateFileTest, NewSettingsFilesAreTheOwnersOnlyAndAnOwnFileKeepsItsMode) {
    const QString created = dir_.file(QStringLiteral("settings.ini"));
    saveKey(created);
    EXPECT_EQ(modeOf(created), 0600u);

    // The ERP's other programs may read a shared settings file its owner opened to them.
    const QString shared = dir_.file(QStringLiteral("velka.ini"));
    test::writeFileBytes(shared, "[General]\n");
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0640), 0);
    saveKey(shared);
    EXPECT_EQ(modeOf(shared), 0640u);
    EXPECT_TRUE(test::readFileBytes(shared).contains("password=plumtreez"));
}

TEST_F(PrivateFileTest, ALinkPlantedAsASettingsOrAppendedFileIsRefusedAndItsTargetUntouched) {
    const QString target = dir_.file(QStringLiteral("someone-elses-file"));
    test::writeFileBytes(target, "theirs\n");
    const QString ini = dir_.file(QStringLiteral("maria.prv"));
    const QString appended = dir_.file(QStringLiteral("sqlmonitor.log"));
    ASSERT_TRUE(QFile::link(target, ini));
    ASSERT_TRUE(QFile::link(target, appended));

    for (const QString& message : {refusal([&] { saveKey(ini); }),
                                   refusal([&] { PrivateFile::openForAppend(appended, QStringLiteral("%1: %2")); })}) {
        EXPECT_TRUE(message.contains(QStringLiteral("symbolic link"))) << message.toStdString();
    }
    EXPECT_EQ(test::readFileBytes(target), "theirs\n");
    EXPECT_TRUE(QFileInfo(ini).isSymLink());
    EXPECT_EQ(modeOf(target), 0644u);
}

TEST_F(PrivateFileTest, AFifoPlantedAsAnAppendedFileIsRefusedWithoutWaiting) {
    const QString fifo = dir_.file(QStringLiteral("sqlmonitor.log"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0666), 0);
    const QString message = refusal([&] { PrivateFile::openForAppend(fifo, QStringLiteral("%1: %2")); });
    EXPECT_TRUE(message.contains(QStringLiteral("not a regular file"))) << message.toStdString();
}

// Another user's file where the program appends: they could read whatever goes into it. In
// place of a settings file it is replaced by one of the program's user, 0600 whatever its mode.
TEST_F(PrivateFileTest, AnotherUsersFileIsNeverAppendedToAndItsModeNeverCopied) {
    const passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || !nobody) GTEST_SKIP() << "needs root to plant a file of another user";
    const QString planted = dir_.file(QStringLiteral("2024_01_15.log"));
    const QString ini = dir_.file(QStringLiteral("settings.ini"));
    for (const QString& path : {planted, ini}) {
        test::writeFileBytes(path, "[DB]\n");
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0666), 0);
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    const QString message = refusal([&] { PrivateFile::openForAppend(planted, QStringLiteral("%1: %2")); });
    EXPECT_TRUE(message.contains(QStringLiteral("another user"))) << message.toStdString();
    EXPECT_EQ(test::readFileBytes(planted), "[DB]\n");

    saveKey(ini);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(ini).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

}  // namespace
}  // namespace velka
