// Start-up steps 1 to 19: workstation keys, company selection, the client-library check, the
// connection and the regional formats, against real database files on the embedded engine.
#include "tests/erp/startup_fixture.h"

#include "erp/database_errors.h"
#include "util/errors.h"

namespace velka::test {
namespace {

// Runs the start-up of an ErpSession on prepared key files and databases and checks what it leaves
// behind. A test first installs databases, writes keys and sets fixture fields such as profile or
// embeddedEngine, because the start-up works from them. start() then yields no value if the
// start-up went through, or the exit code it ended with; tests that expect another exception call
// makeSession and session->start() themselves. The outcome is read from the connection parameters,
// the key files, the messages and the files handed to the shell.
class StartupConnectionTest : public StartupTest {
protected:
    using StartupTest::StartupTest;
};

TEST_F(StartupConnectionTest, FreshInstallationWritesEveryConnectionKeyWithItsDefault) {
    installErp();
    // The one key set beforehand. The default character set cannot read the Greek rows, which
    // would put a message into ui.messages, expected empty below.
    setKey(workstationIni(), QStringLiteral("DB"), QStringLiteral("charset"), QStringLiteral("UTF8"));
    EXPECT_EQ(start(), std::nullopt);

    const QString W = workstationIni();
    EXPECT_EQ(keyOf(W, "General", "fileini"), QStringLiteral("1"));
    EXPECT_EQ(keyOf(W, "General", "Logs"), QStringLiteral("1"));
    EXPECT_EQ(keyOf(W, "General", "language"), QStringLiteral("el"));
    EXPECT_EQ(keyOf(W, "DB", "username"), QStringLiteral("SYSDBA"));
    EXPECT_EQ(keyOf(W, "DB", "password"), QStringLiteral("plumtreez"));
    EXPECT_EQ(keyOf(W, "DB", "port"), QStringLiteral("3050"));
    EXPECT_EQ(keyOf(W, "DB", "path"), dataFolder() + QStringLiteral("dbs/main.fdb"));
    EXPECT_EQ(keyOf(W, "DB", "sync_use"), QStringLiteral("0"));
    EXPECT_EQ(keyOf(W, "DB", "force"), QStringLiteral("0"));
    EXPECT_EQ(keyOf(W, "DB", "sqlmonitor"), QStringLiteral("0"));
    // Qt's == treats a null and an empty QString alike, so this shows only that the key holds no
    // text.
    EXPECT_EQ(keyOf(W, "DB", "library"), QString());
    EXPECT_EQ(keyOf(prvFile(), "Login", "xrhshetairia"), QString());

    EXPECT_TRUE(erp::ErpDatasetsTestAccess::connectionOf(session->datasets()).isConnected());
    EXPECT_EQ(erp::ErpDatasetsTestAccess::connectionOf(session->datasets()).params().database,
              dataFolder() + QStringLiteral("dbs/main.fdb"));
    EXPECT_EQ(erp::ErpDatasetsTestAccess::connectionOf(session->datasets()).params().user, QStringLiteral("SYSDBA"));
    EXPECT_TRUE(session->sessionSettings().settingsInFiles);
    EXPECT_EQ(session->sessionSettings().languageId, QStringLiteral("el"));
    EXPECT_EQ(session->sessionSettings().fiscalYear, QStringLiteral("2024"));
    EXPECT_EQ(session->sessionSettings().personalFolder, personalFolder());
    EXPECT_EQ(ui.splash, dataFolder() + QStringLiteral("dbs/main.fdb"));
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(QLatin1Char('\n')).toStdString();
    // The log is on by default: this copy is number 1 and counts itself down at the end.
    EXPECT_EQ(instances, 1);
    EXPECT_EQ(session->diskLog.instance(), 1);
    // Counting down and disconnecting are checked while the session object still exists, so they
    // must be the work of shutDown and not of a destructor.
    session->shutDown();
    EXPECT_EQ(instances, 0);
    EXPECT_FALSE(erp::ErpDatasetsTestAccess::connectionOf(session->datasets()).isConnected());
}

TEST_F(StartupConnectionTest, DefaultCharacterSetIsLatinWithoutUnicode) {
    installErp();
    EXPECT_EQ(start(), std::nullopt);
    EXPECT_EQ(erp::ErpDatasetsTestAccess::connectionOf(session->datasets()).params().charset,
              QStringLiteral("ISO8859_1"));
    EXPECT_FALSE(erp::ErpDatasetsTestAccess::connectionOf(session->datasets()).params().useUnicode);
}

// The default ISO8859_1 cannot read the Greek rows of an ERP database: the message the start-up
// shows names the setting, its file and the database's own character set.
using DefaultCharsetOnEveryErp = OnEveryErp<StartupConnectionTest>;
INSTANTIATE_TEST_SUITE_P(Erp, DefaultCharsetOnEveryErp, everyErp(), erpFlavourName);

TEST_P(DefaultCharsetOnEveryErp, GreekRowsUnderTheDefaultNameTheSettingToChange) {
    installErp();
    setKey(workstationIni(), QStringLiteral("General"), QStringLiteral("Logs"), QStringLiteral("0"));
    EXPECT_EQ(start(), std::nullopt);  // the rights ("ΔΙΑΧΕΙΡΙΣΤΗΣ") cannot be read; the start-up goes on
    const QString advice = QStringLiteral("Set [DB] \"charset\" in %1 to %2, the character set of the database.")
                               .arg(workstationIni(), QString::fromLatin1(erpFlavour.charset));
    // The messages are joined and searched, so the advice may stand inside a longer text or beside
    // other messages.
    EXPECT_TRUE(ui.messages.join(QLatin1Char('\n')).contains(advice))
        << ui.messages.join(QLatin1Char('\n')).toStdString();
}

struct CharsetCase {
    const char* charset;
    bool useUnicode;
};

class CharsetTest : public StartupTest, public ::testing::WithParamInterface<CharsetCase> {};

TEST_P(CharsetTest, OnlyTheExactNameUtf8TurnsUnicodeOn) {
    installErp();
    setKey(workstationIni(), QStringLiteral("DB"), QStringLiteral("charset"), QString::fromLatin1(GetParam().charset));
    setKey(workstationIni(), QStringLiteral("General"), QStringLiteral("Logs"), QStringLiteral("0"));
    // The result is ignored, since only the parameters matter here and they are filled in before
    // connecting. The name is compared with case: utf8 in lower case must leave Unicode off.
    start();
    EXPECT_EQ(erp::ErpDatasetsTestAccess::connectionOf(session->datasets()).params().useUnicode, GetParam().useUnicode);
}

INSTANTIATE_TEST_SUITE_P(Names, CharsetTest,
                         ::testing::Values(CharsetCase{"UTF8", true}, CharsetCase{"utf8", false},
                                           CharsetCase{"WIN1253", false}));

TEST_F(StartupConnectionTest, RegionalFormatsTakeTwoDigitYearsAndNoThousandsSeparator) {
    installErp();
    plainWorkstation();
    // A four-digit year goes in first so that the change can be seen: yyyy becomes yy, while the
    // order d/m stays.
    formatSettings().shortDateFormat = QStringLiteral("d/m/yyyy");
    EXPECT_EQ(start(), std::nullopt);
    EXPECT_EQ(formatSettings().shortDateFormat, QStringLiteral("d/m/yy"));
    EXPECT_EQ(formatSettings().shortTimeFormat, QStringLiteral("HH:mm"));
    EXPECT_EQ(formatSettings().longTimeFormat, QStringLiteral("HH:mm:ss"));
    EXPECT_EQ(formatSettings().thousandSeparator, QChar(0));
}

// --- Company selection ---------------------------------------------------------------------

TEST_F(StartupConnectionTest, YearSuffixOpensTheCompanyFileBesideTheMainOne) {
    installErp();
    installErp(QStringLiteral("dbs/main2019.fdb"));
    plainWorkstation();
    // The selection has up to four fields parted by bars: suffix, path, user, password. A suffix
    // goes between the main file's name and its extension, so 2019| turns dbs/main.fdb into
    // dbs/main2019.fdb.
    setKey(prvFile(), QStringLiteral("Login"), QStringLiteral("xrhshetairia"), QStringLiteral("2019|"));
    EXPECT_EQ(start(), std::nullopt);
    EXPECT_EQ(erp::ErpDatasetsTestAccess::connectionOf(session->datasets()).params().database,
              dataFolder() + QStringLiteral("dbs/main2019.fdb"));
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(StartupConnectionTest, MissingCompanyFileWithAFolderIsTriedAndEndsAsALostDatabase) {
    installErp();
    plainWorkstation();
    // The same selection, but main2019.fdb was not installed. Its folder dbs/ exists, which is
    // enough for the path to be tried, so the start-up ends with databaseLost and does not fall
    // back to the main file.
    setKey(prvFile(), QStringLiteral("Login"), QStringLiteral("xrhshetairia"), QStringLiteral("2019|"));
    EXPECT_EQ(start(), ExitCode::databaseLost);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].startsWith(erp::dialog_text::lostConnection)) << ui.messages[0].toStdString();
    EXPECT_EQ(keyOf(workstationIni(), "DB", "force"), QStringLiteral("0"));
}

TEST_F(StartupConnectionTest, CompanyPathNamingNoFileWarnsAndOpensTheMainDatabase) {
    installErp();
    plainWorkstation();
    // A user name of one blank counts as none and ends as SYSDBA, checked in the last line.
    setKey(workstationIni(), QStringLiteral("DB"), QStringLiteral("username"), QString(" "));
    // The path "employee" has no folder part and names no file, so it is not tried: one warning,
    // then main.fdb.
    setKey(prvFile(), QStringLiteral("Login"), QStringLiteral("xrhshetairia"), QStringLiteral("|employee|"));
    EXPECT_EQ(start(), std::nullopt);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0], QStringLiteral("Η επιλεγμένη χρήση/εταιρία δεν υπάρχει.\rΘα ανοίξει η κεντρική βάση."));
    EXPECT_EQ(ui.icons[0], Ui::Icon::warning);
    EXPECT_EQ(erp::ErpDatasetsTestAccess::connectionOf(session->datasets()).params().database,
              dataFolder() + QStringLiteral("dbs/main.fdb"));
    EXPECT_EQ(erp::ErpDatasetsTestAccess::connectionOf(session->datasets()).params().user, QStringLiteral("SYSDBA"));
}

