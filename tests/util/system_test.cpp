/*
 * Checks the user, host and folder helpers on a POSIX system. A test that needs a fixed answer
 * swaps a hook in the process-wide environment through a guard, which puts the earlier one back
 * when its scope ends. Folder tests work in a scratch folder and read permission bits back with
 * stat. The data folder is tested in two steps, first the choice of a path from option,
 * environment and program folder, then the preparation of that path on disk. The umask is
 * process-wide too, so the tests that change it restore it before they assert.
 */
#include "util/system.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include "tests/support/scratch_dir.h"
#include "tests/util/system_environment_guard.h"

namespace velka {
namespace {

TEST(CurrentUserName, IsTheLoginNameOfTheProcessUser) {
    // The effective user id counts, so a program started under another user's rights is expected
    // to report that user.
    const passwd* entry = getpwuid(geteuid());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(currentUserName(), QString::fromLocal8Bit(entry->pw_name));
}

TEST(CurrentUserName, FallsBackToUnknownWhenTheSystemCannotTell) {
    test::SystemEnvironmentGuard env;
    // An empty name stands for a system that cannot tell. Setting a second hook below and getting
    // "maria" shows that the name is asked for at each call and not kept from the first.
    env->loginName = [] { return QString(); };
    EXPECT_EQ(currentUserName(), QStringLiteral("Unknown"));
    env->loginName = [] { return QStringLiteral("maria"); };
    EXPECT_EQ(currentUserName(), QStringLiteral("maria"));
}

TEST(LocalComputerName, IsTheHostNameUpToItsFirstDotAndAtMostFifteenCharacters) {
    test::SystemEnvironmentGuard env;
    const struct {
        const char* host;
        const char* expected;
    } cases[] = {{"till-1.restaurant.example", "till-1"}, {"workstationnumbertwelve", "workstationnumb"}, {"", ""}};
    for (const auto& c : cases) {
        // The hook refers to the current case, so each round sets a new one, and the guard removes
        // the last. "workstationnumbertwelve" has 23 characters and is cut to its first 15.
        env->hostName = [&] { return QString::fromUtf8(c.host); };
        EXPECT_EQ(localComputerName(), QString::fromUtf8(c.expected)) << c.host;
    }
}

TEST(SystemEnvironment, KnowsTheRunningProgramFile) {
    // Asks real() directly, so a hook set through the guard could not change the answer.
    const QString program = SystemEnvironment::real().programFilePath();
    EXPECT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    EXPECT_TRUE(program.startsWith(QLatin1Char('/')));
}

TEST(WindowsQueries, AnswerAsOnAnyOtherPlatform) {
    EXPECT_EQ(windowsVersionCode(), 0);
    EXPECT_FALSE(isWindows64());
}

TEST(CreateDirForEveryone, CreatesOneFolderThatEveryUserMayUse) {
    test::ScratchDir dir;
    const QString folder = dir.file(QStringLiteral("personal"));
    ASSERT_TRUE(createDirForEveryone(folder));
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(folder).constData(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The mask drops the file type but keeps the set-id and sticky bits, so these must be clear as
    // well. Under a umask of 022 a plain mkdir with 0777 would leave 0755.
    EXPECT_EQ(info.st_mode & 07777, 0777u);
}

TEST(CreateDirForEveryone, FailsForAnExistingFolderOrAMissingParent) {
    test::ScratchDir dir;
    const QString folder = dir.file(QStringLiteral("personal"));
    ASSERT_TRUE(QDir().mkdir(folder));
    // An existing folder counts as failure, so true means that this very call made it.
    EXPECT_FALSE(createDirForEveryone(folder));
    // Only the last level is ever made: with "missing" absent the call fails, and the next check
    // shows that it left no half-built path behind.
    EXPECT_FALSE(createDirForEveryone(dir.file(QStringLiteral("missing/maria/"))));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("missing"))));
    EXPECT_FALSE(createDirForEveryone(QString()));
}

TEST(CreatePrivateDir, CreatesOneFolderForItsUserOnlyWhateverTheUmask) {
    test::ScratchDir dir;
    const QString folder = dir.file(QStringLiteral("maria"));
    // With a umask of 0 nothing is masked out, so the 0700 found below must come from the helper
    // itself. The old mask returns before ASSERT_TRUE, which leaves the test on failure and would
    // otherwise leak the 0 into later tests.
    const mode_t saved = umask(0);
    const bool created = createPrivateDir(folder);
    umask(saved);
    ASSERT_TRUE(created);
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(folder).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_FALSE(createPrivateDir(folder));
}

