#include "db/connection.h"

#include "tests/support/test_database.h"

#include <gtest/gtest.h>

namespace velka::db {
namespace {

using test::Engine;
using test::ScratchDatabase;

class EmbeddedConnectionTest : public ::testing::Test {
protected:
    ScratchDatabase database{Engine::embedded};
};

TEST_F(EmbeddedConnectionTest, OpensRunsStatementsAndReadsRows) {
    auto connection = database.connect();
    EXPECT_TRUE(connection->isConnected());
    connection->execute(QStringLiteral("create table t (id integer not null, name varchar(40))"));
    EXPECT_EQ(connection->execute(QStringLiteral("insert into t values (?, ?)"), {1, QStringLiteral("one")}), 1);
    connection->execute(QStringLiteral("insert into t values (?, ?)"), {2, QVariant()});
    auto cursor = connection->openCursor(QStringLiteral("select id, name from t order by id"));
    ASSERT_EQ(cursor->columns().size(), 2u);
    EXPECT_EQ(cursor->columns()[1].type, DataType::text);
    EXPECT_EQ(cursor->columns()[1].size, 40);
    ASSERT_TRUE(cursor->fetch());
    EXPECT_EQ(cursor->value(0), QVariant(1));
    EXPECT_EQ(cursor->value(cursor->columnIndex(QStringLiteral("NAME"))), QVariant(QStringLiteral("one")));
    ASSERT_TRUE(cursor->fetch());
    EXPECT_FALSE(cursor->value(1).isValid());
    EXPECT_FALSE(cursor->fetch());
    EXPECT_EQ(connection->queryValue(QStringLiteral("select count(*) from t")), QVariant(qint64(2)));
    connection->close();
    EXPECT_FALSE(connection->isConnected());
}

}  // namespace
}  // namespace velka::db