TEST_F(StartupConnectionTest, ForceOneIgnoresTheCompanySelectionSilently) {
    installErp();
    plainWorkstation();
    setKey(workstationIni(), QStringLiteral("DB"), QStringLiteral("force"), QStringLiteral("1"));
    // main2019.fdb does not exist here; had the selection been followed, the start-up would have
    // ended with databaseLost.
    setKey(prvFile(), QStringLiteral("Login"), QStringLiteral("xrhshetairia"), QStringLiteral("2019|"));
    EXPECT_EQ(start(), std::nullopt);
    EXPECT_EQ(erp::ErpDatasetsTestAccess::connectionOf(session->datasets()).params().database,
              dataFolder() + QStringLiteral("dbs/main.fdb"));
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(StartupConnectionTest, CompanyPathWithItsOwnAccount) {
    const QString company = installErp(QStringLiteral("dbs/company.fdb"));
    plainWorkstation();
    // The main database is not installed, so start() can succeed only by opening the company file.
    // The empty first field means no suffix.
    setKey(prvFile(), QStringLiteral("Login"), QStringLiteral("xrhshetairia"),
           QStringLiteral("|") + company + QStringLiteral("|SYSDBA|other"));
    EXPECT_EQ(start(), std::nullopt);
    EXPECT_EQ(erp::ErpDatasetsTestAccess::connectionOf(session->datasets()).params().database, company);
    EXPECT_EQ(erp::ErpDatasetsTestAccess::connectionOf(session->datasets()).params().password, QStringLiteral("other"));
}

TEST_F(StartupConnectionTest, CompanyPathWithoutAnAccountKeepsTheWorkstationAccount) {
    const QString company = installErp(QStringLiteral("dbs/company.fdb"));
    plainWorkstation();
    // With an empty user field the password field is dropped too, so user and password both come
    // from the workstation file and stay a pair.
    setKey(prvFile(), QStringLiteral("Login"), QStringLiteral("xrhshetairia"),
           QStringLiteral("|") + company + QStringLiteral("||ignored"));
    EXPECT_EQ(start(), std::nullopt);
    EXPECT_EQ(erp::ErpDatasetsTestAccess::connectionOf(session->datasets()).params().user, QStringLiteral("SYSDBA"));
    EXPECT_EQ(erp::ErpDatasetsTestAccess::connectionOf(session->datasets()).params().password,
              QStringLiteral("plumtreez"));
}

TEST_F(StartupConnectionTest, ServerPathSplitsIntoHostPortAndFile) {
    installErp();
    plainWorkstation();
    // Not opened here (no server in this test): the start-up ends as a lost database.
    setKey(prvFile(), QStringLiteral("Login"), QStringLiteral("xrhshetairia"),
           QStringLiteral("|127.0.0.1/3999:/nowhere/erp.fdb"));
    // In the server part, 3999 between the slash and the next colon is the port, and the rest is
    // the file. The parameters can be checked although connecting failed because they are set
    // before the attempt.
    EXPECT_EQ(start(), ExitCode::databaseLost);
    EXPECT_EQ(erp::ErpDatasetsTestAccess::connectionOf(session->datasets()).params().server,
              QStringLiteral("127.0.0.1"));
    EXPECT_EQ(erp::ErpDatasetsTestAccess::connectionOf(session->datasets()).params().port, 3999);
    EXPECT_EQ(erp::ErpDatasetsTestAccess::connectionOf(session->datasets()).params().database,
              QStringLiteral("/nowhere/erp.fdb"));
}

TEST_F(StartupConnectionTest, ProfileReadsItsOwnSelectionAndLeavesSyncUseOff) {
    installErp();
    installErp(QStringLiteral("dbs/mainshop.fdb"));
    plainWorkstation();
    profile = QStringLiteral("shop2");
    // Set to 1 to show that a profile keeps syncUse off in spite of the key; the next test reads
    // the same key without a profile.
    setKey(workstationIni(), QStringLiteral("DB"), QStringLiteral("sync_use"), QStringLiteral("1"));
    setKey(prvFile(), QStringLiteral("Login"), QStringLiteral("xrhshetairia"), QStringLiteral("2019|"));
    // With a profile the login file is tester_shop2.prv. Its shop| leads to mainshop.fdb, while
    // 2019| in the plain file points to a database that is not installed, so reading the wrong
    // file would make the start-up fail.
    setKey(personalFolder() + QStringLiteral("tester_shop2.prv"), QStringLiteral("Login"),
           QStringLiteral("xrhshetairia"), QStringLiteral("shop|"));
    EXPECT_EQ(start(), std::nullopt);
    EXPECT_EQ(erp::ErpDatasetsTestAccess::connectionOf(session->datasets()).params().database,
              dataFolder() + QStringLiteral("dbs/mainshop.fdb"));
    EXPECT_FALSE(session->sessionSettings().syncUse);
}

TEST_F(StartupConnectionTest, SyncUseIsReadWithoutAProfile) {
    installErp();
    plainWorkstation();
    setKey(workstationIni(), QStringLiteral("DB"), QStringLiteral("sync_use"), QStringLiteral("1"));
    EXPECT_EQ(start(), std::nullopt);
    EXPECT_TRUE(session->sessionSettings().syncUse);
}

TEST_F(StartupConnectionTest, SqlMonitorWritesStatementsToItsOwnTraceFile) {
    installErp();
    plainWorkstation();
    setKey(workstationIni(), QStringLiteral("DB"), QStringLiteral("sqlmonitor"), QStringLiteral("1"));
    EXPECT_EQ(start(), std::nullopt);
    EXPECT_TRUE(session->sessionSettings().sqlMonitorActive);
    // The session is still running, so the statements must reach the file without waiting for
    // shutDown.
    EXPECT_TRUE(readFileBytes(personalFolder() + QStringLiteral("sqlmonitor.log")).contains("xrhstes"));
    // Logs are off: no running-copy number was taken.
    EXPECT_EQ(instances, 0);
}

// --- Bad input -----------------------------------------------------------------------------

TEST_F(StartupConnectionTest, NonNumericPortEndsTheStartUpBeforeConnecting) {
    installErp();
    plainWorkstation();
    setKey(workstationIni(), QStringLiteral("DB"), QStringLiteral("port"), QStringLiteral("30x50"));
    makeSession();
    // Caught here because the text matters: it must quote the bad value and name the key and its
    // file, so that the user knows what to correct. FAIL() leaves the test if nothing was thrown.
    try {
        session->start();
        FAIL() << "the start-up went on";
    } catch (const ConvertError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("30x50"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("[DB] \"port\" in ") + workstationIni()))
            << e.message().toStdString();
    }
    EXPECT_FALSE(erp::ErpDatasetsTestAccess::connectionOf(session->datasets()).isConnected());
}

