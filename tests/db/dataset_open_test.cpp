// Opening datasets, the opening rule, lookups and calculated fields, searches, local sort
// order and refresh, on a scratch database.
#include "tests/db/dataset_fixture.h"

#include "util/errors.h"

namespace velka::test {
namespace {

using db::DatabaseError;
using db::Dataset;
using db::DataType;

// Checks what a dataset shows of a scratch database: the rows and columns it takes, how lookups
// and calculated fields follow the current row, and how searches, sorting and refresh move that
// row. Many tests chain sxeseis, doy and sometimes pelates through lookups and open the last one,
// which opens its sources. Sources are declared first, so they outlive the datasets that refer to
// them. Statements run through sql() bypass the datasets, so rows already held do not change until
// a refresh. Each test works on its own copy of the database, where doy starts with rows Aa 1, 2
// and 3.
class DatasetOpenTest : public DatasetDbTest {};

TEST_F(DatasetOpenTest, OpensOnEveryRowWithTheCountKnownAndTheFirstRowCurrent) {
    // Needed although nothing reads it here, because defineDoy makes it the source of the eidos_
    // lookup.
    Dataset sxeseis(connection.get(), QStringLiteral("sxeseis"));
    Dataset doy(connection.get(), QStringLiteral("doy"));
    defineDoy(doy, sxeseis);
    doy.open();
    EXPECT_EQ(doy.recordCount(), 3);
    // Record numbers count from 1, and opening alone reaches the first row without a call to
    // first().
    EXPECT_EQ(doy.recNo(), 1);
    EXPECT_TRUE(doy.bof());
    EXPECT_FALSE(doy.eof());
    EXPECT_EQ(doy.fieldByName(QStringLiteral("Titlos")).asString(), QStringLiteral("Α ΑΘΗΝΩΝ"));
    // A smallint column feeds a smallint field, read as a whole number.
    EXPECT_EQ(doy.fieldByName(QStringLiteral("Eidos")).asInteger(), 1);
}

// One field declaration that does not fit the table "doy", with the text its error must contain.
struct BadFieldCase {
    const char* description;
    const char* field;
    DataType type;
    const char* expected;  // part of the message
};

TEST_F(DatasetOpenTest, OpenFailsNamingAFieldThatIsMissingOrOfAnotherType) {
    const BadFieldCase cases[] = {
        {"missing column", "Perigrafh", DataType::text, "not found"},
        {"text column read as a number", "Titlos", DataType::integer, "Type mismatch"},
        {"number column read as a date", "kvdikos", DataType::date, "Type mismatch"},
        {"timestamp read as a float", "modified", DataType::floating, "Type mismatch"},
    };
    for (const BadFieldCase& c : cases) {
        SCOPED_TRACE(c.description);
        // Cleared for each case, so that the count of 1 below speaks for this case alone.
        errorsSeen.clear();
        Dataset doy(connection.get(), QStringLiteral("doy"));
        doy.setTableName(QStringLiteral("doy"));
        // A field that fits comes first, so the failure can only come from the one under test.
        doy.addField(QStringLiteral("Aa"), DataType::integer);
        doy.addField(QString::fromUtf8(c.field), c.type);
        try {
            doy.open();
            // Reached only if open() did not throw; without it a missing error would pass
            // unnoticed.
            ADD_FAILURE() << "open succeeded";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.className(), DatabaseError::layerClass);
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.field))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.expected))) << e.message().toStdString();
        }
        // A failed open must leave the dataset closed, not half open.
        EXPECT_FALSE(doy.isActive());
        // The connection's error event saw the error before it was raised.
        EXPECT_EQ(errorsSeen.size(), 1);
    }
}

TEST_F(DatasetOpenTest, ColumnsOutsideTheFieldListAreNeitherReadNorWritten) {
    Dataset doy(connection.get(), QStringLiteral("doy"));
    doy.setTableName(QStringLiteral("doy"));
    doy.addField(QStringLiteral("Aa"), DataType::integer);
    doy.addField(QStringLiteral("titlos"), DataType::text, 100);  // column names match without case
    doy.open();
    EXPECT_EQ(doy.fields().size(), 2u);
    EXPECT_EQ(doy.findField(QStringLiteral("kvdikos")), nullptr);
    doy.edit();
    doy.fieldByName(QStringLiteral("Titlos")).setValue(QStringLiteral("ΝΕΟΣ"));
    doy.post();
    // The post must leave undeclared columns out of its update. Had it written them as empty, this
    // would read 0 instead of 1101.
    EXPECT_EQ(queryValue(R"(select "kvdikos" from "doy" where "Aa" = 1)").toInt(), 1101);
    EXPECT_EQ(queryValue(R"(select "Titlos" from "doy" where "Aa" = 1)").toString(), QStringLiteral("ΝΕΟΣ"));
}

