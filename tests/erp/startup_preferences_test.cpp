// Start-up steps 20 to 30: preferences through the settings store, the weekly index
// statistics, users and rights, language files, the sign-in check and the colour scheme.
#include "tests/erp/startup_fixture.h"

#include "erp/index_statistics.h"
#include "erp/preferences.h"
#include "tests/support/erp_datasets_test_access.h"
#include "util/errors.h"
#include "util/scramble_text.h"

namespace velka::test {
namespace {

// Runs the session's start-up against a scratch program folder and a fresh ERP database, then
// checks the ini files, settings, rows and log lines it leaves behind. Each test first plants its
// ini keys, rows or files, since start() reads them, and inspects the results through keyOf, the
// session or logLines afterwards. The suites derived from this fixture share that set-up; the
// parameterised ones for bad numbers and sign-in are default-constructed and so run on the full
// ERP alone. A few plain tests of fatStamp, strToInt and strToBool pin the conversions that the
// stored stamps, colours and switches depend on.
class PreferencesTest : public StartupTest {
protected:
    using StartupTest::StartupTest;
    void SetUp() override {
        // The base goes first because it creates the "dbs" folder that installErp copies into.
        // plainWorkstation then switches the logs off, so a test that reads log lines must set
        // Logs to 1 itself.
        StartupTest::SetUp();
        installErp();
        plainWorkstation();
    }
    // Works on the database file directly, through a connection of its own, not the session's. The
    // connection speaks UTF8 whatever the flavour's character set, so Greek parameters can be
    // passed as they are.
    void sql(const QString& statement, const db::Params& params = {}) {
        db::ConnectionParams p = embeddedParams(dataFolder() + QStringLiteral("dbs/main.fdb"));
        p.charset = QStringLiteral("UTF8");
        db::Connection c(p);
        c.open();
        c.execute(statement, params);
    }
    // Searches all log files in the pinned folder, so an entry written by an earlier session of
    // the same test is still found. A check that something was not logged again needs an ending
    // that tells the two apart, such as the date.
    bool logHas(const QString& ending) const {
        for (const QString& line : logLines())
            if (line.endsWith(ending)) return true;
        return false;
    }
};

// The tests of this suite run on each ERP flavour.
using Preferences = OnEveryErp<PreferencesTest>;
INSTANTIATE_TEST_SUITE_P(Erp, Preferences, everyErp(), erpFlavourName);

TEST(FatStamp, PacksDateAndTimeIntoThirtyTwoBits) {
    // Years count from 1980, so 2024 is stored as 44, and seconds are halved to fit five bits, so
    // 9 becomes 4.
    EXPECT_EQ(erp::fatStamp(QDateTime(QDate(2024, 1, 15), QTime(13, 5, 9))),
              (44u << 25) | (1u << 21) | (15u << 16) | (13u << 11) | (5u << 5) | 4u);
    // The earliest date has year 0, yet month and day still start at 1, so the stamp is not zero.
    EXPECT_EQ(erp::fatStamp(QDateTime(QDate(1980, 1, 1), QTime(0, 0))), (1u << 21) | (1u << 16));
    // Past 2043 the stamp still grows.
    EXPECT_GT(erp::fatStamp(QDateTime(QDate(2050, 1, 1), QTime(0, 0))),
              erp::fatStamp(QDateTime(QDate(2043, 12, 31), QTime(23, 59, 58))));
}

struct NumberCase {
    const char* text;
    std::optional<std::int32_t> value;  // nullopt: a conversion error
};

class StrToIntTest : public ::testing::TestWithParam<NumberCase> {};

// Bad text must throw rather than give a fallback number; the start-up depends on this to stop at
// a damaged key.
TEST_P(StrToIntTest, WholeNumbersWithDollarHexadecimal) {
    const NumberCase& c = GetParam();
    if (c.value) {
        EXPECT_EQ(erp::strToInt(QString::fromLatin1(c.text)), *c.value);
    } else {
        EXPECT_THROW(erp::strToInt(QString::fromLatin1(c.text)), ConvertError);
    }
}

// Hexadecimal may fill all 32 bits and wraps into the sign, so $FFFFFFFF is -1, while decimal
// 2147483648, one past the largest signed value, is an error. A lone "$" and an empty text have no
// digits and fail too.
INSTANTIATE_TEST_SUITE_P(Texts, StrToIntTest,
                         ::testing::Values(NumberCase{"3050", 3050}, NumberCase{"-1", -1}, NumberCase{"$FF", 255},
                                           NumberCase{"$00DFF2D0", 0x00DFF2D0}, NumberCase{"0x10", 16},
                                           NumberCase{"$FFFFFFFF", -1}, NumberCase{"2147483647", 2147483647},
                                           NumberCase{"2147483648", std::nullopt}, NumberCase{"", std::nullopt},
                                           NumberCase{"1.5", std::nullopt}, NumberCase{"$", std::nullopt},
                                           NumberCase{"--1", std::nullopt}));

// Numbers are judged by being zero or not, so -1 is true. Text that is neither a number nor true
// or false throws instead of counting as false.
TEST(StrToBool, ZeroIsFalseOtherNumbersAndTrueAreTrue) {
    EXPECT_FALSE(erp::strToBool(QStringLiteral("0")));
    EXPECT_TRUE(erp::strToBool(QStringLiteral("-1")));
    EXPECT_TRUE(erp::strToBool(QStringLiteral("1")));
    EXPECT_TRUE(erp::strToBool(QStringLiteral("TRUE")));
    EXPECT_FALSE(erp::strToBool(QStringLiteral("false")));
    EXPECT_THROW(erp::strToBool(QStringLiteral("yes")), ConvertError);
}

TEST_P(Preferences, DefaultsAreWrittenAndTheColourSchemeSaved) {
    ASSERT_EQ(start(), std::nullopt);
    const QString W = workstationIni();
    const QString P = personalIni();
    EXPECT_EQ(keyOf(W, "General", "currencysymbol"), QString(QChar(0x20AC)));
    EXPECT_EQ(keyOf(W, "General", "currencyseparator"), QStringLiteral(","));
    EXPECT_EQ(keyOf(W, "General", "Dekadika_p"), QStringLiteral("0"));
    EXPECT_EQ(keyOf(W, "email", "Encoding"), QStringLiteral("Base64"));
    EXPECT_EQ(keyOf(W, "sms", "digits"), QStringLiteral("10"));
    EXPECT_EQ(keyOf(W, "General", "bgcolor"), QStringLiteral("$FFFFFF"));
    EXPECT_EQ(keyOf(W, "General", "Logo"), dataFolder() + QStringLiteral("images/qwt.jpg"));
    EXPECT_EQ(keyOf(P, "pvlhseis", "open_clear_window"), QStringLiteral("1"));
    // An empty QString here means the key exists with an empty value; a key that was not written
    // would give nullopt and fail.
    EXPECT_EQ(keyOf(P, "General", "theme"), QString());
    EXPECT_EQ(keyOf(P, "General", "Backgroundimage"), dataFolder() + QStringLiteral("images/default.jpg"));
    EXPECT_EQ(keyOf(P, "general_colors", "color_y"), QStringLiteral("$0035FFFF"));
    // Colours the start-up saves come back as decimal text, here 11468797 for 0x00AEFFFD, whereas
    // color_y above keeps its default in dollar hexadecimal. strToInt reads both forms.
    EXPECT_EQ(keyOf(P, "general_colors", "kbd_color_0"), QString::number(0x00AEFFFD));
    EXPECT_EQ(keyOf(P, "general_colors", "kbd_color_3"), QString::number(0x00DFF2D0));
    EXPECT_EQ(keyOf(P, "general_colors", "color_0"), QString::number(0x00DFF2D0));
    EXPECT_EQ(keyOf(prvFile(), "Login", "username"), std::nullopt);  // no ERP users: no sign-in

    EXPECT_EQ(session->sessionSettings().vatPrefix, QStringLiteral("EL"));
    EXPECT_EQ(session->sessionSettings().decimalPlacesM, 2);
    // The mask has one zero per decimal place: two places give "00", and none gives an empty text.
    EXPECT_EQ(session->sessionSettings().decimalZerosM, QStringLiteral("00"));
    EXPECT_EQ(session->sessionSettings().decimalZerosF, QString());
    EXPECT_EQ(session->sessionSettings().preferences.autoFill, true);
    EXPECT_EQ(session->sessionSettings().preferences.colors[8], 0x0035FFFF);
    // The fixture's word list ends with a line break, which must not add an empty third entry.
    EXPECT_EQ(session->sessionSettings().searchWordGroups, (QStringList{"ΠΕΛΑΤΗΣ", "ΕΙΔΟΣ"}));
    // -1 stands for no ERP user. With an empty users table that is not a refusal, so the session
    // stays open.
    EXPECT_EQ(session->sessionSettings().erpUserNumber, -1);
    EXPECT_FALSE(session->closePending());
    EXPECT_TRUE(session->usersAndRightsOpen());
    EXPECT_EQ(erp::ErpDatasetsTestAccess::documentTypesOf(session->datasets()).indexFieldNames(),
              QStringLiteral("Tameio"));
}

struct BadNumberCase {
    const char* name;
    const char* section;
    const char* key;
    bool personal;
};

class BadNumberTest : public PreferencesTest, public ::testing::WithParamInterface<BadNumberCase> {};

// The planted text "two" is no number, so the ConvertError leaves start() itself instead of
// becoming an exit code, and its message quotes the offending text.
TEST_P(BadNumberTest, EndsTheStartUpWithAConversionError) {
    const BadNumberCase& c = GetParam();
    setKey(c.personal ? personalIni() : workstationIni(), QString::fromLatin1(c.section), QString::fromLatin1(c.key),
           QStringLiteral("two"));
    // The session is built by hand because start() is called on it directly, not through the
    // fixture's helper that creates one on demand.
    makeSession();
    try {
        session->start();
        FAIL() << "the start-up went on";
    } catch (const ConvertError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("'two'"))) << e.message().toStdString();
    }
    EXPECT_TRUE(
        erp::ErpDatasetsTestAccess::connectionOf(session->datasets()).isConnected());  // what was set up so far stays
}

