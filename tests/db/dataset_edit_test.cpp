// The editing cycle against a real table: append, edit, post, cancel, delete, what a post
// writes and how it finds its row, failed posts, cached updates and field conversions.
#include "tests/db/dataset_fixture.h"

#include "util/errors.h"

namespace velka::test {
namespace {

using db::DatabaseError;
using db::Dataset;
using db::DatasetState;
using db::DataType;

// Fixture for the editing tests on pelates, with doy and sxeseis behind it. The datasets take
// connection.get() while the fixture object is being constructed, before SetUp runs, so the base
// class has to hold the connection by then. SetUp then defines their fields and opens pelates.
class DatasetEditTest : public DatasetDbTest {
protected:
    void SetUp() override {
        DatasetDbTest::SetUp();
        defineDoy(doy, sxeseis);
        definePelates(pelates, doy);
        // Stamps one fixed time, so inserts through pelates carry the modified column, while an
        // update of a row posted earlier finds the value unchanged and leaves the column out. The
        // counter shows whether a post got as far as this event.
        pelates.beforePost = [this](Dataset& ds) {
            ++beforePosts;
            ds.fieldByName(QStringLiteral("modified")).setValue(QDateTime(QDate(2025, 3, 7), QTime(14, 5, 9)));
        };
        connection->setMonitor(&monitor);
        pelates.open();
    }
    // The monitor is declared after the datasets and so destroyed before them; the connection must
    // let go of it first or it would keep a dangling pointer.
    void TearDown() override { connection->setMonitor(nullptr); }

    db::Field& field(const char* name) { return pelates.fieldByName(QString::fromUtf8(name)); }

    // Appends and posts a customer; returns its record number.
    int addCustomer(const QString& code, const QVariant& doyAa = {}) {
        // The new-record event numbers the row here, so the returned Aa is known without reading
        // the table. A doyAa left out is a null value, and the insert then does not name Doy.
        pelates.append();
        field("Kvdikos").setValue(code);
        field("Doy").setValue(doyAa);
        pelates.post();
        return field("Aa").asInteger();
    }

    QStringList statementsLike(const QString& start) const {
        QStringList found;
        for (const QString& s : monitor.statements)
            if (s.startsWith(start, Qt::CaseInsensitive)) found.append(s);
        return found;
    }

