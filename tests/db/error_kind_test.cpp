// The kind of a server error, read from its status codes, for the faults callers decide by.
#include "db/connection.h"
#include "db/dataset.h"
#include "tests/support/test_database.h"

#include <gtest/gtest.h>

namespace velka::db {
namespace {

// Provokes database faults and checks the ErrorKind that the thrown DatabaseError carries. SetUp
// builds a parent and a child table, a sequence and one parent row; kindOf then runs a statement
// against them and returns the kind it caught. The second test covers faults that need no bad
// statement: a database file that is not there, a declared field without a column, and a move on a
// closed dataset.
class ErrorKindTest : public ::testing::Test {
protected:
    void SetUp() override {
        connection = database.connect();
        connection->execute(QStringLiteral("create table parents (id integer not null primary key)"));
        connection->execute(QStringLiteral(
            "create table children (id integer not null primary key, parent integer references parents (id))"));
        connection->execute(QStringLiteral("create sequence gen_children_id"));
        // Makes a second insert of 1 a duplicate, and leaves 99 as a parent that does not exist.
        connection->execute(QStringLiteral("insert into parents values (1)"));
    }

    ErrorKind kindOf(const QString& sql) {
        try {
            // The test is case-sensitive, so queries in the table must start with a lower-case
            // "select".
            if (sql.startsWith(QLatin1String("select")))
                connection->queryValue(sql);  // a conversion fails as the row is fetched
            else
                connection->execute(sql);
        } catch (const DatabaseError& e) {
            return e.kind();
        }
        // Reported here because the returned value alone would not show it: one case expects
        // ErrorKind::other.
        ADD_FAILURE() << "no error: " << sql.toStdString();
        return ErrorKind::other;
    }

    // Declared before the connection, so the connection is destroyed first.
    test::ScratchDatabase database;
    std::unique_ptr<Connection> connection;
};

TEST_F(ErrorKindTest, EachFaultHasItsKind) {
    const struct {
        const char* sql;
        ErrorKind kind;
    } cases[] = {
        {"select * from nosuch", ErrorKind::missingObject},
        {"select nosuch from parents", ErrorKind::missingObject},
        {"select gen_id(gen_nosuch_id, 1) from rdb$database", ErrorKind::missingObject},
        {"insert into parents values (1)", ErrorKind::uniqueViolation},
        {"insert into children values (1, 99)", ErrorKind::foreignKeyViolation},
        {"select cast('abc' as integer) from rdb$database", ErrorKind::conversion},
        {"select * from", ErrorKind::other},
    };
    for (const auto& c : cases) EXPECT_EQ(kindOf(QString::fromLatin1(c.sql)), c.kind) << c.sql;
}

TEST_F(ErrorKindTest, ADatabaseThatCannotBeOpenedCountsAsLostAndADeclaredFieldItsTableLacksAsMissing) {
    ConnectionParams params = database.params();
    // Changes the path to one where no file exists, keeping the other parameters valid.
    params.database += QStringLiteral(".none");
    Connection missing(params);
    try {
        missing.open();
        ADD_FAILURE() << "a missing database file was opened";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::connectionLost) << e.message().toStdString();
    }

    Dataset parents(connection.get(), QStringLiteral("parents"));
    parents.setSql(QStringLiteral("select * from parents"));
    parents.addField(QStringLiteral("ID"), DataType::integer);
    // The table has only the column id, so the open fails on this field and not on "ID".
    parents.addField(QStringLiteral("NAME"), DataType::text, 40);
    try {
        parents.open();
        ADD_FAILURE() << "a dataset opened without its declared field";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::missingObject) << e.message().toStdString();
    }
    try {
        // The failed open left the dataset closed, which is the state this check needs.
        parents.first();
        ADD_FAILURE() << "a closed dataset moved";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::notOpen) << e.message().toStdString();
    }
}

}  // namespace
}  // namespace velka::db