TEST_F(StartupConnectionTest, MissingPersonalFolderEndsTheStartUpAtTheLoginFile) {
    installErp();
    plainWorkstation();
    // Removed after the keys were written, so the start-up gets through the workstation file and
    // stops at the login file, whose folder is gone.
    QDir(dataFolder() + QStringLiteral("personal")).removeRecursively();
    makeSession();
    try {
        session->start();
        FAIL() << "the start-up went on";
    } catch (const FileError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("tester.prv"))) << e.message().toStdString();
    }
    EXPECT_FALSE(erp::ErpDatasetsTestAccess::connectionOf(session->datasets()).isConnected());
    // What was read so far stays written.
    EXPECT_EQ(keyOf(workstationIni(), "DB", "path"), dataFolder() + QStringLiteral("dbs/main.fdb"));
}

TEST_F(StartupConnectionTest, NonBooleanFileiniEndsTheStartUp) {
    // No database is installed: fileini is read before one is needed, and text that is no boolean
    // must throw instead of counting as false.
    setKey(workstationIni(), QStringLiteral("General"), QStringLiteral("fileini"), QStringLiteral("yes please"));
    makeSession();
    EXPECT_THROW(session->start(), ConvertError);
}

// --- Client library ------------------------------------------------------------------------

struct LibraryCase {
    const char* name;
    bool server;
    const char* library;  // "@" stands for an existing file
    bool embedded;
    bool starts;
};

