// The data module's answer to database errors: the phrase classes and their dialogs, "force"
// 2, the judgement of errors met while opening the users, the orderly close, and the same
// handlers on a real ERP database (missing table, repeated key, lost connection).
#include "tests/erp/startup_fixture.h"

#include "erp/database_errors.h"

namespace velka::test {
namespace {

using erp::DatabaseTrouble;
using erp::ExitCode;
namespace text = erp::dialog_text;

struct ClassCase {
    const char* message;
    bool upgradeCheckOff;
    DatabaseTrouble trouble;
};

class ClassifyTest : public ::testing::TestWithParam<ClassCase> {};

TEST_P(ClassifyTest, FirstMatchingClassWins) {
    EXPECT_EQ(erp::classifyDatabaseError(QString::fromUtf8(GetParam().message), GetParam().upgradeCheckOff),
              GetParam().trouble);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ClassifyTest,
    ::testing::Values(ClassCase{"Error while trying to open file", false, DatabaseTrouble::lost},
                      ClassCase{"Unable to complete network request to host \"x\"", false, DatabaseTrouble::lost},
                      ClassCase{"lock conflict on no wait transaction", false, DatabaseTrouble::lost},
                      ClassCase{"Connection lost to the database: connection shutdown", false, DatabaseTrouble::lost},
                      ClassCase{"unable to allocate; duplicate value", false, DatabaseTrouble::lost},
                      ClassCase{"Your user name and password are not defined. Ask your database administrator", false,
                                DatabaseTrouble::account},
                      ClassCase{"Table unknown\nNOSUCH", false, DatabaseTrouble::upgrade},
                      ClassCase{"Generator gen_x_id not found", false, DatabaseTrouble::upgrade},
                      ClassCase{"Table unknown\nNOSUCH", true, DatabaseTrouble::none},
                      ClassCase{"Table unknown; violation of PRIMARY or UNIQUE KEY", true, DatabaseTrouble::unique},
                      ClassCase{"attempt to store duplicate value", false, DatabaseTrouble::unique},
                      ClassCase{"arithmetic exception, numeric overflow", false, DatabaseTrouble::none}));

// --- The handlers, fed errors directly ------------------------------------------------------

class HandlerTest : public StartupTest {
protected:
    erp::Tdbs& dbsWithLog() {
        makeDbs();
        dbs->cur = cur();
        dbs->user_ = QStringLiteral("maria");
        dbs->LogDisk.setActive(true);
        dbs->LogDisk.Loaded();
        return *dbs;
    }
    std::optional<ExitCode> raise(const QString& message) {
        try {
            dbs->EDatabaseError(dbs->EDatabase, db::DatabaseError(db::DatabaseError::serverClass, message));
        } catch (const erp::ProcessTerminated& end) {
            return end.code;
        }
        return std::nullopt;
    }
};

struct ErrorCase {
    const char* name;
    const char* message;
    const char* firstArgument;
    const char* force;
    std::optional<ExitCode> exit;
    const char* dialog;  // "lost", "account", "upgrade", "unique" or ""
    const char* forceAfter;
};

class EDatabaseErrorTest : public HandlerTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(EDatabaseErrorTest, LogsThenShowsItsDialogAndEndsOrLetsTheErrorGoOn) {
    const ErrorCase& c = GetParam();
    arguments = QStringList{QString::fromLatin1(c.firstArgument)};
    dbsWithLog();
    setKey(workstationIni(), QStringLiteral("DB"), QStringLiteral("force"), QString::fromLatin1(c.force));
    const QString message = QString::fromUtf8(c.message);

    EXPECT_EQ(raise(message), c.exit);

    const QString closing =
        QStringLiteral("\r\rΜήνυμα συστήματος: ") + message + QStringLiteral("\r\rΗ εφαρμογή θα κλείσει.");
    const QString dialog = QString::fromLatin1(c.dialog);
    QStringList expected;
    if (dialog == QLatin1String("lost")) expected << text::lostConnection + closing;
    if (dialog == QLatin1String("account")) expected << text::account + closing;
    if (dialog == QLatin1String("upgrade")) expected << text::upgrade + QStringLiteral("\r\r") + message.toLower();
    if (dialog == QLatin1String("unique"))
        expected << text::unique + QStringLiteral("\r\rΜήνυμα συστήματος: ") + message;
    EXPECT_EQ(ui.messages, expected);
    if (dialog == QLatin1String("upgrade")) {
        EXPECT_EQ(ui.icons.front(), Ui::Icon::warning);
    }
    if (dialog == QLatin1String("lost")) {
        EXPECT_EQ(ui.icons.front(), Ui::Icon::information);
    }

