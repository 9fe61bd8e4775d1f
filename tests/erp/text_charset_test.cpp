// Greek texts on ERP databases of each character set: they arrive unchanged when the connection
// speaks the database's set; a character that a set cannot hold is refused before anything is
// stored, with an error that names the table, the field, the row and, when a setting chose the
// set, which setting to change.
#include "tests/erp/erp_datasets_fixture.h"
#include "tests/support/erp_flavour.h"

namespace velka::test {
namespace {

struct CharsetCase {
    const char* name;
    ErpFlavour erp;
    const char* connectionCharset;  // [DB] "charset"
    const char* floor;              // the text posted into "Tu" of a new customer
    const char* refusedCharacter;   // nullptr: the text is stored as it is
    const char* faultCharset;       // the set the error names
    const char* advice;             // a part of the advice, nullptr: none expected
};

const ErpFlavour kFull{"FullUtf8", ErpSchema::full, "UTF8"};
const ErpFlavour kWin1253{"MinimalWin1253", ErpSchema::minimal, "WIN1253"};
const ErpFlavour kIso8859_7{"MinimalIso8859_7", ErpSchema::minimal, "ISO8859_7"};

// Accents, diaeresis, final sigma and Greek punctuation.
constexpr const char* kGreek = "2ος όροφος, «Ϊ ΐ ΰ» · Ώρα; Ά Έ Ή Ί Ό Ύ ς";

// The data module's datasets on a fresh ERP database of `erp`, connected with [DB] "charset"
// `charset` as the start-up connects them.
class CharsetFixture : public ::testing::Test {
protected:
    void connect(const ErpFlavour& flavour, const char* charset) {
        formatSettings() = FormatSettings::greek();
        copyFreshErpDatabase(flavour, path);
        db::ConnectionParams& params = erp.erpDatabase.params();
        params = embeddedParams(path);
        params.charset = QString::fromLatin1(charset);
        params.useUnicode = params.charset == QLatin1String("UTF8");
        params.charsetSetting = QStringLiteral("[DB] \"charset\" in /erp/settings.ini");
        erp.erpDatabase.open();
        erp.setClock([] { return QDateTime(QDate(2025, 3, 7), QTime(14, 5, 9)); });
    }

