// The ERP side's answer to database errors: the kinds and their dialogs, "force" 2, the
// judgement of errors met while opening the users, the orderly close, and the same handlers on
// a real ERP database (missing table, repeated key, lost connection).
#include "tests/erp/startup_fixture.h"

#include "erp/database_errors.h"

namespace velka::test {
namespace {

using db::ErrorKind;
using erp::DatabaseTrouble;
using erp::UpgradeCheck;
namespace text = erp::dialog_text;

// Follows a database error from its kind to what the user, the log and the exit code show of it.
// classifyDatabaseError() maps kinds to troubles; HandlerTest then hands invented errors straight
// to the handlers of a made session, while ErpErrorTest starts a session on a real database and
// lets its connection raise them. In both, a FatalError means the program ends and is turned into
// its exit code, and nullopt means it goes on. Results are read from ui.messages, the disk log and
// the "force" key of the workstation settings.
struct ClassCase {
    ErrorKind kind;
    UpgradeCheck upgradeCheck;
    DatabaseTrouble trouble;
};

class ClassifyTest : public ::testing::TestWithParam<ClassCase> {};

TEST_P(ClassifyTest, EachKindHasItsTrouble) {
    EXPECT_EQ(erp::classifyDatabaseError(GetParam().kind, GetParam().upgradeCheck), GetParam().trouble);
}

// missingObject is listed twice because its trouble depends on the upgrade check: upgrade with it
// on, none with it off. uniqueViolation is listed twice to show the opposite, the same trouble
// under both settings. A lock conflict is expected to count as a lost connection.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ClassifyTest,
    ::testing::Values(ClassCase{ErrorKind::connectionLost, UpgradeCheck::on, DatabaseTrouble::lost},
                      ClassCase{ErrorKind::lockConflict, UpgradeCheck::on, DatabaseTrouble::lost},
                      ClassCase{ErrorKind::loginRefused, UpgradeCheck::on, DatabaseTrouble::account},
                      ClassCase{ErrorKind::missingObject, UpgradeCheck::on, DatabaseTrouble::upgrade},
                      ClassCase{ErrorKind::missingObject, UpgradeCheck::off, DatabaseTrouble::none},
                      ClassCase{ErrorKind::uniqueViolation, UpgradeCheck::off, DatabaseTrouble::unique},
                      ClassCase{ErrorKind::uniqueViolation, UpgradeCheck::on, DatabaseTrouble::unique},
                      ClassCase{ErrorKind::foreignKeyViolation, UpgradeCheck::on, DatabaseTrouble::none},
                      ClassCase{ErrorKind::updateConflict, UpgradeCheck::on, DatabaseTrouble::none},
                      ClassCase{ErrorKind::conversion, UpgradeCheck::on, DatabaseTrouble::none},
                      ClassCase{ErrorKind::other, UpgradeCheck::on, DatabaseTrouble::none}));

// --- The handlers, fed errors directly ------------------------------------------------------

class HandlerTest : public StartupTest {
protected:
    // The session has to be made first, since the user name and the log are set on it. The name
    // "maria" is what the log checks below look for in the written line.
    erp::ErpSession& sessionWithLog() {
        makeSession();
        erp::SessionTestPeer::settings(*session).rememberedUser = QStringLiteral("maria");
        session->diskLog.setActive(true);
        session->diskLog.load();
        return *session;
    }
    // Returns the exit code when the handler ends the program by throwing FatalError, and nullopt
    // when it simply returns. Needs a session made beforehand; an exception of another type passes
    // through and fails the test.
    std::optional<ExitCode> raise(const QString& message, ErrorKind kind) {
        try {
            session->databaseTrouble().handleDatabaseError(
                erp::ErpDatasetsTestAccess::connectionOf(session->datasets()),
                db::DatabaseError(db::DatabaseError::serverClass, message, {}, 0, false, kind));
        } catch (const FatalError& end) {
            return end.code();
        }
        return std::nullopt;
    }
};

// One error with the state before it and everything expected after it. An exit of nullopt means
// that the handler returns and the error goes on to the caller.
struct ErrorCase {
    const char* name;
    const char* message;
    ErrorKind kind;
    UpgradeCheck upgradeCheck;
    // Value of the "force" key in section "DB" when the error arrives; forceAfter is what must
    // stand there once it has been handled.
    const char* force;
    std::optional<ExitCode> exit;
    const char* dialog;  // "lost", "account", "upgrade", "unique" or ""
    const char* forceAfter;
};

class EDatabaseErrorTest : public HandlerTest, public ::testing::WithParamInterface<ErrorCase> {};

// Runs one error through the handler and checks all its traces together: exit code, dialog text,
// icon, log line and the "force" key.
TEST_P(EDatabaseErrorTest, LogsThenShowsItsDialogAndEndsOrLetsTheErrorGoOn) {
    const ErrorCase& c = GetParam();
    upgradeCheck = c.upgradeCheck;
    sessionWithLog();
    // Written after the session is made, so the handler has to go by the key as it stands when the
    // error arrives.
    setKey(workstationIni(), QStringLiteral("DB"), QStringLiteral("force"), QString::fromLatin1(c.force));
    const QString message = QString::fromUtf8(c.message);

    EXPECT_EQ(raise(message, c.kind), c.exit);

    // Only the "lost" and "account" dialogs carry this tail. The upgrade dialog also ends the
    // program, but has the bare message after its heading and no closing sentence.
    const QString closing =
        QStringLiteral("\r\rΜήνυμα συστήματος: ") + message + QStringLiteral("\r\rΗ εφαρμογή θα κλείσει.");
    const QString dialog = QString::fromLatin1(c.dialog);
    // Stays empty for a case whose dialog is "", so the comparison below then demands that nothing
    // was shown.
    QStringList expected;
    if (dialog == QLatin1String("lost")) expected << text::lostConnection + closing;
    if (dialog == QLatin1String("account")) expected << text::account + closing;
    // The system message is shown in lower case here: "Table unknown\nNOSUCH" becomes "table
    // unknown\nnosuch". The heading keeps its own case.
    if (dialog == QLatin1String("upgrade")) expected << text::upgrade + QStringLiteral("\r\r") + message.toLower();
    // No closing sentence, because the program goes on after a repeated key.
    if (dialog == QLatin1String("unique"))
        expected << text::unique + QStringLiteral("\r\rΜήνυμα συστήματος: ") + message;
    // The whole list is compared, so a second dialog fails the test as much as a wrong text does.
    EXPECT_EQ(ui.messages, expected);
    if (dialog == QLatin1String("upgrade")) {
        EXPECT_EQ(ui.icons.front(), Ui::Icon::warning);
    }
    if (dialog == QLatin1String("lost")) {
        EXPECT_EQ(ui.icons.front(), Ui::Icon::information);
    }

    // Each case leaves exactly one line, also those that show no dialog. The ASSERT stops the test
    // before lines()[0] is read from an empty list.
    ASSERT_EQ(session->diskLog.lines().size(), 1);
    // Line breaks of the message are turned into blanks in the log, so that one error stays one
    // line. The replacement works on a copy, as QString::replace() changes the string it is called
    // on.
    EXPECT_TRUE(session->diskLog.lines()[0].endsWith(QStringLiteral("|maria|EIBCError|") +
                                                     QString(message).replace(QLatin1Char('\n'), QLatin1Char(' ')) +
                                                     QStringLiteral("|3171")))
        << session->diskLog.lines()[0].toStdString();
    // A "2" is used up by the error it silences and becomes "1"; "0" and "1" stay as they are.
    EXPECT_EQ(keyOf(workstationIni(), "DB", "force"), QString::fromLatin1(c.forceAfter));
}

// CannotOpenForceTwo and ForceOneStaysOne belong together: with "2" the program ends with the same
// code but without a dialog and leaves "1" behind, and with "1" the dialog is shown again.
// MissingTable and MissingTableWithU differ only in the upgrade check, which decides between
// ending and going on. The names become part of the test names, so they must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, EDatabaseErrorTest,
    ::testing::Values(
        ErrorCase{"CannotOpen",
                  "I/O error during \"open\" operation for file \"/x.fdb\"\nError while trying to open file",
                  ErrorKind::connectionLost, UpgradeCheck::on, "0", ExitCode::databaseLost, "lost", "0"},
        ErrorCase{"CannotOpenForceTwo", "Error while trying to open file", ErrorKind::connectionLost, UpgradeCheck::on,
                  "2", ExitCode::databaseLost, "", "1"},
        ErrorCase{"ForceOneStaysOne", "connection lost", ErrorKind::connectionLost, UpgradeCheck::on, "1",
                  ExitCode::databaseLost, "lost", "1"},
        ErrorCase{
            "WrongPassword",
            "Your user name and password are not defined. Ask your database administrator to set up a Firebird login.",
            ErrorKind::loginRefused, UpgradeCheck::on, "0", ExitCode::databaseAccount, "account", "0"},
        ErrorCase{"MissingTable", "Dynamic SQL Error\nTable unknown\nNOSUCH", ErrorKind::missingObject,
                  UpgradeCheck::on, "0", ExitCode::databaseUpgrade, "upgrade", "0"},
        ErrorCase{"MissingTableWithU", "Dynamic SQL Error\nTable unknown\nNOSUCH", ErrorKind::missingObject,
                  UpgradeCheck::off, "0", std::nullopt, "", "0"},
        ErrorCase{"UniqueViolation", "violation of PRIMARY or UNIQUE KEY constraint \"pk_x\"",
                  ErrorKind::uniqueViolation, UpgradeCheck::on, "0", std::nullopt, "unique", "0"},
        ErrorCase{"LockConflictCountsAsLost", "lock conflict on no wait transaction", ErrorKind::lockConflict,
                  UpgradeCheck::on, "0", ExitCode::databaseLost, "lost", "0"},
        ErrorCase{"OtherError", "arithmetic exception", ErrorKind::conversion, UpgradeCheck::on, "0", std::nullopt, "",
                  "0"}),
    [](const auto& info) { return std::string(info.param.name); });