    // Declared in order of dependence: doy is defined with sxeseis and pelates with doy, so
    // destruction in reverse order ends the user before its source.
    Dataset sxeseis{connection.get(), QStringLiteral("sxeseis")};
    Dataset doy{connection.get(), QStringLiteral("doy")};
    Dataset pelates{connection.get(), QStringLiteral("pelates")};
    RecordingMonitor monitor;
    int beforePosts = 0;
};

TEST_F(DatasetEditTest, AppendRunsTheNewRecordEventAtOnceAndPostWritesTheRow) {
    pelates.append();
    EXPECT_EQ(pelates.state(), DatasetState::insert);
    EXPECT_EQ(field("Aa").asInteger(), 1) << "the number is there before any field is set";
    EXPECT_EQ(pelates.recNo(), 0);
    // The number set by the new-record event does not count as a change, which lets a move away
    // drop an untouched appended row.
    EXPECT_FALSE(pelates.modified());
    field("Kvdikos").setValue(QStringLiteral("RC12"));
    field("Ypoloipo").setValue(12.5);
    field("Hmeromhnia").setValue(QDate(2025, 3, 7));
    field("Shmeivseis").setValue(QStringLiteral("σημειώσεις"));
    EXPECT_TRUE(pelates.modified());
    pelates.post();

    EXPECT_EQ(pelates.state(), DatasetState::browse);
    EXPECT_EQ(beforePosts, 1);
    EXPECT_EQ(pelates.recordCount(), 1);
    EXPECT_EQ(pelates.recNo(), 1);
    EXPECT_EQ(rowsIn("pelates"), 1);
    EXPECT_EQ(queryValue(R"(select "Kvdikos" from "pelates" where "Aa" = 1)").toString(), QStringLiteral("RC12"));
    EXPECT_DOUBLE_EQ(queryValue(R"(select "Ypoloipo" from "pelates" where "Aa" = 1)").toDouble(), 12.5);
    EXPECT_EQ(queryValue(R"(select "Hmeromhnia" from "pelates" where "Aa" = 1)").toDate(), QDate(2025, 3, 7));
    EXPECT_EQ(queryValue(R"(select "modified" from "pelates" where "Aa" = 1)").toDateTime(),
              QDateTime(QDate(2025, 3, 7), QTime(14, 5, 9)));
    EXPECT_EQ(
        connection->readMemo(queryValue(R"(select "Shmeivseis" from "pelates" where "Aa" = 1)").value<db::BlobRef>()),
        QStringLiteral("σημειώσεις"));
}

// Uses its own dataset without events, so Aa is set by hand and no modified column appears. Of the
// seven fields, five must stay out of the insert: one read-only, one expression, one computed, one
// calculated and one lookup.
TEST_F(DatasetEditTest, EveryInsertSendsTheSameStatementWithStoredColumnsOnly) {
    pelates.close();
    Dataset withExtras(connection.get(), QStringLiteral("pelates"));
    withExtras.setSql(QStringLiteral(R"(select p.*, upper(p."Kvdikos") as "big" from "pelates" p)"));
    withExtras.setUpdateTable(QStringLiteral("pelates"));
    withExtras.addField(QStringLiteral("Aa"), DataType::integer);
    withExtras.addField(QStringLiteral("Kvdikos"), DataType::text, 40);
    withExtras.addField(QStringLiteral("Ypoloipo"), DataType::floating).readOnly = true;
    withExtras.addField(QStringLiteral("big"), DataType::text, 40);            // an expression of the statement
    withExtras.addField(QStringLiteral("Kvdikos_upper"), DataType::text, 40);  // computed by the database
    withExtras.addCalculatedField(QStringLiteral("calc_"), DataType::text);
    withExtras.addLookupField(QStringLiteral("titlosdoy"), DataType::text, QStringLiteral("Aa"), doy,
                              QStringLiteral("Aa"), QStringLiteral("Titlos"));
    withExtras.open();
    for (int aa : {1, 2}) {
        withExtras.append();
        withExtras.fieldByName(QStringLiteral("Aa")).setValue(aa);
        withExtras.fieldByName(QStringLiteral("Kvdikos")).setValue(QStringLiteral("RC%1").arg(aa));
        // Writing to this read-only field and to the two below raises no error; the values are
        // left out of the insert, so Ypoloipo reads back null.
        withExtras.fieldByName(QStringLiteral("Ypoloipo")).setValue(99.0);
        withExtras.fieldByName(QStringLiteral("big")).setValue(QStringLiteral("X"));
        withExtras.fieldByName(QStringLiteral("Kvdikos_upper")).setValue(QStringLiteral("X"));
        withExtras.post();
    }
    const QStringList inserts = statementsLike(QStringLiteral("insert"));
    ASSERT_EQ(inserts.size(), 2);
    EXPECT_EQ(inserts[0], inserts[1]);
    EXPECT_EQ(inserts[0], QStringLiteral(R"(insert into "pelates" ("Aa","Kvdikos") values (?,?))"));
    EXPECT_TRUE(queryValue(R"(select "Ypoloipo" from "pelates" where "Aa" = 2)").isNull());
}

TEST_F(DatasetEditTest, AnAppendedRowCostsTheGeneratorQueryAndOneInsert) {
    addCustomer(QStringLiteral("RC1"));
    // Re-running the statement (as the imports do per customer) does not read the table's
    // layout again.
    pelates.execute(QStringLiteral(R"(select * from "pelates" where "Kvdikos" = ?)"), {QStringLiteral("RC2")});
    // Cleared after the re-run so that its select is not counted; the size check below then fails
    // on a single extra query.
    monitor.statements.clear();
    addCustomer(QStringLiteral("RC2"));
    ASSERT_EQ(monitor.statements.size(), 2) << monitor.statements.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(monitor.statements[0].contains(QStringLiteral("gen_id")));
    EXPECT_TRUE(monitor.statements[1].startsWith(QStringLiteral("insert into \"pelates\"")));
}

TEST_F(DatasetEditTest, PostOfAnEditFindsTheRowByItsOldRecordNumber) {
    addCustomer(QStringLiteral("RC1"));
    addCustomer(QStringLiteral("RC2"));
    pelates.locate(QStringLiteral("Kvdikos"), QStringLiteral("RC1"));
    pelates.edit();
    // The key itself changes from 1 to 10, so the update has to search with the old 1; a search
    // for 10 would match no row.
    field("Aa").setValue(10);
    field("Kvdikos").setValue(QStringLiteral("RC1b"));
    pelates.post();
    EXPECT_EQ(text(R"(select list("Aa" || '=' || "Kvdikos", ';') from (select * from "pelates" order by "Aa"))"),
              QStringLiteral("2=RC2;10=RC1b"));
    const QStringList updates = statementsLike(QStringLiteral("update"));
    ASSERT_EQ(updates.size(), 1);
    EXPECT_TRUE(updates[0].endsWith(QStringLiteral(R"(where "Aa"=?)"))) << updates[0].toStdString();
    EXPECT_FALSE(updates[0].contains(QStringLiteral("titlosdoy")));
}

TEST_F(DatasetEditTest, AnInsertNamesOnlyTheFieldsThatHoldAValue) {
    // A field left empty gets the table's own default, as with the ERP's own components.
    sql(R"(alter table "pelates" alter "Ypoloipo" set default 7)");
    pelates.close();
    pelates.open();
    addCustomer(QStringLiteral("RC1"), 3);
    addCustomer(QStringLiteral("RC2"));
    const QStringList inserts = statementsLike(QStringLiteral("insert"));
    ASSERT_EQ(inserts.size(), 2);
    // An explicit null for Ypoloipo would be stored as null and bypass the default, so the column
    // has to be absent. Doy appears here because it is 3, and is missing from the second insert.
    EXPECT_EQ(inserts[0],
              QStringLiteral(R"(insert into "pelates" ("Aa","Kvdikos","Doy","modified") values (?,?,?,?))"));
    EXPECT_EQ(inserts[1], QStringLiteral(R"(insert into "pelates" ("Aa","Kvdikos","modified") values (?,?,?))"));
    // The second row gives 2:-:7 because coalesce turns the null Doy into a dash and the cast
    // prints the default as 7 without decimals.
    EXPECT_EQ(text(R"(select list("Aa" || ':' || coalesce("Doy", '-') || ':' || cast("Ypoloipo" as integer), ';')
                      from (select * from "pelates" order by "Aa"))"),
              QStringLiteral("1:3:7;2:-:7"));
}

TEST_F(DatasetEditTest, AnUpdateSetsOnlyTheColumnsThatChanged) {
    pelates.append();
    field("Kvdikos").setValue(QStringLiteral("RC1"));
    field("Onoma").setValue(QStringLiteral("Νίκος"));
    field("Shmeivseis").setValue(QStringLiteral("σημειώσεις"));
    pelates.post();
    // Returns the memo's id, not its text. Storing a memo again creates a new blob with another
    // id, so equal ids show that the column was left alone.
    const auto memoId = [this] {
        return queryValue(R"(select "Shmeivseis" from "pelates" where "Aa" = 1)").value<db::BlobRef>();
    };
    const db::BlobRef memoBefore = memoId();
    // Someone else changes a column after the dataset read the row.
    sql(R"(update "pelates" set "Ypoloipo" = 5 where "Aa" = 1)");
    monitor.statements.clear();

    // The dataset still holds the null it read for Ypoloipo, so an update that sent all columns
    // would overwrite the 5 with it.
    pelates.edit();
    field("Onoma").setValue(QStringLiteral("Νίκη"));
    pelates.post();

    EXPECT_EQ(statementsLike(QStringLiteral("update")),
              QStringList{QStringLiteral(R"(update "pelates" set "Onoma"=? where "Aa"=?)")});
    EXPECT_EQ(text(R"(select "Onoma" from "pelates" where "Aa" = 1)"), QStringLiteral("Νίκη"));
    EXPECT_DOUBLE_EQ(queryValue(R"(select "Ypoloipo" from "pelates" where "Aa" = 1)").toDouble(), 5.0)
        << "the other change is kept";
    const db::BlobRef memoAfter = memoId();
    EXPECT_TRUE(memoAfter.high == memoBefore.high && memoAfter.low == memoBefore.low) << "the memo is not rewritten";

    // A post that changes no value writes nothing.
    monitor.statements.clear();
    pelates.edit();
    field("Onoma").setValue(QStringLiteral("Νίκη"));
    pelates.post();
    // The comparison is by value: Νίκη replaces Νίκη, so assigning the field does not by itself
    // cause an update, yet the post still ends the edit.
    EXPECT_TRUE(statementsLike(QStringLiteral("update")).isEmpty());
    EXPECT_EQ(pelates.state(), DatasetState::browse);
}

TEST_F(DatasetEditTest, TextIsStoredAsItIsWhateverItContains) {
    // Quotes, statement fragments, a piece shaped like the generated where clause and accented
    // Greek. They come back unaltered because values travel as parameters and not as part of the
    // statement text.
    const QStringList texts = {
        QStringLiteral("O'Brien"),
        QStringLiteral("'); delete from \"pelates\"; --"),
        QStringLiteral("select * from rdb$database where 1=1 or ''=''"),
        QStringLiteral("\"Aa\"=?"),
        QStringLiteral("Ελληνικά ΆΈΉ ΰ"),
    };
    for (const QString& text : texts) {
        pelates.append();
        field("Kvdikos").setValue(QStringLiteral("k"));
        field("Onoma").setValue(text);
        pelates.post();
    }
    // Reopening reads the rows from the table again, so the comparison does not rest on values the
    // dataset still held.
    pelates.close();
    pelates.open();
    QStringList read;
    for (pelates.first(); !pelates.eof(); pelates.next()) read.append(field("Onoma").asString());
    EXPECT_EQ(read, texts);
    EXPECT_EQ(rowsIn("pelates"), texts.size());
}

// A rejected post leaves the row open with its values, so Aa can be corrected and the same row
// posted again. Here 1 is refused, then 2 is accepted.
TEST_F(DatasetEditTest, AFailedPostKeepsTheRowInInsertStateAndTheDatabaseUnchanged) {
    addCustomer(QStringLiteral("RC1"));
    pelates.append();
    field("Aa").setValue(1);  // the record number is taken
    field("Kvdikos").setValue(QStringLiteral("RC2"));
    try {
        pelates.post();
        FAIL() << "post succeeded";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.className(), DatabaseError::serverClass);
    }
    EXPECT_EQ(errorsSeen.size(), 1);
    EXPECT_EQ(pelates.state(), DatasetState::insert);
    EXPECT_EQ(field("Kvdikos").asString(), QStringLiteral("RC2"));
    EXPECT_EQ(pelates.recordCount(), 1);
    EXPECT_EQ(rowsIn("pelates"), 1);