    QTemporaryDir dir{QStringLiteral("/tmp/velka-charset-XXXXXX")};
    QString path = dir.path() + QStringLiteral("/erp.fdb");
    MemorySettings settings;
    erp::ErpDatasetsTestAccess erp{settings};
};

class TextCharsetTest : public CharsetFixture, public ::testing::WithParamInterface<CharsetCase> {};

TEST_P(TextCharsetTest, TextIsStoredUnchangedOrRefusedNamingTableFieldAndRow) {
    const CharsetCase& c = GetParam();
    connect(c.erp, c.connectionCharset);
    const QString floor = QString::fromUtf8(c.floor);
    erp.pelates.open();
    erp.pelates.append();
    const int aa = erp.pelates.fieldByName(QStringLiteral("Aa")).asInteger();
    erp.pelates.fieldByName(QStringLiteral("Kvdikos")).setValue(QStringLiteral("RC1"));
    erp.pelates.fieldByName(QStringLiteral("Tu")).setValue(floor);

    if (!c.refusedCharacter) {
        erp.pelates.post();
        // Read back on a connection of its own, in UTF8, so nothing of this one's set helps.
        db::ConnectionParams utf8 = embeddedParams(path);
        db::Connection reader(utf8);
        reader.open();
        EXPECT_EQ(reader.queryValue(QStringLiteral("select \"Tu\" from \"pelates\" where \"Aa\" = ?"), {aa}).toString(),
                  floor);
        return;
    }

    try {
        erp.pelates.post();
        FAIL() << "the text was stored";
    } catch (const db::DatabaseError& e) {
        ASSERT_TRUE(e.textFault()) << e.message().toStdString();
        const db::TextFault& fault = *e.textFault();
        EXPECT_EQ(fault.table, QStringLiteral("pelates"));
        EXPECT_EQ(fault.field, QStringLiteral("Tu"));
        EXPECT_EQ(fault.row, QStringLiteral("\"Aa\" = %1").arg(aa));
        EXPECT_EQ(fault.charset, QString::fromLatin1(c.faultCharset));
        EXPECT_EQ(fault.character, QString::fromUtf8(c.refusedCharacter));
        const QString message = e.message();
        for (const QString& part : {QStringLiteral("\"Tu\""), QStringLiteral("\"pelates\""), fault.row})
            EXPECT_TRUE(message.contains(part)) << message.toStdString();
        if (c.advice) {
            EXPECT_TRUE(message.contains(QString::fromUtf8(c.advice))) << message.toStdString();
        }
        // The error handling classifies by these words; a refused text must not end the program.
        for (const char* phrase : {"not found", "unknown", "unable to", "unavailable", "unsupported", "failed"})
            EXPECT_FALSE(message.toLower().contains(QLatin1String(phrase))) << message.toStdString();
    }
    erp.pelates.cancel();
    EXPECT_EQ(erp.erpDatabase.queryValue(QStringLiteral("select count(*) from \"pelates\"")).toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextCharsetTest,
    ::testing::Values(
        CharsetCase{"GreekOnUtf8", kFull, "UTF8", kGreek, nullptr, nullptr, nullptr},
        CharsetCase{"GreekOnWin1253", kWin1253, "WIN1253", kGreek, nullptr, nullptr, nullptr},
        CharsetCase{"GreekOnIso8859_7", kIso8859_7, "ISO8859_7", kGreek, nullptr, nullptr, nullptr},
        CharsetCase{"GreekOnWin1253ThroughUtf8", kWin1253, "UTF8", kGreek, nullptr, nullptr, nullptr},
        // The connection's set lacks the character: refused before sending.
        CharsetCase{"CyrillicOnWin1253", kWin1253, "WIN1253", "όροφος Ж", "Ж", "WIN1253", "cannot hold it either"},
        // The column's set lacks it: the server refuses, the layer finds the field.
        CharsetCase{"CyrillicOnWin1253ThroughUtf8", kWin1253, "UTF8", "όροφος Ж", "Ж", "WIN1253", nullptr},
        CharsetCase{"CyrillicOnIso8859_7ThroughUtf8", kIso8859_7, "UTF8", "Ж", "Ж", "ISO8859_7", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Rows held in memory go to the database together, one statement for several rows; when the
// column's set refuses a text of one of them, the error still names its field and row, and
// none of them is kept.
TEST_F(CharsetFixture, RowsSentTogetherAreStoredOrRefusedNamingTheRowOfTheText) {
    connect(kWin1253, "UTF8");
    erp.pelates.open();
    erp.pelates.setCachedUpdates(true);
    std::vector<int> numbers;
    const auto add = [&](const char* code, const char* floor) {
        erp.pelates.append();
        numbers.push_back(erp.pelates.fieldByName(QStringLiteral("Aa")).asInteger());
        erp.pelates.fieldByName(QStringLiteral("Kvdikos")).setValue(QString::fromUtf8(code));
        erp.pelates.fieldByName(QStringLiteral("Tu")).setValue(QString::fromUtf8(floor));
        erp.pelates.post();
    };
    const auto count = [&] {
        return erp.erpDatabase.queryValue(QStringLiteral("select count(*) from \"pelates\"")).toInt();
    };
    add("RC1", "όροφος 1");
    add("RC2", "όροφος 2");
    CountingMonitor monitor;
    erp.erpDatabase.setMonitor(&monitor);
    erp.pelates.applyUpdates();
    erp.erpDatabase.setMonitor(nullptr);
    // Besides the one read of the table's columns: one statement for both rows.
    const QStringList writes = monitor.statements.filter(QStringLiteral("insert into"));
    ASSERT_EQ(writes.size(), 1) << monitor.statements.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(writes[0].startsWith(QLatin1String("execute block")));
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(erp.erpDatabase.queryValue(QStringLiteral("select \"Tu\" from \"pelates\" where \"Kvdikos\" = 'RC2'"))
                  .toString(),
              QStringLiteral("όροφος 2"));

    add("RC3", "όροφος 3");
    add("RC4", "όροφος Ж");
    add("RC5", "όροφος 5");
    try {
        erp.pelates.applyUpdates();
        FAIL() << "a text the column cannot hold was stored";
    } catch (const db::DatabaseError& e) {
        ASSERT_TRUE(e.textFault()) << e.message().toStdString();
        EXPECT_EQ(e.textFault()->field, QStringLiteral("Tu"));
        EXPECT_EQ(e.textFault()->row, QStringLiteral("\"Aa\" = %1").arg(numbers[3]));
    }
    EXPECT_EQ(count(), 2);
}

// A block declares each text a step wider than its length, not as wide as its column: fifty
// rows of short texts go in one statement, and texts up to the column's width still go in whole.
TEST_F(CharsetFixture, ShortTextsSendManyRowsInOneStatementAndLongTextsGoInWhole) {
    connect(kWin1253, "UTF8");
    erp.pelates.open();
    erp.pelates.setCachedUpdates(true);
    const auto add = [&](const QString& code, const QString& floor) {
        erp.pelates.append();
        erp.pelates.fieldByName(QStringLiteral("Kvdikos")).setValue(code);
        erp.pelates.fieldByName(QStringLiteral("Tu")).setValue(floor);
        erp.pelates.post();
    };
    for (int i = 1; i <= 50; ++i) add(QStringLiteral("RC%1").arg(i), QStringLiteral("όροφος %1").arg(i));
    const QString longest = QString(999, QChar(u'λ')) + QLatin1Char('!');
    for (const QString& floor : {QString(33, QChar(u'ά')), QString(200, QChar(u'β')), longest})
        add(QStringLiteral("RCL%1").arg(floor.size()), floor);
    CountingMonitor monitor;
    erp.erpDatabase.setMonitor(&monitor);
    erp.pelates.applyUpdates();
    erp.erpDatabase.setMonitor(nullptr);
    const QStringList writes = monitor.statements.filter(QStringLiteral("insert into"));
    ASSERT_EQ(writes.size(), 2) << "50 rows, then the 3 long ones";
    EXPECT_TRUE(writes[0].contains(QLatin1String("varchar(32) character set WIN1253")));
    for (const QString& floor : {QString(33, QChar(u'ά')), QString(200, QChar(u'β')), longest})
        EXPECT_EQ(erp.erpDatabase
                      .queryValue(QStringLiteral("select \"Tu\" from \"pelates\" where \"Kvdikos\" = ?"),
                                  {QStringLiteral("RCL%1").arg(floor.size())})
                      .toString(),
                  floor);
    EXPECT_EQ(erp.erpDatabase.queryValue(QStringLiteral("select count(*) from \"pelates\"")).toInt(), 53);
}

// The default [DB] "charset" ISO8859_1 on a Greek ERP database: reading its Greek rows and
// writing Greek texts both fail with an error that says which setting to change, and to what.
class DefaultLatinTest : public CharsetFixture, public ::testing::WithParamInterface<ErpFlavour> {};

TEST_P(DefaultLatinTest, GreekTextsNameTheSettingToChange) {
    connect(GetParam(), "ISO8859_1");
    const QString advice = QStringLiteral(
                               "Set [DB] \"charset\" in /erp/settings.ini to %1, the character set of the "
                               "database.")
                               .arg(QString::fromLatin1(GetParam().charset));
    try {
        erp.pelates.open();  // its lookups read the Greek reference rows
        FAIL() << "Greek rows were read in ISO8859_1";
    } catch (const db::DatabaseError& e) {
        EXPECT_TRUE(e.textFault());
        EXPECT_TRUE(e.message().contains(advice)) << e.message().toStdString();
    }
    try {
        erp.erpDatabase.execute(QStringLiteral("insert into \"doy\" (\"Aa\", \"Titlos\") values (?, ?)"),
                                {90, QStringLiteral("Δ.Ο.Υ. Αθηνών")});
        FAIL() << "a Greek text was sent in ISO8859_1";
    } catch (const db::DatabaseError& e) {
        ASSERT_TRUE(e.textFault());
        EXPECT_EQ(e.textFault()->parameter, 2);
        EXPECT_EQ(e.textFault()->character, QStringLiteral("Δ"));
        EXPECT_TRUE(e.message().contains(advice)) << e.message().toStdString();
    }
    EXPECT_EQ(erp.erpDatabase.queryValue(QStringLiteral("select count(*) from \"doy\"")).toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Erp, DefaultLatinTest, ::testing::Values(kFull, kWin1253), erpFlavourName);

}  // namespace
}  // namespace velka::test
