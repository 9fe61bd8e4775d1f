// Running a script: definitions are committed before the rows that follow them, and a failing
// statement takes back only the run of statements it belongs to.
#include <gtest/gtest.h>

#include "schema/schema.h"
#include "tests/support/test_database.h"

namespace velka::test {
namespace {

using namespace Qt::Literals::StringLiterals;

TEST(RunSqlScript, AFailingRowTakesBackItsRunButNotTheDefinitionsBefore) {
    ScratchDatabase database;
    auto connection = database.connect();
    const QString script =
        u"create table t (x integer not null);\n"
        "create generator g;\n"
        "insert into t values (1);\n"
        "insert into t values (null);\n"_s;
    EXPECT_THROW(schema::runSqlScript(*connection, script), db::DatabaseError);
    EXPECT_FALSE(connection->inTransaction());
    EXPECT_EQ(connection->queryValue(u"select count(*) from t"_s).toInt(), 0);
    EXPECT_EQ(connection->queryValue(u"select gen_id(g, 0) from rdb$database"_s).toInt(), 0);
}

TEST(RunSqlScript, RowsFollowTheirTablesAndDefinitionsFollowTheRows) {
    ScratchDatabase database;
    auto connection = database.connect();
    schema::runSqlScript(*connection,
                         u"create table t (x integer);\n"
                         "insert into t values (1);\n"
                         "insert into t values (2);\n"
                         "create generator g;\n"
                         "set generator g to 2;\n"
                         "update t set x = gen_id(g, 1);\n"_s);
    EXPECT_EQ(connection->queryValue(u"select sum(x) from t"_s).toInt(), 3 + 4);
}

}  // namespace
}  // namespace velka::test
