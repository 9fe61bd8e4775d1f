// Datasets without a connection (in-memory tables such as the answer texts) and the display
// text of fields. No database is involved.
#include "db/dataset.h"
#include "util/errors.h"
#include "util/format_settings.h"

#include <gtest/gtest.h>

namespace velka::test {
namespace {

using db::Dataset;
using db::DataType;

// Exercises datasets built on a null connection, whose rows live only in the object, and the text
// a field shows under its display format. DatasetMemoryTest declares the two fields of naioxi but
// leaves it closed, because an open dataset refuses new fields; the tests add what they need and
// then open it. FieldDisplayTest pushes table-driven values through a dataset with one field.
// formatSettings() is shared state, so both fixtures assign the Greek settings before they rely on
// them.
class DatasetMemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        formatSettings() = FormatSettings::greek();
        naioxi.addField(QStringLiteral("Aa"), DataType::integer);
        naioxi.addField(QStringLiteral("Apanthsh_m"), DataType::text, 100);
    }
    // The dataset must be open before this is called, and the row is posted on return, so callers
    // can go straight on to edit() or a count.
    void addAnswer(int aa, const QString& text) {
        naioxi.append();
        naioxi.fieldByName(QStringLiteral("Aa")).setValue(aa);
        naioxi.fieldByName(QStringLiteral("Apanthsh_m")).setValue(text);
        naioxi.post();
    }
    Dataset naioxi{nullptr, QStringLiteral("naioxi")};
};

// There is no statement to run again here, so a close that dropped the rows would lose them for
// good.
TEST_F(DatasetMemoryTest, PostedRowsStayInMemoryAlsoAcrossCloseAndOpen) {
    naioxi.open();
    addAnswer(0, QStringLiteral("Όχι"));
    addAnswer(1, QStringLiteral("Ναι"));
    EXPECT_EQ(naioxi.recordCount(), 2);
    naioxi.close();
    naioxi.open();
    EXPECT_EQ(naioxi.recordCount(), 2);
    // "aa" finds the field "Aa". The search also makes row 1 current, and the edit and the delete
    // below both act on that row.
    EXPECT_TRUE(naioxi.locate(QStringLiteral("aa"), 1));
    EXPECT_EQ(naioxi.fieldByName(QStringLiteral("Apanthsh_m")).asString(), QStringLiteral("Ναι"));
    naioxi.edit();
    naioxi.fieldByName(QStringLiteral("Apanthsh_m")).setValue(QStringLiteral("ΝΑΙ"));
    naioxi.post();
    naioxi.deleteRecord();
    EXPECT_EQ(naioxi.recordCount(), 1);
}

TEST_F(DatasetMemoryTest, ALookupReadsTheRowsAnInMemorySourceHolds) {
    Dataset items(nullptr, QStringLiteral("apouhkh"));
    items.addField(QStringLiteral("internet"), DataType::smallint);
    db::Field& answer = items.addLookupField(QStringLiteral("internet_"), DataType::text, QStringLiteral("internet"),
                                             naioxi, QStringLiteral("Aa"), QStringLiteral("Apanthsh_m"));
    items.open();  // opens naioxi first
    ASSERT_TRUE(naioxi.isActive());
    // This row arrives after items was opened, so the lookup has to read the rows the source holds
    // now, not a copy from the time of opening.
    addAnswer(1, QStringLiteral("Ναι"));
    items.append();
    items.fieldByName(QStringLiteral("internet")).setValue(1);
    EXPECT_EQ(answer.asString(), QStringLiteral("Ναι"));
    // naioxi holds only key 1, so key 0 has no match. The lookup empties at once, before the post.
    items.fieldByName(QStringLiteral("internet")).setValue(0);
    EXPECT_TRUE(answer.isNull());
    items.post();
    EXPECT_TRUE(answer.isNull());
}

TEST_F(DatasetMemoryTest, ErrorsOfADatasetWithoutConnectionAreRaisedDirectly) {
    // Still closed at this point, since SetUp does not open it.
    EXPECT_THROW(naioxi.first(), db::DatabaseError);
    naioxi.open();
    EXPECT_THROW(naioxi.fieldByName(QStringLiteral("missing")), db::DatabaseError);
    EXPECT_THROW(naioxi.addField(QStringLiteral("late"), DataType::integer), db::DatabaseError);
}

