// The Windows side of the system helpers, run under wine: the files and folders the program
// makes, the instance count, the process list and the service manager, process identities and
// the code-page character sets.
#include <windows.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "db/database_error.h"
#include "db/text_codec.h"
#include "erp/startup_context.h"
#include "history/process_identity.h"
#include "tests/support/scratch_dir.h"
#include "util/errors.h"
#include "util/instance_count.h"
#include "util/private_file.h"
#include "util/processes.h"
#include "util/system.h"

namespace velka {
namespace {

// Message pattern handed to the private-file helpers below. The tests check the type of the error
// thrown, not this text.
const QString kFormat = QStringLiteral("Cannot write %1: %2");

TEST(WindowsPrivateFile, AppendsFromTwoHandlesAndReplacesAtomically) {
    test::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("log.txt"));
    {
        // Both handles are open at once, so one must not lock the other out. The writes alternate
        // to show that each append lands at the current end of the file: at a position kept per
        // handle, "two" would overwrite "one".
        PrivateFile first = PrivateFile::openForAppend(path, kFormat);
        PrivateFile second = PrivateFile::openForAppend(path, kFormat);
        first.append("one\n", AppendDurability::process);
        second.append("two\n", AppendDurability::toDisk);
        first.append("three\n", AppendDurability::process);
        // 4 + 4 + 6 bytes make 14, though this handle wrote only 10 of them, so size() is that of
        // the file and not of the handle's own output.
        EXPECT_EQ(first.size(), 14);
    }
    EXPECT_EQ(test::readFileBytes(path), QByteArray("one\ntwo\nthree\n"));

    // The first call replaces an existing file and the second, on fresh.ini, creates one, so the
    // target need not exist. With log.txt that makes the two files counted below.
    replacePrivateFile(path, "new", kFormat);
    EXPECT_EQ(test::readFileBytes(path), QByteArray("new"));
    replacePrivateFile(dir.file(QStringLiteral("fresh.ini")), "[A]\n", kFormat);
    EXPECT_EQ(test::readFileBytes(dir.file(QStringLiteral("fresh.ini"))), QByteArray("[A]\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << "no temporary file is left behind";
}

TEST(WindowsPrivateFile, RefusesReadOnlyFilesAndFolders) {
    test::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("settings.ini"));
    test::writeFileBytes(path, "old");
    // The Win32 call gets the path as a wide string with backslashes.
    SetFileAttributesW(QDir::toNativeSeparators(path).toStdWString().c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_THROW(replacePrivateFile(path, "new", kFormat), FileError);
    // The old content must survive a refused replacement in full.
    EXPECT_EQ(test::readFileBytes(path), QByteArray("old"));
    // Windows does not delete a read-only file, so the attribute is cleared once the check is
    // done.
    SetFileAttributesW(QDir::toNativeSeparators(path).toStdWString().c_str(), FILE_ATTRIBUTE_NORMAL);

    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    // A folder under the wanted name must raise FileError for appending and replacing alike.
    EXPECT_THROW(PrivateFile::openForAppend(dir.file(QStringLiteral("folder")), kFormat), FileError);
    EXPECT_THROW(replacePrivateFile(dir.file(QStringLiteral("folder")), "x", kFormat), FileError);
}

TEST(WindowsPrivateFile, CreatesEveryMissingFolderAndRefusesAFileInTheWay) {
    test::ScratchDir dir;
    createPrivateFolders(dir.file(QStringLiteral("a/b/c")), kFormat);
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("a/b/c"))).isDir());
    // The same helper takes backslashes. Here a and b exist already and only d is missing, so
    // existing levels are passed over without an error.
    createPrivateFolders(QDir::toNativeSeparators(dir.file(QStringLiteral("a\\b\\d"))), kFormat);
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("a/b/d"))).isDir());
    test::writeFileBytes(dir.file(QStringLiteral("file")), "x");
    // "file" is a plain file and cannot hold a folder, so the path cannot be completed.
    EXPECT_THROW(createPrivateFolders(dir.file(QStringLiteral("file/sub")), kFormat), FileError);

    // These two report failure by returning false, where createPrivateFolders() throws.
    EXPECT_TRUE(createPrivateDir(dir.file(QStringLiteral("private"))));
    EXPECT_TRUE(createDirForEveryone(dir.file(QStringLiteral("shared"))));
    EXPECT_FALSE(createDirForEveryone(dir.file(QStringLiteral("shared")))) << "it exists already";
}

TEST(WindowsInstanceCount, CountsUpAndDownOnANamedBlock) {
    // The slashes are dropped from the path while the drive's colon stays.
    EXPECT_EQ(instanceCountBlockName(QStringLiteral("C:/Apps/velka/velkaconnector.exe")),
              QStringLiteral("C:Appsvelkavelkaconnector.exe"));
    // The process id keeps the name apart from that of another test run going on at the same time,
    // so the count starts at 0.
    const QString block = QStringLiteral("velka-test-block-%1").arg(GetCurrentProcessId());
    EXPECT_EQ(adjustInstanceCount(block, InstanceCountStep::up), 1);
    EXPECT_EQ(adjustInstanceCount(block, InstanceCountStep::up), 2);
    EXPECT_EQ(adjustInstanceCount(block, InstanceCountStep::down), 1);
    // The named block stands at 1 by now, so another step up on it would give 2. The answer 1
    // shows that the call without a name counts on a separate block.
    EXPECT_EQ(adjustInstanceCount(InstanceCountStep::up), 1) << "the program's own block starts at 0";
}

