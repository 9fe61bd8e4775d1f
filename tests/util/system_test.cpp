#include "util/system.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>

#include "tests/support/scratch_dir.h"
#include "tests/util/system_environment_guard.h"

namespace velka {
namespace {

TEST(CurrentUserName, IsTheLoginNameOfTheProcessUser) {
    const passwd* entry = getpwuid(geteuid());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(CurrentUserName(), QString::fromLocal8Bit(entry->pw_name));
}

TEST(CurrentUserName, FallsBackToUnknownWhenTheSystemCannotTell) {
    test::SystemEnvironmentGuard env;
    env->loginName = [] { return QString(); };
    EXPECT_EQ(CurrentUserName(), QStringLiteral("Unknown"));
    env->loginName = [] { return QStringLiteral("maria"); };
    EXPECT_EQ(CurrentUserName(), QStringLiteral("maria"));
}

TEST(LocalComputerName, IsTheHostNameUpToItsFirstDotAndAtMostFifteenCharacters) {
    test::SystemEnvironmentGuard env;
    const struct {
        const char* host;
        const char* expected;
    } cases[] = {
        {"till-1.restaurant.example", "till-1"}, {"workstationnumbertwelve", "workstationnumb"}, {"", ""}};
    for (const auto& c : cases) {
        env->hostName = [&] { return QString::fromUtf8(c.host); };
        EXPECT_EQ(LocalComputerName(), QString::fromUtf8(c.expected)) << c.host;
    }
}

TEST(SystemEnvironment, KnowsTheRunningProgramFile) {
    const QString program = SystemEnvironment::real().programFilePath();
    EXPECT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    EXPECT_TRUE(program.startsWith(QLatin1Char('/')));
}

TEST(WindowsQueries, AnswerAsOnAnyOtherPlatform) {
    EXPECT_EQ(WindowsVersionCode(), 0);
    EXPECT_FALSE(IsWindows64());
}

TEST(CreateDirForEveryone, CreatesOneFolderThatEveryUserMayUse) {
    test::ScratchDir dir;
    const QString folder = dir.file(QStringLiteral("personal"));
    ASSERT_TRUE(CreateDirForEveryone(folder));
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(folder).constData(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0777u);
}

TEST(CreateDirForEveryone, FailsForAnExistingFolderOrAMissingParent) {
    test::ScratchDir dir;
    const QString folder = dir.file(QStringLiteral("personal"));
    ASSERT_TRUE(QDir().mkdir(folder));
    EXPECT_FALSE(CreateDirForEveryone(folder));
    EXPECT_FALSE(CreateDirForEveryone(dir.file(QStringLiteral("missing/maria/"))));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("missing"))));
    EXPECT_FALSE(CreateDirForEveryone(QString()));
}

}  // namespace
}  // namespace velka