TEST_F(DatasetOpenTest, OpeningOpensLookupSourcesRecursivelyAndAnOpenSourceKeepsItsRows) {
    Dataset sxeseis(connection.get(), QStringLiteral("sxeseis"));
    Dataset doy(connection.get(), QStringLiteral("doy"));
    Dataset pelates(connection.get(), QStringLiteral("pelates"));
    defineDoy(doy, sxeseis);
    definePelates(pelates, doy);

    // Opened before the insert below, so it holds two rows while the table has three. That
    // difference shows whether pelates.open() reads it again.
    sxeseis.open();
    sql(R"(insert into "sxeseis" values (3, 'Συνεργάτης'))");
    // Opens doy as the source of pelates, and through doy reaches sxeseis, which is already open.
    pelates.open();
    EXPECT_TRUE(doy.isActive());
    EXPECT_TRUE(sxeseis.isActive());
    EXPECT_EQ(doy.recordCount(), 3);
    EXPECT_EQ(sxeseis.recordCount(), 2) << "an open source is not re-read";
    // The source's lookups work as well: the tax office shows its relation kind.
    EXPECT_EQ(doy.fieldByName(QStringLiteral("eidos_")).asString(), QStringLiteral("Πελάτης"));
}

TEST_F(DatasetOpenTest, LookupsFollowTheKeyOfEachRowAndAreEmptyWithoutMatchOrSource) {
    // The three rows cover the three outcomes of a lookup: key 2 exists in doy, key 99 does not,
    // and the last key is null.
    sql(R"(insert into "pelates" ("Aa", "Kvdikos", "Doy") values (1, 'RC1', 2))");
    sql(R"(insert into "pelates" ("Aa", "Kvdikos", "Doy") values (2, 'RC2', 99))");
    sql(R"(insert into "pelates" ("Aa", "Kvdikos", "Doy") values (3, 'RC3', null))");
    Dataset sxeseis(connection.get(), QStringLiteral("sxeseis"));
    Dataset doy(connection.get(), QStringLiteral("doy"));
    Dataset pelates(connection.get(), QStringLiteral("pelates"));
    defineDoy(doy, sxeseis);
    definePelates(pelates, doy);
    pelates.open();
    // These references stay good while the dataset moves; they read whichever row is current.
    db::Field& titlos = pelates.fieldByName(QStringLiteral("titlosdoy"));
    db::Field& kvdikos = pelates.fieldByName(QStringLiteral("kvdikosdoy"));

    EXPECT_EQ(titlos.asString(), QStringLiteral("Β ΑΘΗΝΩΝ"));
    EXPECT_EQ(kvdikos.asInteger(), 1102);
    pelates.next();  // a key that the source does not hold
    EXPECT_TRUE(titlos.isNull());
    // An empty field reads 0 as an integer, so only isNull() tells an empty value from a real
    // zero.
    EXPECT_EQ(kvdikos.asInteger(), 0);
    pelates.next();  // an empty key
    EXPECT_TRUE(titlos.isNull());

    pelates.first();
    pelates.edit();  // a change of the key recomputes the lookup at once
    pelates.fieldByName(QStringLiteral("Doy")).setValue(3);
    EXPECT_EQ(titlos.asString(), QStringLiteral("ΑΙΓΑΛΕΩ"));
    // Cancelling puts the key back from 3 to 2, and the lookup has to follow it back without a
    // move.
    pelates.cancel();
    EXPECT_EQ(titlos.asString(), QStringLiteral("Β ΑΘΗΝΩΝ"));

    doy.close();  // a closed source gives empty lookups at the next recalculation
    // The move triggers the recalculation. The key is still 2, but a closed source counts as
    // having no match.
    pelates.first();
    EXPECT_TRUE(titlos.isNull());
    EXPECT_EQ(kvdikos.asInteger(), 0);
}