// One error met while opening the users. Unlike ErrorCase it has no upgrade check and no "force"
// value, since these cases vary only the error itself.
struct CheckCase {
    const char* name;
    const char* message;
    ErrorKind kind;
    std::optional<ExitCode> exit;
    const char* dialog;  // "upgrade", "lost" or "info"
};

class ExceptionCheckTest : public HandlerTest, public ::testing::WithParamInterface<CheckCase> {};

// Feeds judgeUserTableError() directly and catches its FatalError here, because raise() goes
// through the other handler.
TEST_P(ExceptionCheckTest, EndsForAMissingFieldOrAFailureAndOtherwiseGoesOn) {
    const CheckCase& c = GetParam();
    sessionWithLog();
    const QString message = QString::fromLatin1(c.message);
    std::optional<ExitCode> exit;
    try {
        session->databaseTrouble().judgeUserTableError(
            db::DatabaseError(db::DatabaseError::layerClass, message, {}, 0, false, c.kind));
    } catch (const FatalError& end) {
        exit = end.code();
    }
    EXPECT_EQ(exit, c.exit);
    const QString dialog = QString::fromLatin1(c.dialog);
    // A dialog name other than "upgrade" or "lost" falls through to the plain form, the system
    // message without a heading. The upgrade text keeps the case of the message here, whereas
    // handleDatabaseError() lowers it.
    const QString expected = dialog == QLatin1String("upgrade") ? text::upgrade + QStringLiteral("\r\r") + message
                             : dialog == QLatin1String("lost")
                                 ? text::lostConnection + QStringLiteral("\r\rΜήνυμα συστήματος: ") + message +
                                       QStringLiteral("\r\rΗ εφαρμογή θα κλείσει.")
                                 : QStringLiteral("Μήνυμα συστήματος: ") + message;
    // Every case shows exactly one dialog, including the one after which the program goes on.
    EXPECT_EQ(ui.messages, QStringList{expected});
    ASSERT_EQ(session->diskLog.lines().size(), 1);
    // The class name and the last number differ from those logged by handleDatabaseError(), so a
    // log line tells which of the two handlers wrote it.
    EXPECT_TRUE(session->diskLog.lines()[0].endsWith(QStringLiteral("|maria|EDatabaseError|") + message +
                                                     QStringLiteral("|7151")));
}