    field("Aa").setValue(2);
    pelates.post();
    EXPECT_EQ(rowsIn("pelates"), 2);
    EXPECT_EQ(pelates.recordCount(), 2);
}

TEST_F(DatasetEditTest, AnUpdateThatFindsNoRowFails) {
    addCustomer(QStringLiteral("RC1"));
    // Deletes behind the dataset's back, so it still shows RC1. The changed Onoma matters: a post
    // without changes sends no update and so would not notice the missing row.
    sql(R"(delete from "pelates")");
    pelates.edit();
    field("Onoma").setValue(QStringLiteral("x"));
    EXPECT_THROW(pelates.post(), DatabaseError);
    EXPECT_EQ(pelates.state(), DatasetState::edit);
    EXPECT_EQ(errorsSeen.size(), 1);
}

TEST_F(DatasetEditTest, CancelDropsTheChangesOfAnEditOrAnAppend) {
    addCustomer(QStringLiteral("RC1"), 1);
    pelates.edit();
    field("Kvdikos").setValue(QStringLiteral("changed"));
    field("Doy").setValue(2);
    // The lookup follows Doy at once, before any post: 2 gives the second title here, and
    // cancelling restores 1 and with it the first title.
    EXPECT_EQ(field("titlosdoy").asString(), QStringLiteral("Β ΑΘΗΝΩΝ"));
    pelates.cancel();
    EXPECT_EQ(field("Kvdikos").asString(), QStringLiteral("RC1"));
    EXPECT_EQ(field("titlosdoy").asString(), QStringLiteral("Α ΑΘΗΝΩΝ"));

    pelates.append();
    field("Kvdikos").setValue(QStringLiteral("RC2"));
    pelates.cancel();
    EXPECT_EQ(pelates.state(), DatasetState::browse);
    EXPECT_EQ(pelates.recordCount(), 1);
    EXPECT_EQ(field("Kvdikos").asString(), QStringLiteral("RC1"));
    EXPECT_EQ(rowsIn("pelates"), 1);
    EXPECT_TRUE(statementsLike(QStringLiteral("update")).isEmpty());
}

TEST_F(DatasetEditTest, MovingPostsAModifiedRowAndDropsAnUntouchedAppendedRow) {
    addCustomer(QStringLiteral("RC1"));
    pelates.append();  // only the new-record event set a field
    pelates.first();
    EXPECT_EQ(pelates.state(), DatasetState::browse);
    EXPECT_EQ(pelates.recordCount(), 1);
    EXPECT_EQ(rowsIn("pelates"), 1);
    EXPECT_EQ(beforePosts, 1);

    pelates.append();
    field("Kvdikos").setValue(QStringLiteral("RC3"));
    pelates.first();
    EXPECT_EQ(pelates.recordCount(), 2);
    EXPECT_EQ(rowsIn("pelates"), 2);

    pelates.edit();
    field("Onoma").setValue(QStringLiteral("Μαρία"));
    pelates.last();
    EXPECT_EQ(queryValue(R"(select "Onoma" from "pelates" where "Kvdikos" = 'RC1')").toString(),
              QStringLiteral("Μαρία"));
}

TEST_F(DatasetEditTest, DeleteRemovesTheRowFromTheDatasetAndTheTable) {
    addCustomer(QStringLiteral("RC1"));
    addCustomer(QStringLiteral("RC2"));
    addCustomer(QStringLiteral("RC3"));
    pelates.locate(QStringLiteral("Kvdikos"), QStringLiteral("RC2"));
    // Deleting the middle row makes its successor RC3 current. Deleting that last row moves back
    // to RC1, so the third call empties the dataset, after which both deleteRecord and edit raise
    // an error instead of doing nothing.
    pelates.deleteRecord();
    EXPECT_EQ(pelates.recordCount(), 2);
    EXPECT_EQ(field("Kvdikos").asString(), QStringLiteral("RC3"));
    EXPECT_EQ(text(R"(select list("Kvdikos") from "pelates")"), QStringLiteral("RC1,RC3"));
    pelates.deleteRecord();
    pelates.deleteRecord();
    EXPECT_TRUE(pelates.isEmpty());
    EXPECT_EQ(rowsIn("pelates"), 0);
    EXPECT_THROW(pelates.deleteRecord(), DatabaseError);
    EXPECT_THROW(pelates.edit(), DatabaseError);
}

TEST_F(DatasetEditTest, FieldsCanOnlyBeWrittenWhileEditing) {
    addCustomer(QStringLiteral("RC1"));
    try {
        field("Onoma").setValue(QStringLiteral("x"));
        FAIL() << "no error";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Dataset not in edit or insert mode"));
        EXPECT_EQ(e.className(), QStringLiteral("EDatabaseError"));
    }
    EXPECT_THROW(pelates.post(), DatabaseError);
    EXPECT_EQ(errorsSeen.size(), 2);
}

TEST_F(DatasetEditTest, EmptyValuesReadAsZeroOrEmptyText) {
    // The fields read below stay null here. Numbers then read as 0 and texts as empty, so isNull
    // is what tells a null from a real zero.
    addCustomer(QStringLiteral("RC1"));
    EXPECT_TRUE(field("Ypoloipo").isNull());
    EXPECT_EQ(field("Ypoloipo").asFloat(), 0.0);
    EXPECT_EQ(field("Doy").asInteger(), 0);
    EXPECT_EQ(field("Onoma").asString(), QString());
    EXPECT_EQ(field("Ypoloipo").asString(), QString());
    EXPECT_EQ(field("Shmeivseis").asString(), QString());
    EXPECT_FALSE(field("Hmeromhnia").asDate().isValid());
}

TEST_F(DatasetEditTest, TextEntryConvertsWithTheFormatSettingsOrFailsKeepingTheValue) {
    addCustomer(QStringLiteral("RC1"));
    pelates.edit();
    // The comma is the decimal sign in these settings. The text 1,5 is rejected for Doy all the
    // same because that field is an integer, and a failed conversion leaves the earlier 12.5 in
    // place.
    field("Ypoloipo").setText(QStringLiteral("12,5"));
    EXPECT_DOUBLE_EQ(field("Ypoloipo").asFloat(), 12.5);
    EXPECT_THROW(field("Ypoloipo").setText(QStringLiteral("abc")), ConvertError);
    EXPECT_THROW(field("Doy").setText(QStringLiteral("1,5")), ConvertError);
    EXPECT_DOUBLE_EQ(field("Ypoloipo").asFloat(), 12.5);
    // Empty text clears the field to null, not to zero, and is no conversion error.
    field("Ypoloipo").setText(QString());
    EXPECT_TRUE(field("Ypoloipo").isNull());

    // A text-entry event replaces the standard conversion.
    field("Ypoloipo").onSetText = [](db::Field& f, const QString& text) { f.setValue(text.size()); };
    // The text that failed above is now accepted: the handler stores its length, 3.
    field("Ypoloipo").setText(QStringLiteral("abc"));
    EXPECT_DOUBLE_EQ(field("Ypoloipo").asFloat(), 3.0);
}

// ---- a table without a record number ----------------------------------------------------------

class DatasetNoRecordNumberTest : public DatasetDbTest {
protected:
    // The two rows agree in every column but initext, and user stays null in both. With no key
    // declared, initext is what tells them apart, and a search on user would have to test for
    // null, as an equals sign never matches it.
    void SetUp() override {
        DatasetDbTest::SetUp();
        for (const char* value : {"a", "b"})
            sql(R"(insert into "settings" ("pc", "root", "key", "initext") values ('settings.ini', 'main', 'k', ?))",
                {QString::fromUtf8(value)});
        settings.setSql(QStringLiteral(R"(select * from "settings")"));
        settings.setUpdateTable(QStringLiteral("settings"));
        settings.addField(QStringLiteral("pc"), DataType::text, 1000);
        settings.addField(QStringLiteral("initext"), DataType::memo);
        settings.addField(QStringLiteral("root"), DataType::text, 1000);
        settings.addField(QStringLiteral("key"), DataType::text, 1000);
        settings.addField(QStringLiteral("user"), DataType::integer);
        settings.open();
    }
    QString values() {
        return text(R"(select list(cast("initext" as varchar(100)), ',') from
                       (select * from "settings" order by cast("initext" as varchar(100))))");
    }
    Dataset settings{connection.get(), QStringLiteral("settings")};
};

TEST_F(DatasetNoRecordNumberTest, AnEditUpdatesOnlyTheRowWhoseValuesWereRead) {
    ASSERT_TRUE(settings.locate(QStringLiteral("initext"), QStringLiteral("b")));
    settings.edit();
    settings.fieldByName(QStringLiteral("initext")).setValue(QStringLiteral("c"));
    settings.post();
    EXPECT_EQ(values(), QStringLiteral("a,c"));
    // The delete follows the edit without a reload, so it must look for the row by the posted c;
    // the b first read no longer exists.
    settings.deleteRecord();
    EXPECT_EQ(values(), QStringLiteral("a"));
}

// ---- cached updates ---------------------------------------------------------------------------

class DatasetCachedTest : public DatasetEditTest {
protected:
    // Adds two rows directly, then reopens pelates so that it reads them with cached updates on.
    // Their numbers 100 and 101 lie well above those the generator hands out from 1, so a customer
    // added through the dataset sorts first in codes.
    void SetUp() override {
        DatasetEditTest::SetUp();
        sql(R"(insert into "pelates" ("Aa", "Kvdikos") values (100, 'OLD1'))");
        sql(R"(insert into "pelates" ("Aa", "Kvdikos") values (101, 'OLD2'))");
        pelates.close();
        pelates.setCachedUpdates(true);
        pelates.open();
    }
    QString codes() { return text(R"(select list("Kvdikos", ',') from (select * from "pelates" order by "Aa"))"); }
};

TEST_F(DatasetCachedTest, PostsStayInTheDatasetUntilApplied) {
    addCustomer(QStringLiteral("NEW"));
    pelates.locate(QStringLiteral("Kvdikos"), QStringLiteral("OLD1"));
    pelates.edit();
    field("Kvdikos").setValue(QStringLiteral("OLD1b"));
    pelates.post();
    pelates.edit();  // a second edit of the same row
    field("Kvdikos").setValue(QStringLiteral("OLD1c"));
    pelates.post();
    pelates.locate(QStringLiteral("Kvdikos"), QStringLiteral("OLD2"));
    pelates.deleteRecord();
    EXPECT_TRUE(pelates.updatesPending());
    EXPECT_EQ(codes(), QStringLiteral("OLD1,OLD2"));

    // The cached changes are one insert, two edits of row 100 and one delete. Both edits end in
    // OLD1c, OLD2 goes, and NEW comes first because its number is 1 against 100.
    pelates.applyUpdates();
    EXPECT_FALSE(pelates.updatesPending());
    EXPECT_EQ(codes(), QStringLiteral("NEW,OLD1c"));
    EXPECT_EQ(pelates.recordCount(), 2);
}

TEST_F(DatasetCachedTest, CancelUpdatesRestoresTheRowsAsRead) {
    addCustomer(QStringLiteral("NEW"));
    pelates.locate(QStringLiteral("Aa"), 100);
    pelates.edit();
    field("Kvdikos").setValue(QStringLiteral("changed"));
    pelates.post();
    pelates.locate(QStringLiteral("Aa"), 101);
    pelates.deleteRecord();
    // Undoes all three kinds of change: the added row disappears, the edited one gets its old code
    // back and the deleted one returns to its place.
    pelates.cancelUpdates();
    EXPECT_FALSE(pelates.updatesPending());
    QStringList held;
    for (pelates.first(); !pelates.eof(); pelates.next()) held.append(field("Kvdikos").asString());
    EXPECT_EQ(held, (QStringList{QStringLiteral("OLD1"), QStringLiteral("OLD2")}));
    EXPECT_EQ(codes(), QStringLiteral("OLD1,OLD2"));
}

TEST_F(DatasetCachedTest, ApplyWritesNothingWhenOneChangeFails) {
    pelates.locate(QStringLiteral("Aa"), 100);
    pelates.edit();
    field("Kvdikos").setValue(QStringLiteral("changed"));
    pelates.post();
    pelates.append();
    field("Aa").setValue(101);  // taken: the insert fails
    field("Kvdikos").setValue(QStringLiteral("dup"));
    // This post succeeds although 101 is taken, because with cached updates the table is not
    // touched before applyUpdates.
    pelates.post();
    // The change of row 100 would succeed by itself, yet it is not stored either, since
    // applyUpdates writes all or nothing. The changes stay pending, so correcting the number and
    // applying again is enough.
    EXPECT_THROW(pelates.applyUpdates(), DatabaseError);
    EXPECT_EQ(codes(), QStringLiteral("OLD1,OLD2"));
    EXPECT_TRUE(pelates.updatesPending());

    pelates.locate(QStringLiteral("Kvdikos"), QStringLiteral("dup"));
    pelates.edit();
    field("Aa").setValue(102);
    pelates.post();
    pelates.applyUpdates();
    EXPECT_EQ(codes(), QStringLiteral("changed,OLD2,dup"));
}

}  // namespace
}  // namespace velka::test