TEST_F(DatasetOpenTest, CalculatedFieldsAreClearedAndRecomputedOnEveryRowAndChange) {
    sql(R"(insert into "pelates" ("Aa", "Kvdikos", "Onoma") values (1, 'RC1', 'Ανna'))");
    sql(R"(insert into "pelates" ("Aa", "Kvdikos", "Onoma") values (2, 'RC2', null))");
    Dataset sxeseis(connection.get(), QStringLiteral("sxeseis"));
    Dataset doy(connection.get(), QStringLiteral("doy"));
    Dataset pelates(connection.get(), QStringLiteral("pelates"));
    defineDoy(doy, sxeseis);
    definePelates(pelates, doy);
    db::Field& display = pelates.addCalculatedField(QStringLiteral("display_"), DataType::text);
    db::Field& seen = pelates.addCalculatedField(QStringLiteral("seen_"), DataType::integer);
    int calculations = 0;
    QString stateDuringCalc;
    // Set before open() so that the first row is calculated too. The handler captures locals by
    // reference, so it must not run after this test's scope ends.
    pelates.onCalcFields = [&](Dataset& ds) {
        ++calculations;
        // This state is what lets the handler write calculated fields while the dataset is
        // otherwise only browsing.
        stateDuringCalc = ds.state() == db::DatasetState::calcFields ? QStringLiteral("calc") : QStringLiteral("?");
        // The lookup is filled before the event runs.
        seen.setValue(ds.fieldByName(QStringLiteral("titlosdoy")).isNull() ? 0 : 1);
        const QString name = ds.fieldByName(QStringLiteral("Onoma")).asString();
        // Sets nothing for an empty name, which leaves the field as it was cleared before the
        // event.
        if (!name.isEmpty()) display.setValue(name + QStringLiteral("!"));
    };
    pelates.open();
    EXPECT_EQ(display.asString(), QStringLiteral("Ανna!"));
    EXPECT_EQ(stateDuringCalc, QStringLiteral("calc"));
    // Row 2 has no Onoma, so "Ανna!" would still show here if the calculated fields were not
    // cleared between rows.
    pelates.next();
    EXPECT_TRUE(display.isNull()) << "a value the event does not set reads empty";

    pelates.edit();
    // Taken after edit(), so that the difference of one counts only the calculation caused by
    // setValue().
    const int before = calculations;
    pelates.fieldByName(QStringLiteral("Onoma")).setValue(QStringLiteral("Νίκος"));
    EXPECT_EQ(calculations, before + 1);
    EXPECT_EQ(display.asString(), QStringLiteral("Νίκος!"));
    // Outside a calculation or an edit, a calculated field cannot be written.
    pelates.cancel();
    EXPECT_THROW(display.setValue(QStringLiteral("x")), DatabaseError);
}

TEST_F(DatasetOpenTest, MemoIsReadWhenFirstAccessed) {
    // Long enough, at 3006 characters, that a read in pieces or a cut would show. The different
    // ending proves that the last part arrives.
    const QString notes = QString(3000, QChar(0x03A9)) + QStringLiteral(" τέλος");
    sql(R"(insert into "pelates" ("Aa", "Shmeivseis") values (1, ?))", {notes});
    Dataset pelates(connection.get(), QStringLiteral("pelates"));
    pelates.setTableName(QStringLiteral("pelates"));
    pelates.addField(QStringLiteral("Aa"), DataType::integer);
    pelates.addField(QStringLiteral("Shmeivseis"), DataType::memo);
    RecordingMonitor monitor;
    pelates.open();
    EXPECT_EQ(pelates.fieldByName(QStringLiteral("Shmeivseis")).asString(), notes);
    // A second read must give the same text, whether it is fetched again or kept from the first.
    EXPECT_EQ(pelates.fieldByName(QStringLiteral("Shmeivseis")).asString(), notes);
}

// ---- searches -------------------------------------------------------------------------------

struct LocateCase {
    const char* description;
    // Matched to the dataset's fields without regard to case.
    const char* field;
    QVariant value;
    int expectedAa;  // 0: not found, the dataset stays on row Aa 2
};