TEST(WindowsProcesses, FindThisProgramAndAskTheServiceManager) {
    const QString self = QStringLiteral("windows_system_test.exe");
    // Stays false both when this process is not listed and when it is listed but does not match
    // its file name, so one check covers the two.
    bool found = false;
    for (const RunningProcess& process : runningProcesses())
        if (DWORD(process.pid) == GetCurrentProcessId()) found = processMatches(process, self);
    EXPECT_TRUE(found);
    EXPECT_FALSE(killProcessByName(QStringLiteral("no-such-program.exe")));
    // A service that does not exist gives 0 and no exception.
    EXPECT_EQ(serviceState(QString(), QStringLiteral("NoSuchServiceOfVelka")), 0);
    EXPECT_FALSE(firebirdServiceRunning()) << "no Firebird server is installed in the test prefix";
}

TEST(WindowsProcessIdentity, TellsThisProcessFromAnEndedOne) {
    // Windows gives the ids of ended processes out again, so an id alone cannot tell whether the
    // same process still runs. The start tag settles it.
    const history::ProcessIdentity self = history::ProcessIdentity::current();
    EXPECT_FALSE(self.startTag.isEmpty());
    EXPECT_TRUE(self.isAlive());
    history::ProcessIdentity restarted = self;
    restarted.startTag = QStringLiteral("1");
    EXPECT_FALSE(restarted.isAlive()) << "same id, another start: another process";
}

TEST(WindowsTextCodec, ConvertsCodePagesAndNamesTheCharacterASetLacks) {
    const QString greek = QStringLiteral("Καφές Άρτος ΪΫ");
    for (const char* charset : {"WIN1253", "ISO8859_7", "DOS737"}) {
        db::TextCodec codec{QString::fromLatin1(charset)};
        // A round trip would also pass if encoding and decoding shared one wrong table, so the
        // WIN1253 checks below pin exact bytes, one for each direction.
        EXPECT_EQ(codec.decode(codec.encode(greek)), greek) << charset;
    }
    db::TextCodec win1253(QStringLiteral("WIN1253"));
    EXPECT_EQ(win1253.encode(QStringLiteral("2€")), QByteArray("2\x80"));
    EXPECT_EQ(win1253.decode(QByteArray("\xE1\xE2")), QStringLiteral("αβ"));
    EXPECT_THROW(db::TextCodec(QStringLiteral("DOS737")).encode(QStringLiteral("2€")), db::DatabaseError)
        << "DOS737 has no euro sign";
    db::TextCodec cyrillic(QStringLiteral("WIN1251"));
    // Caught by hand because the message matters too: it must name the omega, the one character of
    // "abcΩ" that the set lacks.
    try {
        cyrillic.encode(QStringLiteral("abcΩ"));
        FAIL() << "WIN1251 holds no omega";
    } catch (const db::DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Ω"))) << e.message().toStdString();
    }
    // An unknown set is refused by the constructor, before any text is converted.
    EXPECT_THROW(db::TextCodec(QStringLiteral("NO_SUCH_SET")), db::DatabaseError);
}

TEST(WindowsEmbeddedEngine, IsFbembedOrAClientWithItsEnginePlugin) {
    test::ScratchDir dir;
    EXPECT_FALSE(erp::hasEmbeddedEngine(QString())) << "no client beside the test program";
    EXPECT_FALSE(erp::hasEmbeddedEngine(dir.file(QStringLiteral("fbembed.dll")))) << "no such file";
    // Two bytes are no loadable library, so the true below cannot come from loading the file.
    test::writeFileBytes(dir.file(QStringLiteral("fbembed.dll")), "MZ");
    EXPECT_TRUE(erp::hasEmbeddedEngine(QDir::toNativeSeparators(dir.file(QStringLiteral("fbembed.dll")))));
    test::writeFileBytes(dir.file(QStringLiteral("fbclient.dll")), "MZ");
    EXPECT_FALSE(erp::hasEmbeddedEngine(dir.file(QStringLiteral("fbclient.dll")))) << "a client of a server only";
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("plugins")));
    test::writeFileBytes(dir.file(QStringLiteral("plugins/engine12.dll")), "MZ");
    // The same path gave false a moment ago. Only the plugin file was added, so the answer follows
    // what is on disk at each call.
    EXPECT_TRUE(erp::hasEmbeddedEngine(dir.file(QStringLiteral("fbclient.dll"))));
}

TEST(WindowsSystem, AnswersForThisWindows) {
    EXPECT_FALSE(isWindows64()) << "a 64-bit program runs without the 32-bit emulation";
    // "Unknown" is the fallback for a system that gives no name, so it would mean that the real
    // query failed.
    EXPECT_NE(currentUserName(), QStringLiteral("Unknown"));
    EXPECT_FALSE(localComputerName().isEmpty());
}

}  // namespace
}  // namespace velka
