/*
 * Runs ReadQuery against a real scratch database whose one table holds three rows, built afresh
 * for each test. A test makes a query on the fixture's connection, asks for the row count
 * beforehand if it needs it, executes a statement and then reads fields by name while stepping
 * with next() until eof(). Field references are kept across rows and statements to show that they
 * follow the query. Failures are expected twice over: thrown to the caller and reported to the
 * connection's onError.
 */
#include "db/read_query.h"

#include "db/connection.h"
#include "tests/support/test_database.h"

#include <gtest/gtest.h>

namespace velka::db {
namespace {

class ReadQueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        connection = database.connect();
        // PRICE and COST differ in precision, and NAME and CODE in being varying or fixed, so that
        // one declared type can be tried against two column types.
        connection->execute(QStringLiteral(
            "create table kinds (id integer not null, name varchar(40) not null, price double precision, "
            "cost float, vat smallint, code char(5), notes blob sub_type text)"));
        const QString insert = QStringLiteral("insert into kinds values (?, ?, ?, ?, ?, ?, ?)");
        // Row 1 has a value in each column. Rows 1 and 3 share the vat 1300, which the counting
        // test selects by.
        connection->execute(
            insert, {1, QStringLiteral("Φραπέ"), 2.5, 1.25, 1300, QStringLiteral("A1"), QStringLiteral("σημείωση")});
        // COST, CODE and NOTES are NULL here, for the tests of empty values.
        connection->execute(insert, {2, QStringLiteral("Τοστ"), 3.0, QVariant(), 2400, QVariant(), QVariant()});
        connection->execute(insert, {3, QStringLiteral("Νερό"), 0.5, 0.2, 1300, QStringLiteral("C3"), QVariant()});
    }

    // NOTES is left out although "select *" returns it: a result may have more columns than are
    // declared. The last member is true for the two NOT NULL columns.
    static std::vector<ColumnDeclaration> declared() {
        return {{QStringLiteral("ID"), DataType::integer, 0, true}, {QStringLiteral("NAME"), DataType::text, 40, true},
                {QStringLiteral("PRICE"), DataType::floating},      {QStringLiteral("COST"), DataType::floating},
                {QStringLiteral("VAT"), DataType::smallint},        {QStringLiteral("CODE"), DataType::text, 5}};
    }

    // Declared before the connection, so it is destroyed after it: members go in reverse order,
    // and the database outlives its user.
    test::ScratchDatabase database;
    std::unique_ptr<Connection> connection;
};

TEST_F(ReadQueryTest, KnowsTheRowCountBeforeReadingAndVisitsEveryRow) {
    ReadQuery query(*connection, QStringLiteral("products"), declared());
    // Has to come before execute(), since the count is taken when the statement runs.
    query.setCountBeforeReading(true);
    // The blank at the start must not keep the statement from being counted.
    query.execute(QStringLiteral(" select * from kinds where vat = ? order by id"), {1300});
    EXPECT_TRUE(query.isActive());
    EXPECT_EQ(query.recordCount(), 2);
    // Names match in any case. The reference is taken once and gives the current row's value after
    // each next().
    Field& id = query.fieldByName(QStringLiteral("id"));
    std::vector<int> ids;
    std::vector<QString> names;
    // execute() already stands on the first row, so the loop reads before it steps. Calling next()
    // first would lose row 1.
    while (!query.eof()) {
        ids.push_back(id.asInteger());
        names.push_back(query.fieldByName(QStringLiteral("NAME")).asString());
        query.next();
    }
    EXPECT_EQ(ids, (std::vector<int>{1, 3}));
    EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("Φραπέ"), QStringLiteral("Νερό")}));
    // After the end every field reads empty.
    EXPECT_TRUE(id.isNull());
    // Looking up a column past the end does not throw; its value is just empty.
    EXPECT_EQ(query.fieldByName(QStringLiteral("NAME")).asString(), QString());
}

TEST_F(ReadQueryTest, EmptyResultCountsZeroAndIsAtItsEnd) {
    ReadQuery query(*connection, QStringLiteral("products"), declared());
    query.setCountBeforeReading(true);
    query.execute(QStringLiteral("select * from kinds where id = ?"), {99});
    EXPECT_EQ(query.recordCount(), 0);
    EXPECT_TRUE(query.eof());
    // The columns are known even when no row came back, so the lookup succeeds.
    EXPECT_EQ(query.fieldByName(QStringLiteral("ID")).asString(), QString());
}

TEST_F(ReadQueryTest, ReplacingTheStatementKeepsFieldsValid) {
    ReadQuery query(*connection, QStringLiteral("comquery"));
    query.setCountBeforeReading(true);
    query.execute(QStringLiteral("select * from kinds where id=2"));
    // This reference is held through all the statements below. The query has to keep the same
    // Field object alive and map it again, or the later reads would go through a dangling
    // reference.
    Field& name = query.fieldByName(QStringLiteral("name"));
    EXPECT_EQ(name.asString(), QStringLiteral("Τοστ"));
    EXPECT_EQ(query.fieldByName(QStringLiteral("COST")).asFloat(), 0.0);  // NULL reads 0
    // Executing again replaces the open statement; no close is needed in between.
    query.execute(QStringLiteral("select * from kinds where id=3"));
    EXPECT_EQ(name.asString(), QStringLiteral("Νερό"));
    // NAME is not in this result, so looking it up fails just like a column that never existed,
    // although its Field was handed out earlier.
    query.execute(QStringLiteral("select id from kinds"));
    EXPECT_THROW(query.fieldByName(QStringLiteral("name")), DatabaseError);
    EXPECT_THROW(query.fieldByName(QStringLiteral("nothing")), DatabaseError);
    // Back to the first statement: its columns are mapped again.
    query.execute(QStringLiteral("select * from kinds where id=2"));
    EXPECT_EQ(name.asString(), QStringLiteral("Τοστ"));
    // NAME now comes first and ID second, the reverse of the table. Fields mapped by position
    // would read each other's values.
    query.execute(QStringLiteral("select name, id from kinds where id=3"));
    EXPECT_EQ(name.asString(), QStringLiteral("Νερό"));
    EXPECT_EQ(query.fieldByName(QStringLiteral("id")).asInteger(), 3);
}