class ClientLibraryTest : public StartupTest, public ::testing::WithParamInterface<LibraryCase> {};

TEST_P(ClientLibraryTest, StartsOnlyWithAServerOrAnEmbeddedEngine) {
    const LibraryCase& c = GetParam();
    installErp();
    plainWorkstation();
    writeFileBytes(dataFolder() + QStringLiteral("language/db_error_el.htm"), "<html></html>");
    const QString existing = dataFolder() + QStringLiteral("libfbclient.so.2");
    // The check is satisfied by a file that exists under the given name; this content is no
    // library and the "@" case still has to pass.
    writeFileBytes(existing, "not really a library");
    QString library = QString::fromLatin1(c.library);
    if (library == QLatin1String("@")) library = existing;
    setKey(workstationIni(), QStringLiteral("DB"), QStringLiteral("library"), library);
    // Both answers come from the fixture, so no real server has to run. They must be set before
    // the session is started.
    serverRunning = c.server;
    embeddedEngine = c.embedded;
    if (!c.starts) {
        EXPECT_EQ(start(), ExitCode::noClientLibrary);
        EXPECT_EQ(shellOpened, QStringList{dataFolder() + QStringLiteral("language/db_error_el.htm")});
        EXPECT_TRUE(ui.messages.isEmpty());
        return;
    }
    // The library file is a stand-in: only the check is under test, so the embedded engine
    // of the system opens the database.
    session = std::make_unique<erp::ErpSession>(context());
    // A passed check does not promise a successful start, since loading the file behind "@" can
    // fail. Other exceptions are therefore accepted and only the exit code noClientLibrary is
    // rejected; that shellOpened stayed empty is checked either way.
    try {
        session->start();
    } catch (const FatalError& end) {
        EXPECT_NE(end.code(), ExitCode::noClientLibrary);
    } catch (const std::exception&) {
        // The stand-in library cannot be loaded; the check itself passed.
    }
    EXPECT_TRUE(shellOpened.isEmpty());
}