TEST_F(DatasetOpenTest, LocateIsExactAndCaseSensitiveWithFieldNamesWithoutCase) {
    const LocateCase cases[] = {
        {"whole text", "Titlos", QStringLiteral("ΑΙΓΑΛΕΩ"), 3},
        {"field name in other case", "TITLOS", QStringLiteral("Α ΑΘΗΝΩΝ"), 1},
        {"trailing blank", "Titlos", QStringLiteral("ΑΙΓΑΛΕΩ "), 0},
        {"other letter case", "Titlos", QStringLiteral("αιγαλεω"), 0},
        {"prefix only", "Titlos", QStringLiteral("ΑΙΓ"), 0},
        {"integer", "Aa", 3, 3},
        {"integer given as text", "aa", QStringLiteral("1"), 1},
        {"empty text for a number", "Aa", QStringLiteral(""), 0},
        {"text that is no number", "Aa", QStringLiteral("x"), 0},
        {"empty value finds the empty field", "Eidos", QVariant(), 3},
        {"lookup field", "eidos_", QStringLiteral("Προμηθευτής"), 2},
    };
    Dataset sxeseis(connection.get(), QStringLiteral("sxeseis"));
    Dataset doy(connection.get(), QStringLiteral("doy"));
    defineDoy(doy, sxeseis);
    doy.open();
    for (const LocateCase& c : cases) {
        SCOPED_TRACE(c.description);
        // Starting each case from the second row shows that a failed search does not move the
        // dataset. The statement orders by Aa, so record 2 is the row with Aa 2.
        doy.moveTo(2);
        // The value is converted to the field's type where it can be: the text "1" finds Aa 1,
        // while "" and "x" match nothing rather than counting as 0. An invalid QVariant looks for
        // an empty field, which is Eidos of row 3.
        const bool found = doy.locate(QString::fromUtf8(c.field), c.value);
        EXPECT_EQ(found, c.expectedAa != 0);
        EXPECT_EQ(doy.fieldByName(QStringLiteral("Aa")).asInteger(), c.expectedAa ? c.expectedAa : 2);
    }
}

TEST_F(DatasetOpenTest, LocatePartialFindsTheFirstRowStartingWithThePrefix) {
    Dataset sxeseis(connection.get(), QStringLiteral("sxeseis"));
    Dataset doy(connection.get(), QStringLiteral("doy"));
    defineDoy(doy, sxeseis);
    doy.open();
    // "ΑΙ" skips "Α ΑΘΗΝΩΝ" in row 1, whose second character is a blank, and stops at "ΑΙΓΑΛΕΩ" in
    // row 3.
    EXPECT_TRUE(doy.locatePartial(QStringLiteral("Titlos"), QStringLiteral("ΑΙ")));
    EXPECT_EQ(doy.recNo(), 3);
    // The comparison keeps letter case here too, and a miss leaves row 3 current.
    EXPECT_FALSE(doy.locatePartial(QStringLiteral("Titlos"), QStringLiteral("αι")));
    EXPECT_EQ(doy.recNo(), 3);
}

TEST_F(DatasetOpenTest, AClosedDatasetRefusesSearchesAndMovesThroughTheErrorEvent) {
    Dataset sxeseis(connection.get(), QStringLiteral("sxeseis"));
    Dataset doy(connection.get(), QStringLiteral("doy"));
    defineDoy(doy, sxeseis);
    // Separate lambdas, because each call throws and would keep those after it from running.
    const std::vector<std::function<void()>> operations = {
        [&] { doy.locate(QStringLiteral("Aa"), 1); },
        [&] { doy.first(); },
        [&] { doy.next(); },
        [&] { doy.append(); },
        [&] { doy.edit(); },
    };
    for (const auto& operation : operations) {
        try {
            operation();
            ADD_FAILURE() << "no error";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.className(), QStringLiteral("EDatabaseError"));
            EXPECT_EQ(e.message(), QStringLiteral("Cannot perform this operation on a closed dataset"));
        }
    }
    // Five refused calls give five events, so none of them skips the connection's error event.
    EXPECT_EQ(errorsSeen.size(), int(operations.size()));
    // Asking for the count or the end is allowed on a closed dataset, which answers as if it were
    // empty.
    EXPECT_EQ(doy.recordCount(), 0);
    EXPECT_TRUE(doy.eof());
}