TEST_F(ReadQueryTest, RowCountIsNotKnownUnlessAskedFor) {
    ReadQuery query(*connection, QStringLiteral("categoryproducts"));
    query.execute(QStringLiteral("select * from kinds"));
    // An unknown count is an error and not 0, which a caller could take for an empty result.
    EXPECT_THROW(query.recordCount(), DatabaseError);
    EXPECT_FALSE(query.eof());
}

TEST_F(ReadQueryTest, DeclaredColumnsAreCheckedWhenTheQueryRuns) {
    struct Case {
        const char* name;
        ColumnDeclaration declaration;
        const char* statement;
        const char* message;  // nullptr: the open succeeds
    };
    // The match is strict for integers, where a smallint does not pass as integer, but wide for
    // floating, which accepts float, double precision and numeric. Messages call a double
    // precision column float.
    const Case cases[] = {
        {"missing column",
         {QStringLiteral("BRANCH"), DataType::integer},
         "select * from kinds",
         "Query products: the column BRANCH (declared integer) is not in the result of the statement"},
        {"text declared, integer found",
         {QStringLiteral("ID"), DataType::text, 10},
         "select * from kinds",
         "Query products: the column ID is declared text(10) but the result has integer"},
        {"integer declared, smallint found",
         {QStringLiteral("VAT"), DataType::integer},
         "select * from kinds",
         "Query products: the column VAT is declared integer but the result has smallint"},
        {"timestamp declared, float found",
         {QStringLiteral("PRICE"), DataType::dateTime},
         "select * from kinds",
         "Query products: the column PRICE is declared timestamp but the result has float"},
        {"float declared, double precision found",
         {QStringLiteral("PRICE"), DataType::floating},
         "select * from kinds",
         nullptr},
        {"float declared, float found", {QStringLiteral("COST"), DataType::floating}, "select * from kinds", nullptr},
        {"float declared, numeric found",
         {QStringLiteral("AMOUNT"), DataType::floating},
         "select cast(price as numeric(15,2)) as amount from kinds",
         nullptr},
        {"text declared, fixed text found",
         {QStringLiteral("CODE"), DataType::text, 5},
         "select * from kinds",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QString> seen;
        // Set again on each pass, because the handler writes to the `seen` of that pass.
        connection->onError = [&](Connection&, const DatabaseError& e) { seen.push_back(e.message()); };
        ReadQuery query(*connection, QStringLiteral("products"), {c.declaration});
        query.setCountBeforeReading(true);
        if (!c.message) {
            EXPECT_NO_THROW(query.execute(QString::fromUtf8(c.statement)));
            continue;
        }
        try {
            query.execute(QString::fromUtf8(c.statement));
            ADD_FAILURE() << "the query opened";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
            // The statement itself was valid; the failed column check still has to leave the query
            // closed.
            EXPECT_FALSE(query.isActive());
        }
        // Reported once, although the error comes from comparing columns and not from the server.
        EXPECT_EQ(seen.size(), 1u);
    }
}

TEST_F(ReadQueryTest, BlobsAreReadWhenTheirFieldIsAskedFor) {
    ReadQuery query(*connection, QStringLiteral("products"));
    query.execute(QStringLiteral("select id, notes from kinds order by id"));
    query.next();  // row 2 is current; row 1's memo was never read
    // Starts over at row 1, whose memo has to be readable although the first run passed it by.
    query.execute(QStringLiteral("select id, notes from kinds order by id"));
    EXPECT_EQ(query.fieldByName(QStringLiteral("notes")).asString(), QStringLiteral("σημείωση"));
    query.next();
    EXPECT_TRUE(query.fieldByName(QStringLiteral("notes")).isNull());
}

TEST_F(ReadQueryTest, ParametersAndStatementErrorsGoThroughTheConnection) {
    ReadQuery query(*connection, QStringLiteral("orders"));
    query.setCountBeforeReading(true);
    std::vector<QString> seen;
    connection->onError = [&](Connection&, const DatabaseError& e) { seen.push_back(e.message()); };
    // The scratch database has no table ORDERS, so the statement fails on its table.
    EXPECT_THROW(query.execute(QStringLiteral("select * from orders where orderdate >= '1/1/201'")), DatabaseError);
    // Counting is on, yet one failed execute() gives one report, not one for the count and another
    // for the statement.
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].toLower().contains(QStringLiteral("table unknown"))) << seen[0].toStdString();
    // A stamp the database cannot read as a date fails the same way.
    EXPECT_THROW(query.execute(QStringLiteral("select * from kinds where cast(id as date) >= 'x'")), DatabaseError);
}

}  // namespace
}  // namespace velka::db
