// A database call that runs longer than the call limit ($VELKA_DB_CALL_TIMEOUT, set to 2 s for
// this program) is cancelled on the server and fails with an error that says so; the connection
// goes on working.
#include <gtest/gtest.h>
#include <QElapsedTimer>

#include "db/connection.h"
#include "db/database_error.h"
#include "tests/support/test_database.h"

namespace velka::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// Before any call reads the limit.
const bool limitSet = qputenv("VELKA_DB_CALL_TIMEOUT", "2");

TEST(CallTimeoutTest, ACallThatRunsTooLongIsCancelledWithAnErrorSayingSo) {
    ASSERT_TRUE(limitSet);
    ScratchDatabase database;
    const auto connection = database.connect();
    QElapsedTimer clock;
    clock.start();
    try {
        // Minutes of work on the server.
        connection->execute(
            u"execute block as declare i bigint = 0; begin while (i < 20000000000) do i = i + 1; end"_s);
        FAIL() << "the call ran to its end";
    } catch (const db::DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(u"did not answer within 2 s"_s)) << e.message().toStdString();
        EXPECT_FALSE(e.connectionLost());
    }
    EXPECT_LT(clock.elapsed(), 15000);
    EXPECT_EQ(connection->queryValue(u"select 1 from rdb$database"_s).toInt(), 1) << "the connection goes on";
    connection->close();
}

}  // namespace
}  // namespace velka::test