// A running server does not make up for a library path that names no file. With an empty path the
// system's client is meant, and then a server or an embedded engine is enough; with neither the
// start-up ends.
INSTANTIATE_TEST_SUITE_P(Cases, ClientLibraryTest,
                         ::testing::Values(LibraryCase{"ServerAndSystemLibrary", true, "", false, true},
                                           LibraryCase{"ServerAndLibraryFile", true, "@", false, true},
                                           LibraryCase{"ServerAndMissingLibrary", true, "/nowhere/libfbclient.so",
                                                       false, false},
                                           LibraryCase{"EmbeddedEngineWithoutServer", false, "", true, true},
                                           LibraryCase{"NeitherServerNorEngine", false, "", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The error page was not written this time. The exit code must be the same, and the shell must not
// be given a file that does not exist.
TEST_F(StartupConnectionTest, WithoutErrorPageTheProgramEndsAllTheSame) {
    plainWorkstation();
    embeddedEngine = false;
    EXPECT_EQ(start(), ExitCode::noClientLibrary);
    EXPECT_TRUE(shellOpened.isEmpty());
}

// Runs without the fixture and asks the machine itself, so it needs an installed Firebird client
// with its embedded engine. An empty name stands for that client.
TEST(EmbeddedEngine, TheSystemClientHasTheEngineAndAMissingLibraryHasNone) {
    EXPECT_TRUE(erp::hasEmbeddedEngine(QString()));
    EXPECT_FALSE(erp::hasEmbeddedEngine(QStringLiteral("/nowhere/libfbclient.so.2")));
}

// --- Keyboard ------------------------------------------------------------------------------

TEST_F(StartupConnectionTest, KeyboardFollowsTheAutoKeyboardPreference) {
    makeSession();
    using Keyboard = erp::ErpSession::Keyboard;
    using Rule = erp::ErpSession::KeyboardRule;
    // autoKeyboard is off in a session that was not started, so the conditional rule does nothing;
    // the rule "always" below ignores the preference.
    session->switchOnScreenKeyboard(Keyboard::off, Rule::whenAutoKeyboard);
    EXPECT_TRUE(killed.isEmpty());
    session->switchOnScreenKeyboard(Keyboard::on, Rule::always);
    EXPECT_EQ(shellOpened, QStringList{"osk.exe"});
    // Set through the test peer because no start-up has loaded the preferences. The same call that
    // did nothing at first now closes the keyboard.
    erp::SessionTestPeer::settings(*session).preferences.autoKeyboard = true;
    session->switchOnScreenKeyboard(Keyboard::off, Rule::whenAutoKeyboard);
    EXPECT_EQ(killed, QStringList{"osk.exe"});
}

}  // namespace
}  // namespace velka::test