TEST_F(DatasetMemoryTest, CachedUpdatesOfAnInMemoryDatasetOnlyClearThePendingMarks) {
    naioxi.setCachedUpdates(true);
    naioxi.open();
    addAnswer(1, QStringLiteral("Ναι"));
    EXPECT_TRUE(naioxi.updatesPending());
    // With no table to write to, applying just accepts the rows held so far.
    naioxi.applyUpdates();
    EXPECT_FALSE(naioxi.updatesPending());
    addAnswer(2, QStringLiteral("Ίσως"));
    // Drops only what was posted since applyUpdates(): row 2 goes and row 1 stays, which leaves
    // one.
    naioxi.cancelUpdates();
    EXPECT_EQ(naioxi.recordCount(), 1);
}

TEST_F(DatasetMemoryTest, UnwrittenCalculatedFieldsCanBeSetWhileEditing) {
    // The totals routine fills display values of the row being edited.
    db::Field& pos1 = naioxi.addCalculatedField(QStringLiteral("pos1"), DataType::floating);
    naioxi.open();
    addAnswer(1, QStringLiteral("Ναι"));
    naioxi.edit();
    pos1.setValue(4.5);
    EXPECT_DOUBLE_EQ(pos1.asFloat(), 4.5);
    naioxi.post();
    EXPECT_TRUE(pos1.isNull()) << "recomputed when the row becomes current again";
}

// ---- display text -----------------------------------------------------------------------------

struct DisplayCase {
    // Doubles as the test name once blanks become underscores, so it must be unique and hold only
    // letters, digits and blanks.
    const char* description;
    DataType type;
    const char* format;
    QVariant value;
    const char* expected;
};

class FieldDisplayTest : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(FieldDisplayTest, TextFollowsTheDisplayFormat) {
    formatSettings() = FormatSettings::greek();
    const DisplayCase& c = GetParam();
    Dataset ds(nullptr, QStringLiteral("ds"));
    // The 0 and the {} only fill the parameters that come before the format.
    db::Field& field = ds.addField(QStringLiteral("f"), c.type, 0, {}, QString::fromUtf8(c.format));
    ds.open();
    ds.append();
    field.setValue(c.value);
    EXPECT_EQ(field.text(), QString::fromUtf8(c.expected));
}

// Doubles such as 2.675 and -1.005 are stored slightly nearer zero than written, so "2,68" and
// "-1,01" need rounding on the decimal value. In formats the dot and comma are placeholders,
// replaced by the Greek separators. MM is the month after DD but the minutes after HH, so 14:05:09
// gives "14:05".
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldDisplayTest,
    ::testing::Values(DisplayCase{"two decimals", DataType::floating, "0.00", 24.0, "24,00"},
                      DisplayCase{"two decimals rounded half up", DataType::floating, "0.00", 2.675, "2,68"},
                      DisplayCase{"negative two decimals", DataType::floating, "0.00", -1.005, "-1,01"},
                      DisplayCase{"optional decimals", DataType::floating, "0.##", 12.4, "12,4"},
                      DisplayCase{"optional decimals whole", DataType::floating, "0.##", 13.0, "13"},
                      DisplayCase{"optional decimals small", DataType::floating, "0.##", 0.004, "0"},
                      DisplayCase{"thousands", DataType::floating, "#,##0.00", 1234567.891, "1.234.567,89"},
                      DisplayCase{"integer with decimals", DataType::integer, "0.00", 7, "7,00"},
                      DisplayCase{"literal suffix", DataType::floating, "0.0 \"%\"", 24.0, "24,0 %"},
                      DisplayCase{"no format", DataType::floating, "", 0.1 + 0.2, "0,3"},
                      DisplayCase{"empty value", DataType::floating, "0.00", QVariant(), ""},
                      DisplayCase{"date", DataType::date, "dd/mm/yyyy", QDate(2025, 3, 7), "07/03/2025"},
                      DisplayCase{"date and time", DataType::dateTime, "DD/MM/YY HH:MM",
                                  QDateTime(QDate(2025, 3, 7), QTime(14, 5, 9)), "07/03/25 14:05"}),
    [](const auto& info) {
        std::string name = info.param.description;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

TEST(FieldDisplay, TheDisplayEventReplacesTheFormat) {
    Dataset ds(nullptr, QStringLiteral("ds"));
    db::Field& field = ds.addField(QStringLiteral("f"), DataType::memo);
    // The handler reads the whole value through asString(); calling text() here would lead back to
    // the handler.
    field.onGetText = [](const db::Field& f) { return f.asString().left(3); };
    ds.open();
    ds.append();
    field.setValue(QStringLiteral("abcdef"));
    EXPECT_EQ(field.text(), QStringLiteral("abc"));
}

}  // namespace
}  // namespace velka::test