// A closed dataset is judged like a missing field and ends with the upgrade code. In the case
// "Other" the message speaks of an unknown table but the kind is other: the expected answer is the
// plain dialog and no end.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExceptionCheckTest,
    ::testing::Values(CheckCase{"MissingField", "Field 'Onoma' not found", ErrorKind::missingObject,
                                ExitCode::databaseUpgrade, "upgrade"},
                      CheckCase{"ClosedDataset", "Cannot perform this operation on a closed dataset",
                                ErrorKind::notOpen, ExitCode::databaseUpgrade, "upgrade"},
                      CheckCase{"Failure", "Connection failed", ErrorKind::connectionLost, ExitCode::databaseLost,
                                "lost"},
                      CheckCase{"Other", "Table unknown XRHSTES", ErrorKind::other, std::nullopt, "info"}),
    [](const auto& info) { return std::string(info.param.name); });

// closeOnceWindowShown() can be called repeatedly: while the main window is hidden it requests
// nothing, and the first call that finds it visible sends one request and leaves no close pending.
TEST_F(HandlerTest, OrderlyCloseWaitsForTheMainWindow) {
    makeSession();
    mainWindowVisible = false;
    session->databaseTrouble().closeOnceWindowShown();
    EXPECT_EQ(ui.closeRequests, 0);
    mainWindowVisible = true;
    session->databaseTrouble().closeOnceWindowShown();
    EXPECT_EQ(ui.closeRequests, 1);
    EXPECT_FALSE(session->closePending());
}