TEST_F(DatasetOpenTest, NavigationStopsAtBothEnds) {
    Dataset sxeseis(connection.get(), QStringLiteral("sxeseis"));
    Dataset doy(connection.get(), QStringLiteral("doy"));
    defineDoy(doy, sxeseis);
    doy.open();
    QList<int> seen;
    // eof() turns true only when next() tries to pass the last row, so row 3 is still visited and
    // stays current after the loop.
    for (doy.first(); !doy.eof(); doy.next()) seen.append(doy.fieldByName(QStringLiteral("Aa")).asInteger());
    EXPECT_EQ(seen, (QList<int>{1, 2, 3}));
    EXPECT_EQ(doy.recNo(), 3);
    doy.prior();
    doy.prior();
    // Two steps back from row 3 reach row 1, yet bof() is still false. It takes a third prior(),
    // which cannot move, to set it.
    EXPECT_FALSE(doy.bof());
    doy.prior();
    EXPECT_TRUE(doy.bof());
    EXPECT_EQ(doy.recNo(), 1);
    doy.moveTo(2);
    EXPECT_EQ(doy.fieldByName(QStringLiteral("Aa")).asInteger(), 2);
}

// ---- local sort order -------------------------------------------------------------------------

TEST_F(DatasetOpenTest, LocalSortOrderIsStableAndRowsTakeTheirPlaceAtPost) {
    sql(R"(update "doy" set "Titlos" = 'Β ΑΘΗΝΩΝ' where "Aa" = 3)");  // two rows with the same title
    Dataset sxeseis(connection.get(), QStringLiteral("sxeseis"));
    Dataset doy(connection.get(), QStringLiteral("doy"));
    defineDoy(doy, sxeseis);
    doy.setIndexFieldNames(QStringLiteral("titlos"));
    doy.open();
    // Walks the whole dataset and leaves the last row current. Check recNo() before calling it,
    // and locate a row again before editing.
    auto order = [&] {
        QList<int> aa;
        for (doy.first(); !doy.eof(); doy.next()) aa.append(doy.fieldByName(QStringLiteral("Aa")).asInteger());
        return aa;
    };
    // Rows 2 and 3 now share a title, so they keep the order in which the statement gave them.
    EXPECT_EQ(order(), (QList<int>{1, 2, 3}));

    doy.append();
    doy.fieldByName(QStringLiteral("Aa")).setValue(4);
    // Sorts after "Α ΑΘΗΝΩΝ", because a blank comes before a letter, and before both "Β ΑΘΗΝΩΝ"
    // rows, hence place 2.
    doy.fieldByName(QStringLiteral("Titlos")).setValue(QStringLiteral("ΑΒΓ"));
    doy.post();
    EXPECT_EQ(doy.recNo(), 2) << "the posted row is current at its place";
    EXPECT_EQ(order(), (QList<int>{1, 4, 2, 3}));

    doy.locate(QStringLiteral("Aa"), 1);
    doy.edit();
    // Now the greatest title, so the post moves this row from place 1 to place 4.
    doy.fieldByName(QStringLiteral("Titlos")).setValue(QStringLiteral("Ω"));
    doy.post();
    EXPECT_EQ(doy.recNo(), 4);
    EXPECT_EQ(order(), (QList<int>{4, 2, 3, 1}));

    doy.locate(QStringLiteral("Aa"), 3);
    // DESC after the field name reverses the order; changing the order of an open dataset sorts
    // the held rows at once.
    doy.setIndexFieldNames(QStringLiteral("Aa DESC"));
    EXPECT_EQ(doy.fieldByName(QStringLiteral("Aa")).asInteger(), 3) << "the current row stays current";
    EXPECT_EQ(order(), (QList<int>{4, 3, 2, 1}));
    // An unknown field is refused before the order in force is touched, as the next check shows.
    EXPECT_THROW(doy.setIndexFieldNames(QStringLiteral("Nope")), DatabaseError);
    EXPECT_EQ(order(), (QList<int>{4, 3, 2, 1}));
}

// ---- statements and refresh -------------------------------------------------------------------