INSTANTIATE_TEST_SUITE_P(Keys, BadNumberTest,
                         ::testing::Values(BadNumberCase{"DecimalPlaces", "General", "Dekadika_s", false},
                                           BadNumberCase{"StatisticsStamp", "General", "stats_lastday", true},
                                           BadNumberCase{"Colour", "general_colors", "color_5", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Three places in the workstation file must give both the number 3 and the mask "000".
TEST_P(Preferences, DecimalPlacesGiveTheirMasks) {
    setKey(workstationIni(), QStringLiteral("General"), QStringLiteral("Dekadika_p"), QStringLiteral("3"));
    ASSERT_EQ(start(), std::nullopt);
    EXPECT_EQ(session->sessionSettings().decimalPlacesP, 3);
    EXPECT_EQ(session->sessionSettings().decimalZerosP, QStringLiteral("000"));
}

TEST_P(Preferences, DatabaseBackEndReadsRowsAndWritesTheColoursAtShutdown) {
    // This key stays in the workstation file even here, as it decides whether the other settings
    // come from files or from the "settings" table.
    setKey(workstationIni(), QStringLiteral("General"), QStringLiteral("fileini"), QStringLiteral("0"));
    // An empty stored separator must leave the current one alone, while the non-empty currency
    // symbol in the next row must be taken over.
    sql(
        QStringLiteral("insert into \"settings\" (\"pc\", \"root\", \"key\", \"initext\") values "
                       "('settings.ini', 'general', 'currencyseparator', '')"));
    sql(
        QStringLiteral("insert into \"settings\" (\"pc\", \"root\", \"key\", \"initext\") values "
                       "('settings.ini', 'general', 'currencysymbol', 'EUR')"));
    // Set after SetUp, which installs the Greek format, and different from the default comma, so
    // an unwanted overwrite would show. TearDown restores the Greek format.
    formatSettings().decimalSeparator = QLatin1Char('.');
    ASSERT_EQ(start(), std::nullopt);
    EXPECT_FALSE(session->sessionSettings().settingsInFiles);
    EXPECT_EQ(formatSettings().decimalSeparator, QLatin1Char('.'));  // stored empty: unchanged
    EXPECT_EQ(formatSettings().currencySymbol, QStringLiteral("EUR"));
    // Restores wrote nothing into the workstation file.
    EXPECT_EQ(keyOf(workstationIni(), "General", "vat_prefix"), std::nullopt);
    // The colour rows are counted after the shutdown, which the test expects to have written them.
    session->shutDown();

    db::ConnectionParams p = embeddedParams(dataFolder() + QStringLiteral("dbs/main.fdb"));
    db::Connection c(p);
    c.open();
    EXPECT_EQ(c.queryValue(QStringLiteral("select count(*) from \"settings\" where \"pc\" = 'tester.settings.ini' "
                                          "and \"root\" = 'general_colors' and \"user\" is null"))
                  .toInt(),
              5);
    // Seven is the two rows inserted above plus the five colours, so restoring defaults added no
    // rows of its own.
    EXPECT_EQ(c.queryValue(QStringLiteral("select count(*) from \"settings\"")).toInt(), 7);
}

TEST_P(Preferences, IndexStatisticsWaitForALaterDayAndThenAWeek) {
    setKey(workstationIni(), QStringLiteral("General"), QStringLiteral("Logs"), QStringLiteral("1"));
    const QString refreshed = QStringLiteral("|Recalculate indices statistics|");
    ASSERT_EQ(start(), std::nullopt);
    // The first start only records the day, at midnight and without the time, and refreshes
    // nothing.
    EXPECT_EQ(keyOf(personalIni(), "General", "stats_lastday"),
              QString::number(erp::fatStamp(QDateTime(QDate(2024, 1, 15), QTime(0, 0)))));
    session->shutDown();
    // The helper reuses an existing session, so it must be dropped for the next start() to be a
    // real new start-up. The new one reads the moved clock.
    session.reset();
    EXPECT_FALSE(logHas(QStringLiteral("|1784")));

    // 13:05 becomes 16:05 on the same date. That is later than the stored midnight, but not a
    // later day, so there is still no refresh.
    clock = clock.addSecs(3 * 3600);  // later the same day
    ASSERT_EQ(start(), std::nullopt);
    session->shutDown();
    session.reset();
    EXPECT_FALSE(logHas(QStringLiteral("|1784")));

    clock = QDateTime(QDate(2024, 1, 16), QTime(8, 0));
    ASSERT_EQ(start(), std::nullopt);
    session->shutDown();
    session.reset();
    EXPECT_TRUE(logHas(refreshed + QStringLiteral("1/16|1784")));
    // After a refresh the stamp holds the next due day, not the current one: 16 January plus seven
    // days is 23 January.
    EXPECT_EQ(keyOf(personalIni(), "General", "stats_lastday"),
              QString::number(erp::fatStamp(QDateTime(QDate(2024, 1, 23), QTime(0, 0)))));

    // One day before the stored 23 January, so nothing is due. The entry of the 16th is still in
    // the log folder, which is why the check below names 1/22.
    clock = QDateTime(QDate(2024, 1, 22), QTime(8, 0));
    ASSERT_EQ(start(), std::nullopt);
    session->shutDown();
    session.reset();
    EXPECT_FALSE(logHas(refreshed + QStringLiteral("1/22|1784")));
}

TEST_P(Preferences, ThemeStyleSheetIsKeptAndItsColoursStay) {
    QDir(dataFolder()).mkpath(QStringLiteral("images"));
    writeFileBytes(dataFolder() + QStringLiteral("images/dark.qss"), "QWidget { background: black; }");
    // The theme's name selects the style sheet: "dark" leads to images/dark.qss, written above.
    setKey(personalIni(), QStringLiteral("General"), QStringLiteral("theme"), QStringLiteral("dark"));
    setKey(personalIni(), QStringLiteral("general_colors"), QStringLiteral("kbd_color_1"), QStringLiteral("$00112233"));
    ASSERT_EQ(start(), std::nullopt);
    EXPECT_TRUE(session->sessionSettings().styleActive);
    EXPECT_EQ(session->sessionSettings().styleSheet, QStringLiteral("QWidget { background: black; }"));
    // The user's own colour survives the theme and is only rewritten as decimal: $00112233 becomes
    // 1122867.
    EXPECT_EQ(keyOf(personalIni(), "general_colors", "kbd_color_1"), QString::number(0x00112233));
    EXPECT_EQ(keyOf(workstationIni(), "General", "bgcolor"), std::nullopt);  // the theme colours the screens
}

TEST_P(Preferences, LanguageFilesFillTheAnswerTextsAndTheReportTexts) {
    // The first row carries an additional attribute, Extra, which must not keep it from loading;
    // both rows are expected below.
    writeFileBytes(dataFolder() + QStringLiteral("language/lookupvalues_el.xml"),
                   "<xml xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>\n"
                   "<rs:data>\n"
                   "<z:row Aa='0' Apanthsh_m='Όχι' Extra='x'/>\n"
                   "<z:row Aa='1' Apanthsh_m='Ναι'/>\n"
                   "</rs:data></xml>\n");
    writeFileBytes(dataFolder() + QStringLiteral("language/print_el.frc"), "Page=Σελίδα\n");
    ASSERT_EQ(start(), std::nullopt);
    db::Dataset& naioxi = erp::ErpDatasetsTestAccess::answerTextsOf(session->datasets());
    ASSERT_EQ(naioxi.recordCount(), 2);
    ASSERT_TRUE(naioxi.locate(QStringLiteral("Aa"), 1));
    EXPECT_EQ(naioxi.fieldByName(QStringLiteral("Apanthsh_m")).asString(), QStringLiteral("Ναι"));
    // The report texts are kept whole, including the final line break.
    EXPECT_EQ(session->sessionSettings().reportResources, QStringLiteral("Page=Σελίδα\n"));
}

// Pins the order of steps: users and rights are already open when the word list is read, and the
// colours are saved only afterwards, so color_0 is still missing. Moving a step would break one of
// the two checks.
TEST_P(Preferences, MissingWordListEndsTheStartUpAfterTheUsersOpened) {
    QFile::remove(dataFolder() + QStringLiteral("language/search.txt"));
    makeSession();
    EXPECT_THROW(session->start(), FileOpenError);
    EXPECT_TRUE(session->usersAndRightsOpen());
    EXPECT_EQ(keyOf(personalIni(), "general_colors", "color_0"), std::nullopt);
}

// --- Sign-in -------------------------------------------------------------------------------

struct SignInCase {
    const char* name;
    const char* rememberedUser;
    const char* rememberedPassword;
    bool closes;
    int erpUserNumber;
};

class SignInTest : public PreferencesTest, public ::testing::WithParamInterface<SignInCase> {};

// A refused sign-in is not an error: start() still returns normally without a message, and
// closePending() carries the result.
TEST_P(SignInTest, RememberedUserMustMatchNameAndPassword) {
    const SignInCase& c = GetParam();
    sql(QStringLiteral(
            "insert into \"xrhstes\" (\"Aa\", \"Onoma\", \"Kvdikos\", \"Dikaivmata\", \"Pelaths\", \"Email\") "
            "values (?, ?, ?, ?, ?, ?)"),
        {5, QStringLiteral("maria"), QStringLiteral("μυστικό"), 1, 12, QStringLiteral("maria@example.com")});
    sql(QStringLiteral("insert into \"xrhstes\" (\"Aa\", \"Onoma\", \"Kvdikos\", \"Dikaivmata\") values (?, ?, ?, ?)"),
        {6, QStringLiteral("administra"), QStringLiteral("pw"), 1});
    // The remembered name and password are stored scrambled with the user name as key, so the test
    // must encode them with the same key the session runs under.
    const QString key = QString::fromLatin1(kUser);
    setKey(prvFile(), QStringLiteral("Login"), QStringLiteral("username"),
           scrambleText(QString::fromUtf8(c.rememberedUser), key, Scramble::encode));
    setKey(prvFile(), QStringLiteral("Login"), QStringLiteral("password"),
           scrambleText(QString::fromUtf8(c.rememberedPassword), key, Scramble::encode));
    setKey(workstationIni(), QStringLiteral("General"), QStringLiteral("Logs"), QStringLiteral("1"));

    ASSERT_EQ(start(), std::nullopt);
    EXPECT_EQ(session->closePending(), c.closes);
    EXPECT_EQ(session->sessionSettings().erpUserNumber, c.erpUserNumber);
    EXPECT_EQ(session->sessionSettings().rememberedUser, QString::fromUtf8(c.rememberedUser));
    // This also covers the wrong password: the user's row is loaded although the session is to
    // close, and userPassword is the stored password, not the remembered guess.
    if (c.erpUserNumber == 5) {
        EXPECT_EQ(session->sessionSettings().userCustomerId, 12);
        EXPECT_EQ(session->sessionSettings().userEmail, QStringLiteral("maria@example.com"));
        EXPECT_EQ(session->sessionSettings().userPassword, QStringLiteral("μυστικό"));
        EXPECT_EQ(session->signedInRights(), 1);
    }
    const QStringList lines = logLines();
    ASSERT_FALSE(lines.isEmpty());
    // The entry is logged for refused sign-ins as well as for accepted ones.
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("||Είσοδος|2307"))) << lines.last().toStdString();
    EXPECT_TRUE(ui.messages.isEmpty());
}

// The last name has thirteen characters and the table holds its first ten. Row 6 is found, yet the
// session closes even though the password is right, because the whole name does not match.
INSTANTIATE_TEST_SUITE_P(Cases, SignInTest,
                         ::testing::Values(SignInCase{"Matches", "maria", "μυστικό", false, 5},
                                           SignInCase{"WrongPassword", "maria", "guess", true, 5},
                                           SignInCase{"UnknownUser", "nobody", "", true, -1},
                                           SignInCase{"NameLongerThanTen", "administrator", "pw", true, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(Preferences, EmptyUsersTableSignsNobodyInAndLogsTheEntry) {
    setKey(workstationIni(), QStringLiteral("General"), QStringLiteral("Logs"), QStringLiteral("1"));
    ASSERT_EQ(start(), std::nullopt);
    EXPECT_EQ(session->sessionSettings().erpUserNumber, -1);
    EXPECT_FALSE(session->closePending());
    ASSERT_FALSE(logLines().isEmpty());
    // One more bar than the sign-in cases require, so the field before it must be empty as well
    // when nobody signs in.
    EXPECT_TRUE(logLines().last().endsWith(QStringLiteral("|||Είσοδος|2307"))) << logLines().last().toStdString();
}

}  // namespace
}  // namespace velka::test