TEST(DataFolder, TheFirstRuleThatAppliesChoosesIt) {
    test::ScratchDir dir;
    const QString erpFolder = dir.file(QStringLiteral("erp"));      // a portable ERP folder
    const QString installed = dir.file(QStringLiteral("usr/bin"));  // an installed program
    QDir().mkpath(erpFolder);
    QDir().mkpath(installed);
    // Only the ERP folder gets a settings.ini; the installed one stays empty.
    test::writeFileBytes(erpFolder + QStringLiteral("/settings.ini"), "[DB]\n");
    const QString home = dir.file(QStringLiteral("home/maria"));
    using Source = DataFolderSource;
    // The rows go down the order of precedence, and the upper ones also set lower sources to show
    // that these lose. STATE_DIRECTORY may list several folders parted by colons, of which the
    // first is taken. Expected paths end in a slash even where the input has none.
    const struct {
        const char* what;
        QString option;
        QHash<QString, QString> environment;
        QString programFolder;
        DataFolder expected;
    } cases[] = {
        {"--home before everything",
         dir.file("a"),
         {{"VELKA_HOME", dir.file("b")}, {"STATE_DIRECTORY", "/var/lib/v"}},
         erpFolder,
         {dir.file("a/"), Source::commandLine}},
        {"VELKA_HOME before the service's folder",
         {},
         {{"VELKA_HOME", dir.file("b")}, {"STATE_DIRECTORY", "/var/lib/v"}},
         erpFolder,
         {dir.file("b/"), Source::environment}},
        {"the service's first state folder",
         {},
         {{"STATE_DIRECTORY", "/var/lib/v:/var/lib/w"}, {"HOME", home}},
         erpFolder,
         {"/var/lib/v/", Source::serviceState}},
        {"a portable ERP folder", {}, {{"HOME", home}}, erpFolder, {erpFolder + "/", Source::programFolder}},
        {"an installed program: the XDG data folder",
         {},
         {{"HOME", home}, {"XDG_DATA_HOME", dir.file("data")}},
         installed,
         {dir.file("data/velkaconnector/"), Source::userData}},
        {"without XDG_DATA_HOME (or a relative one): ~/.local/share",
         {},
         {{"HOME", home}, {"XDG_DATA_HOME", "rel"}},
         installed,
         {home + "/.local/share/velkaconnector/", Source::userData}},
        {"nothing else to go by", {}, {}, installed, {installed + "/", Source::programFolder}},
    };
    for (const auto& c : cases) {
        // Variables are looked up in the row's table, so the real environment plays no part, and a
        // name missing there gives an empty string.
        const DataFolder chosen = chooseDataFolder(
            c.option, [&](const char* name) { return c.environment.value(QString::fromLatin1(name)); },
            c.programFolder);
        EXPECT_EQ(chosen.path, c.expected.path) << c.what;
        EXPECT_EQ(chosen.source, c.expected.source) << c.what;
    }
}

TEST(DataFolder, AFreshUserFolderIsMadeForItsUserOnly) {
    test::ScratchDir dir;
    const QString data = dir.file(QStringLiteral("home/.local/share/velkaconnector/"));
    const mode_t saved = umask(022);
    prepareDataFolder({data, DataFolderSource::userData});
    prepareDataFolder({dir.file(QStringLiteral("erp/")), DataFolderSource::commandLine});
    umask(saved);
    // "home" is the topmost level that was missing, so the parents made on the way must be private
    // too, not just the last folder. Under the umask of 022 a plain mkdir would give 0755.
    for (const QString& folder : {dir.file("home"), dir.file("home/.local/share"), data, data + "personal"}) {
        struct stat info {};
        ASSERT_EQ(stat(QFile::encodeName(folder).constData(), &info), 0) << folder.toStdString();
        EXPECT_EQ(info.st_mode & 07777, 0700u) << folder.toStdString();
    }
    // A missing folder named on the command line is not created, unlike the user data folder
    // above.
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("erp"))));
}

// A service folder made by hand (install -d) and named with --home or VELKA_HOME gets its
// personal folder and search groups at the first start; a portable ERP folder is left as it is.
TEST(DataFolder, AnExistingFolderNamedByHandGetsItsPersonalFolder) {
    test::ScratchDir dir;
    for (const auto& [name, source] :
         {std::pair{"home/", DataFolderSource::commandLine}, std::pair{"env/", DataFolderSource::environment},
          std::pair{"program/", DataFolderSource::programFolder}}) {
        const QString folder = dir.file(QString::fromLatin1(name));
        ASSERT_TRUE(QDir().mkpath(folder));
        prepareDataFolder({folder, source});
        // One flag is compared with both checks, so for the program folder the test demands that
        // neither the personal folder nor the search file appears.
        const bool completed = source != DataFolderSource::programFolder;
        EXPECT_EQ(QFileInfo(folder + QStringLiteral("personal")).isDir(), completed) << name;
        EXPECT_EQ(QFileInfo(folder + QStringLiteral("language/search.txt")).isFile(), completed) << name;
    }
}

}  // namespace
}  // namespace velka