    ASSERT_EQ(dbs->LogDisk.LogLines().size(), 1);
    EXPECT_TRUE(dbs->LogDisk.LogLines()[0].endsWith(QStringLiteral("|maria|EIBCError|") +
                                                    QString(message).replace(QLatin1Char('\n'), QLatin1Char(' ')) +
                                                    QStringLiteral("|3171")))
        << dbs->LogDisk.LogLines()[0].toStdString();
    EXPECT_EQ(keyOf(workstationIni(), "DB", "force"), QString::fromLatin1(c.forceAfter));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EDatabaseErrorTest,
    ::testing::Values(
        ErrorCase{"CannotOpen",
                  "I/O error during \"open\" operation for file \"/x.fdb\"\nError while trying to open file", "", "0",
                  ExitCode::databaseLost, "lost", "0"},
        ErrorCase{"CannotOpenForceTwo", "Error while trying to open file", "", "2", ExitCode::databaseLost, "", "1"},
        ErrorCase{"ForceOneStaysOne", "connection lost", "", "1", ExitCode::databaseLost, "lost", "1"},
        ErrorCase{
            "WrongPassword",
            "Your user name and password are not defined. Ask your database administrator to set up a Firebird login.",
            "", "0", ExitCode::databaseAccount, "account", "0"},
        ErrorCase{"MissingTable", "Dynamic SQL Error\nTable unknown\nNOSUCH", "", "0", ExitCode::databaseUpgrade,
                  "upgrade", "0"},
        ErrorCase{"MissingTableWithU", "Dynamic SQL Error\nTable unknown\nNOSUCH", "u", "0", std::nullopt, "", "0"},
        ErrorCase{"UniqueViolation", "violation of PRIMARY or UNIQUE KEY constraint \"pk_x\"", "", "0", std::nullopt,
                  "unique", "0"},
        ErrorCase{"LostBeforeUnique", "unable to write; duplicate", "", "0", ExitCode::databaseLost, "lost", "0"},
        ErrorCase{"OtherError", "arithmetic exception", "", "0", std::nullopt, "", "0"}),
    [](const auto& info) { return std::string(info.param.name); });

struct CheckCase {
    const char* name;
    const char* message;
    std::optional<ExitCode> exit;
    const char* dialog;  // "upgrade", "lost" or "info"
};

class ExceptionCheckTest : public HandlerTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(ExceptionCheckTest, EndsForAMissingFieldOrAFailureAndOtherwiseGoesOn) {
    const CheckCase& c = GetParam();
    dbsWithLog();
    const QString message = QString::fromLatin1(c.message);
    std::optional<ExitCode> exit;
    try {
        dbs->exception_check(QStringLiteral("EDatabaseError"), message);
    } catch (const erp::ProcessTerminated& end) {
        exit = end.code;
    }
    EXPECT_EQ(exit, c.exit);
    const QString dialog = QString::fromLatin1(c.dialog);
    const QString expected = dialog == QLatin1String("upgrade") ? text::upgrade + QStringLiteral("\r\r") + message
                             : dialog == QLatin1String("lost")
                                 ? text::lostConnection + QStringLiteral("\r\rΜήνυμα συστήματος: ") + message +
                                       QStringLiteral("\r\rΗ εφαρμογή θα κλείσει.")
                                 : QStringLiteral("Μήνυμα συστήματος: ") + message;
    EXPECT_EQ(ui.messages, QStringList{expected});
    ASSERT_EQ(dbs->LogDisk.LogLines().size(), 1);
    EXPECT_TRUE(dbs->LogDisk.LogLines()[0].endsWith(QStringLiteral("|maria|EDatabaseError|") + message +
                                                    QStringLiteral("|7151")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExceptionCheckTest,
    ::testing::Values(CheckCase{"MissingField", "Field 'Onoma' not found", ExitCode::databaseUpgrade, "upgrade"},
                      CheckCase{"ClosedDataset", "Cannot perform this operation on a closed dataset",
                                ExitCode::databaseUpgrade, "upgrade"},
                      CheckCase{"Failure", "Connection failed", ExitCode::databaseLost, "lost"},
                      CheckCase{"Other", "Table unknown XRHSTES", std::nullopt, "info"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HandlerTest, OrderlyCloseWaitsForTheMainWindow) {
    makeDbs();
    mainWindowVisible = false;
    dbs->terminate_Timer();
    EXPECT_EQ(ui.closeRequests, 0);
    mainWindowVisible = true;
    dbs->terminate_Timer();
    EXPECT_EQ(ui.closeRequests, 1);
    EXPECT_FALSE(dbs->terminateEnabled());
}

TEST_F(HandlerTest, ALostConnectionAsksToReconnectAndRepeat) {
    makeDbs();
    EXPECT_EQ(dbs->EDatabaseConnectionLost(dbs->EDatabase), db::RetryMode::reconnectExecute);
}

// --- On a real ERP database ------------------------------------------------------------------

class ErpErrorTest : public StartupTest {
protected:
    void startOnErp() {
        installErp();
        plainWorkstation();
        ASSERT_EQ(start(), std::nullopt);
        ui.messages.clear();
        dbs->LogDisk.setActive(true);
        dbs->LogDisk.Loaded();
    }
    // The exit code, or nullopt when the statement's error reached the caller instead.
    std::optional<ExitCode> run(const QString& sql, bool* raised = nullptr) {
        try {
            dbs->EDatabase.execute(sql);
        } catch (const erp::ProcessTerminated& end) {
            return end.code;
        } catch (const db::DatabaseError&) {
            if (raised) *raised = true;
        }
        return std::nullopt;
    }
    // Ends every other attachment to the database, as a server shutdown or a network cut would.
    void cutOtherAttachments() {
        db::Connection killer(embeddedParams(cur() + QStringLiteral("dbs/main.fdb")));
        killer.open();
        killer.execute(QStringLiteral("delete from mon$attachments where mon$attachment_id <> current_connection"));
        killer.close();
    }
};

TEST_F(ErpErrorTest, MissingTableDuringAnImportShowsTheUpgradeWarningAndEnds) {
    startOnErp();
    EXPECT_EQ(run(QStringLiteral("update \"nosuch\" set \"x\" = 1")), ExitCode::databaseUpgrade);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].startsWith(text::upgrade + QStringLiteral("\r\r")));
    EXPECT_EQ(ui.messages[0], ui.messages[0].toLower().replace(text::upgrade.toLower(), text::upgrade));
}

TEST_F(ErpErrorTest, MissingGeneratorWithTheUpgradeCheckOffOnlyReachesTheImport) {
    arguments = QStringList{QStringLiteral("u")};
    startOnErp();
    bool raised = false;
    EXPECT_EQ(
        run(QStringLiteral("update \"dikaivmata\" set \"Aa\" = gen_id(\"gen_nosuch_id\", 1) where 1 = 0"), &raised),
        std::nullopt);
    EXPECT_TRUE(raised);
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(dbs->LogDisk.LogLines().size(), 1);
}

TEST_F(ErpErrorTest, RepeatedKeyShowsTheUniqueDialogAndTheErrorGoesOn) {
    startOnErp();
    bool raised = false;
    EXPECT_EQ(run(QStringLiteral("insert into \"dikaivmata\" (\"Aa\", \"Titlos\") values (1, 'again')"), &raised),
              std::nullopt);
    EXPECT_TRUE(raised);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].startsWith(text::unique)) << ui.messages[0].toStdString();
}

TEST_F(ErpErrorTest, LostConnectionIsRecoveredWithoutDialogOrLogLine) {
    startOnErp();
    cutOtherAttachments();
    EXPECT_EQ(dbs->EDatabase.queryValue(QStringLiteral("select count(*) from \"dikaivmata\"")).toInt(), 1);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(dbs->LogDisk.LogLines().isEmpty());
}

TEST_F(ErpErrorTest, LossThatCannotBeRecoveredAfterTheStartFailsTheStatementAndTheProgramGoesOn) {
    startOnErp();
    cutOtherAttachments();
    // The database is out of reach for now: the reconnection fails.
    const QString path = dbs->EDatabase.params().database;
    dbs->EDatabase.params().database = cur() + QStringLiteral("dbs/gone.fdb");
    bool raised = false;
    EXPECT_EQ(run(QStringLiteral("update \"dikaivmata\" set \"Titlos\" = 'x' where 1 = 0"), &raised), std::nullopt);
    EXPECT_TRUE(raised);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(dbs->LogDisk.LogLines().size(), 1);
    EXPECT_FALSE(dbs->EDatabase.isConnected());

    // Back again: the next run opens the connection as before.
    dbs->EDatabase.params().database = path;
    dbs->EDatabase.open();
    EXPECT_EQ(dbs->EDatabase.queryValue(QStringLiteral("select count(*) from \"dikaivmata\"")).toInt(), 1);
}

TEST_F(ErpErrorTest, DatabaseThatCannotBeOpenedAtStartWithForceTwoEndsQuietly) {
    plainWorkstation();
    setKey(workstationIni(), QStringLiteral("DB"), QStringLiteral("force"), QStringLiteral("2"));
    setKey(workstationIni(), QStringLiteral("DB"), QStringLiteral("path"), cur() + QStringLiteral("dbs/none.fdb"));
    setKey(workstationIni(), QStringLiteral("General"), QStringLiteral("Logs"), QStringLiteral("1"));
    EXPECT_EQ(start(), ExitCode::databaseLost);
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(keyOf(workstationIni(), "DB", "force"), QStringLiteral("1"));
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("|3171"))) << lines[0].toStdString();
    // The password never reaches the log.
    EXPECT_FALSE(lines[0].contains(QStringLiteral("plumtreez")));
}

}  // namespace
}  // namespace velka::test