// The handler's answer is a retry mode for the connection: reconnect and execute the failed
// statement again. The real-database tests below show both outcomes of that attempt.
TEST_F(HandlerTest, ALostConnectionAsksToReconnectAndRepeat) {
    makeSession();
    EXPECT_EQ(
        session->databaseTrouble().handleConnectionLost(erp::ErpDatasetsTestAccess::connectionOf(session->datasets())),
        db::RetryMode::reconnectExecute);
}

// --- On a real ERP database ------------------------------------------------------------------

class ErpErrorTest : public StartupTest {
protected:
    // Brings a session up on a real ERP database. An ASSERT leaves only the function it stands in,
    // so after a failed start the calling test still runs on.
    void startOnErp() {
        installErp();
        plainWorkstation();
        ASSERT_EQ(start(), std::nullopt);
        // Dropped after the start so that the tests count only the dialogs of their own
        // statements.
        ui.messages.clear();
        session->diskLog.setActive(true);
        session->diskLog.load();
    }
    // The exit code, or nullopt when the statement's error reached the caller instead.
    std::optional<ExitCode> run(const QString& sql, bool* raised = nullptr) {
        try {
            erp::ErpDatasetsTestAccess::connectionOf(session->datasets()).execute(sql);
        } catch (const FatalError& end) {
            return end.code();
        } catch (const db::DatabaseError&) {
            // nullopt alone does not tell a statement that worked from one whose error was passed
            // on; the flag does. It is only ever set to true, so the caller has to start it at
            // false.
            if (raised) *raised = true;
        }
        return std::nullopt;
    }
    // Ends every other attachment to the database, as a server shutdown or a network cut would.
    void cutOtherAttachments() {
        db::Connection killer(embeddedParams(dataFolder() + QStringLiteral("dbs/main.fdb")));
        killer.open();
        // Firebird ends an attachment when its row in mon$attachments is deleted. The killer's own
        // row is left out, so that it can still close normally.
        killer.execute(QStringLiteral("delete from mon$attachments where mon$attachment_id <> current_connection"));
        killer.close();
    }
};

TEST_F(ErpErrorTest, MissingTableDuringAnImportShowsTheUpgradeWarningAndEnds) {
    startOnErp();
    EXPECT_EQ(run(QStringLiteral("update \"nosuch\" set \"x\" = 1")), ExitCode::databaseUpgrade);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].startsWith(text::upgrade + QStringLiteral("\r\r")));
    // Checks that everything after the heading is in lower case: the whole message is lowered, the
    // heading is put back in its own case, and the result must equal the original.
    EXPECT_EQ(ui.messages[0], ui.messages[0].toLower().replace(text::upgrade.toLower(), text::upgrade));
}

// The generator does not exist, and "where 1 = 0" matches no row, so the error comes from the name
// and not from changed data. With the check off there is no dialog and no end, but the error is
// still logged once.
TEST_F(ErpErrorTest, MissingGeneratorWithTheUpgradeCheckOffOnlyReachesTheImport) {
    upgradeCheck = UpgradeCheck::off;
    startOnErp();
    bool raised = false;
    EXPECT_EQ(
        run(QStringLiteral("update \"dikaivmata\" set \"Aa\" = gen_id(\"gen_nosuch_id\", 1) where 1 = 0"), &raised),
        std::nullopt);
    EXPECT_TRUE(raised);
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(session->diskLog.lines().size(), 1);
}