TEST_F(DatasetOpenTest, ExecuteReplacesTheStatementWithParametersAndRunsOtherStatements) {
    Dataset doy(connection.get(), QStringLiteral("doy"));
    doy.addField(QStringLiteral("Aa"), DataType::integer);
    doy.addField(QStringLiteral("Titlos"), DataType::text, 100);
    // Gives the dataset its statement and opens it in one call; the list fills the question mark.
    doy.execute(QStringLiteral(R"(select * from "doy" where "Titlos" = ?)"), {QStringLiteral("ΑΙΓΑΛΕΩ")});
    EXPECT_EQ(doy.recordCount(), 1);
    EXPECT_EQ(doy.fieldByName(QStringLiteral("Aa")).asInteger(), 3);

    Dataset general(connection.get(), QStringLiteral("genquery"));
    general.execute(QStringLiteral(R"(update "doy" set "kvdikos" = "kvdikos" + 1 where "Aa" = ?)"), {3});
    // An update returns no rows, so there is nothing to open.
    EXPECT_FALSE(general.isActive());
    EXPECT_EQ(queryValue(R"(select "kvdikos" from "doy" where "Aa" = 3)").toInt(), 1104);
    // A dataset without fields of its own takes the columns of its result.
    general.execute(QStringLiteral(R"(select gen_id("gen_pelates_id", 1) as fname from rdb$database)"));
    // The generator has not been used in this fresh copy, so its first step gives 1.
    EXPECT_EQ(general.fieldByName(QStringLiteral("fname")).asInteger(), 1);
    general.close();
    // Fields taken from a result go with it on close, so the next statement can bring other
    // columns.
    EXPECT_TRUE(general.fields().empty());
}

TEST_F(DatasetOpenTest, RefreshRereadsTheRowsAndStaysOnTheSameRow) {
    Dataset sxeseis(connection.get(), QStringLiteral("sxeseis"));
    Dataset doy(connection.get(), QStringLiteral("doy"));
    defineDoy(doy, sxeseis);
    doy.open();
    doy.locate(QStringLiteral("Aa"), 2);
    sql(R"(update "doy" set "kvdikos" = 2000 where "Aa" = 2)");
    sql(R"(insert into "doy" ("Aa", "Titlos") values (0, 'ΠΡΩΤΗ'))");  // comes first in the statement's order
    EXPECT_EQ(doy.fieldByName(QStringLiteral("kvdikos")).asInteger(), 1102) << "rows are held as of the open";
    doy.refresh();
    EXPECT_EQ(doy.recordCount(), 4);
    // The row is found again by what it is, not by its place: record 2 is now Aa 1, and Aa 2 has
    // moved to record 3 behind the new Aa 0.
    EXPECT_EQ(doy.fieldByName(QStringLiteral("Aa")).asInteger(), 2);
    EXPECT_EQ(doy.recNo(), 3);
    EXPECT_EQ(doy.fieldByName(QStringLiteral("kvdikos")).asInteger(), 2000);
}

TEST_F(DatasetOpenTest, EmptyRowsDropsTheHeldRowsAndAnEditWithoutAStatementAndKeepsTheStatement) {
    Dataset sxeseis(connection.get(), QStringLiteral("sxeseis"));
    Dataset doy(connection.get(), QStringLiteral("doy"));
    defineDoy(doy, sxeseis);
    doy.open();
    doy.edit();
    doy.fieldByName(QStringLiteral("Titlos")).setValue(QStringLiteral("ΑΛΛΑΓΜΕΝΗ"));
    // Called in the middle of an edit on purpose: the change must be dropped, not posted first,
    // and the count in the table below confirms it.
    doy.emptyRows();
    EXPECT_TRUE(doy.isActive());
    EXPECT_EQ(doy.state(), db::DatasetState::browse);
    EXPECT_EQ(doy.recordCount(), 0);
    // With no rows, the dataset is at both ends at once.
    EXPECT_TRUE(doy.bof() && doy.eof());
    EXPECT_EQ(queryValue(R"(select count(*) from "doy" where "Titlos" = 'ΑΛΛΑΓΜΕΝΗ')").toInt(), 0);
    // Rows appended afterwards are the only ones held; a refresh runs the statement again.
    doy.append();
    doy.fieldByName(QStringLiteral("Aa")).setValue(10);
    doy.fieldByName(QStringLiteral("Titlos")).setValue(QStringLiteral("ΝΕΑ"));
    doy.post();
    EXPECT_EQ(doy.recordCount(), 1);
    doy.refresh();
    // The three original rows were never deleted from the table, and the post above added Aa 10 to
    // them.
    EXPECT_EQ(doy.recordCount(), 4);
}

}  // namespace
}  // namespace velka::test