// Relies on a row with "Aa" 1 already being in "dikaivmata" after the start; the insert repeats
// that key. The dialog is shown and the caller still receives the error.
TEST_F(ErpErrorTest, RepeatedKeyShowsTheUniqueDialogAndTheErrorGoesOn) {
    startOnErp();
    bool raised = false;
    EXPECT_EQ(run(QStringLiteral("insert into \"dikaivmata\" (\"Aa\", \"Titlos\") values (1, 'again')"), &raised),
              std::nullopt);
    EXPECT_TRUE(raised);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].startsWith(text::unique)) << ui.messages[0].toStdString();
}

// The first statement after the cut gets its normal answer, the count 1. A loss that is repaired
// on the way leaves no trace for the user or in the log.
TEST_F(ErpErrorTest, LostConnectionIsRecoveredWithoutDialogOrLogLine) {
    startOnErp();
    cutOtherAttachments();
    EXPECT_EQ(erp::ErpDatasetsTestAccess::connectionOf(session->datasets())
                  .queryValue(QStringLiteral("select count(*) from \"dikaivmata\""))
                  .toInt(),
              1);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(session->diskLog.lines().isEmpty());
}

TEST_F(ErpErrorTest, LossThatCannotBeRecoveredAfterTheStartFailsTheStatementAndTheProgramGoesOn) {
    startOnErp();
    cutOtherAttachments();
    // The database is out of reach for now: the reconnection fails.
    const QString path = erp::ErpDatasetsTestAccess::connectionOf(session->datasets()).params().database;
    // params() gives access to the connection's own settings, so the reconnection now goes to a
    // file that is not there. The old path was kept to undo this below.
    erp::ErpDatasetsTestAccess::connectionOf(session->datasets()).params().database =
        dataFolder() + QStringLiteral("dbs/gone.fdb");
    bool raised = false;
    EXPECT_EQ(run(QStringLiteral("update \"dikaivmata\" set \"Titlos\" = 'x' where 1 = 0"), &raised), std::nullopt);
    EXPECT_TRUE(raised);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(QLatin1Char('\n')).toStdString();
    // One log line but no dialog and no exit code: after start() a loss fails the statement only,
    // whereas the lost connections in HandlerTest end with databaseLost.
    EXPECT_EQ(session->diskLog.lines().size(), 1);
    EXPECT_FALSE(erp::ErpDatasetsTestAccess::connectionOf(session->datasets()).isConnected());

    // Back again: the next run opens the connection as before.
    erp::ErpDatasetsTestAccess::connectionOf(session->datasets()).params().database = path;
    // The failed reconnection left the connection closed, so it is opened explicitly once the path
    // is right again.
    erp::ErpDatasetsTestAccess::connectionOf(session->datasets()).open();
    EXPECT_EQ(erp::ErpDatasetsTestAccess::connectionOf(session->datasets())
                  .queryValue(QStringLiteral("select count(*) from \"dikaivmata\""))
                  .toInt(),
              1);
}

// The same silent end as CannotOpenForceTwo, but through a real start() that fails to open its
// database.
TEST_F(ErpErrorTest, DatabaseThatCannotBeOpenedAtStartWithForceTwoEndsQuietly) {
    plainWorkstation();
    setKey(workstationIni(), QStringLiteral("DB"), QStringLiteral("force"), QStringLiteral("2"));
    setKey(workstationIni(), QStringLiteral("DB"), QStringLiteral("path"),
           dataFolder() + QStringLiteral("dbs/none.fdb"));
    // Logging is switched on through the settings, because no session exists yet on which the log
    // could be activated directly.
    setKey(workstationIni(), QStringLiteral("General"), QStringLiteral("Logs"), QStringLiteral("1"));
    EXPECT_EQ(start(), ExitCode::databaseLost);
    EXPECT_TRUE(ui.messages.isEmpty());
    // The silence held for this one start: "2" has become "1".
    EXPECT_EQ(keyOf(workstationIni(), "DB", "force"), QStringLiteral("1"));
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("|3171"))) << lines[0].toStdString();
    // The password never reaches the log.
    EXPECT_FALSE(lines[0].contains(QStringLiteral("plumtreez")));
}

}  // namespace
}  // namespace velka::test
