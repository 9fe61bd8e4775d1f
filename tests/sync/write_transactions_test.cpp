// The transaction wrappers of the imports against a second writer through the server: an
// order of a group runs again after a conflict, a failed order is undone alone while the orders
// before it commit, a batch undoes only the row that met a conflict, and a row held through
// every attempt fails with a message that says another writer held it.
#include "sync/write_transactions.h"
#include "tests/support/test_database.h"
#include "tools/tcp_relay/tcp_relay.h"
#include "util/errors.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace velka::sync {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

class WriteTransactionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::serverAvailable()) GTEST_SKIP() << "no Firebird server on 127.0.0.1";
        database = std::make_unique<test::ScratchDatabase>(test::Engine::server, u"writers.fdb"_s);
        connector = database->connect();
        other = database->connect();
        connector->execute(u"create table counter (id integer not null primary key, n integer)"_s);
        connector->execute(u"create table written (id integer)"_s);
        connector->execute(u"insert into counter values (1, 0)"_s);
    }
    void TearDown() override {
        connector.reset();
        other.reset();
        database.reset();
    }

    // The other writer changes the counter row and keeps it for `hold`, then commits.
    std::future<void> holdCounter(std::chrono::milliseconds hold) {
        other->startTransaction();
        other->execute(u"update counter set n = n + 100 where id = 1"_s);
        return std::async(std::launch::async, [this, hold] {
            std::this_thread::sleep_for(hold);
            other->commit();
        });
    }
    int value(const QString& sql) { return connector->queryValue(sql).toInt(); }

    std::unique_ptr<test::ScratchDatabase> database;
    std::unique_ptr<db::Connection> connector, other;
};

TEST_F(WriteTransactionsTest, AnOrderMeetingAConflictRunsAgainWholeAndCommitsOnce) {
    auto held = holdCounter(300ms);
    int attempts = 0, undone = 0;
    OrderGroup group(erp::ErpTransactions(*connector), {});
    group.order(
        u"Order 1"_s,
        [&] {
            ++attempts;
            connector->execute(u"insert into written values (1)"_s);
            connector->execute(u"update counter set n = n + 1 where id = 1"_s);  // waits, then conflicts once
        },
        [&] { ++undone; });
    group.finish();
    held.get();
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(undone, 1);
    EXPECT_EQ(value(u"select count(*) from written"_s), 1);
    EXPECT_EQ(value(u"select n from counter"_s), 101);
}

// The hooks of a group, counted.
struct GroupEvents {
    int begun = 0, committed = 0, abandoned = 0;
    OrderGroup::Hooks hooks() {
        OrderGroup::Hooks h;
        h.begun = [this] { ++begun; };
        h.committed = [this] { ++committed; };
        h.abandoned = [this] { ++abandoned; };
        return h;
    }
};

TEST_F(WriteTransactionsTest, AFailedOrderIsUndoneAloneAndTheOrdersBeforeItCommit) {
    GroupEvents events;
    int undone = 0;
    OrderGroup group(erp::ErpTransactions(*connector), events.hooks(), OrderGroup::Limits{10, 60000});
    group.order(
        u"Order 1"_s, [&] { connector->execute(u"insert into written values (1)"_s); }, [&] { ++undone; });
    EXPECT_THROW(group.order(
                     u"Order 2"_s,
                     [&] {
                         connector->execute(u"insert into written values (2)"_s);
                         connector->execute(u"insert into counter values (1, 0)"_s);  // the key is taken
                     },
                     [&] { ++undone; }),
                 db::DatabaseError);
    EXPECT_EQ(undone, 1);
    EXPECT_EQ(events.committed, 1);
    EXPECT_EQ(events.abandoned, 0);
    EXPECT_FALSE(connector->inTransaction());
    EXPECT_EQ(value(u"select count(*) from written where id = 1"_s), 1);
    EXPECT_EQ(value(u"select count(*) from written"_s), 1);
}

TEST_F(WriteTransactionsTest, AnOrderWithoutASavepointIsUndoneByItsOneStatementAndOneThatAskedForItWhole) {
    using Savepoint = OrderGroup::OrderSavepoint;
    GroupEvents events;
    int undone = 0;
    OrderGroup group(erp::ErpTransactions(*connector), events.hooks(), OrderGroup::Limits{10, 60000});
    const auto order = [&](int id, const std::function<void()>& body) {
        group.order(
            u"Order %1"_s.arg(id), body, [&] { ++undone; }, Savepoint::onRequest);
    };
    order(1, [&] { connector->execute(u"insert into written values (1)"_s); });
    // One statement that fails half-way: the engine undoes the whole statement.
    EXPECT_THROW(order(2,
                       [&] {
                           connector->execute(
                               u"execute block as begin insert into written values (2); "
                               "insert into counter values (1, 0); end"_s);  // the key is taken
                       }),
                 db::DatabaseError);
    // Two statements behind the savepoint the order asked for: the first is undone with the second.
    EXPECT_THROW(order(3,
                       [&] {
                           group.protectOrder();
                           connector->execute(u"insert into written values (3)"_s);
                           connector->execute(u"insert into counter values (1, 0)"_s);
                       }),
                 db::DatabaseError);
    // A conflict met by the one statement: the order runs again and goes in once.
    auto held = holdCounter(300ms);
    int attempts = 0;
    order(4, [&] {
        ++attempts;
        connector->execute(
            u"execute block as begin insert into written values (4); "
            "update counter set n = n + 1 where id = 1; end"_s);
    });
    group.finish();
    held.get();
    EXPECT_EQ(undone, 3);
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(events.abandoned, 0);
    EXPECT_EQ(value(u"select count(*) from written"_s), 2);
    EXPECT_EQ(value(u"select count(*) from written where id in (1, 4)"_s), 2);
    EXPECT_EQ(value(u"select n from counter"_s), 101);
}

TEST_F(WriteTransactionsTest, AGroupCommitsAtItsLimitAndAGroupLeftUnfinishedKeepsNothing) {
    GroupEvents events;
    {
        OrderGroup group(erp::ErpTransactions(*connector), events.hooks(), OrderGroup::Limits{2, 60000});
        for (int id = 1; id <= 3; ++id)
            group.order(
                u"Order %1"_s.arg(id), [&] { connector->execute(u"insert into written values (%1)"_s.arg(id)); },
                [] {});
        EXPECT_EQ(events.begun, 2);
        EXPECT_EQ(events.committed, 1);
    }  // an error on its way: the third order's group is rolled back
    EXPECT_EQ(events.abandoned, 1);
    EXPECT_FALSE(connector->inTransaction());
    EXPECT_EQ(value(u"select count(*) from written"_s), 2);
}

TEST_F(WriteTransactionsTest, ABatchUndoesOnlyTheRowThatMetAConflict) {
    int restored = 0;
    RowBatch batch(erp::ErpTransactions(*connector), {}, [&] { ++restored; });
    batch.row(u"row 1"_s, [&] { connector->execute(u"insert into written values (1)"_s); });
    auto held = holdCounter(300ms);
    int attempts = 0;
    batch.row(u"row 2"_s, [&] {
        ++attempts;
        connector->execute(u"insert into written values (2)"_s);
        connector->execute(u"update counter set n = n + 1 where id = 1"_s);
    });
    batch.finish();
    held.get();
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(restored, 1);
    EXPECT_EQ(value(u"select count(*) from written"_s), 2);
    EXPECT_EQ(value(u"select n from counter"_s), 101);
}

// Rows that ask for their savepoint only when they write twice: a row of one statement that met
// a conflict runs again alone, and one that asked for its savepoint is undone whole.
TEST_F(WriteTransactionsTest, ABatchRowWithoutASavepointRunsAgainAloneAfterAConflict) {
    using Savepoint = RowBatch::RowSavepoint;
    int restored = 0;
    RowBatch batch(erp::ErpTransactions(*connector), {}, [&] { ++restored; });
    batch.row(
        u"row 1"_s, [&] { connector->execute(u"insert into written values (1)"_s); }, Savepoint::onRequest);
    auto held = holdCounter(300ms);
    int attempts = 0;
    batch.row(
        u"row 2"_s,
        [&] {
            ++attempts;
            connector->execute(
                u"execute block as begin insert into written values (2); "
                "update counter set n = n + 1 where id = 1; end"_s);
        },
        Savepoint::onRequest);
    held.get();
    held = holdCounter(300ms);
    batch.row(
        u"row 3"_s,
        [&] {
            ++attempts;
            batch.protectRow();
            connector->execute(u"insert into written values (3)"_s);
            connector->execute(u"update counter set n = n + 1 where id = 1"_s);
        },
        Savepoint::onRequest);
    batch.finish();
    held.get();
    EXPECT_EQ(attempts, 4);
    EXPECT_EQ(restored, 2);
    EXPECT_EQ(value(u"select count(*) from written"_s), 3);
    EXPECT_EQ(value(u"select n from counter"_s), 202);
}

TEST_F(WriteTransactionsTest, ARowHeldThroughEveryAttemptUndoesItsBatchAndSaysAnotherWriterHeldIt) {
    int restored = 0;
    RowBatch batch(
        erp::ErpTransactions(*connector), {}, [&] { ++restored; }, RowBatch::Limits{100, 10000, 2, 1});
    batch.row(u"row 1"_s, [&] { connector->execute(u"insert into written values (1)"_s); });
    auto held = holdCounter(3s);
    try {
        batch.row(u"POS customer 7"_s, [&] { connector->execute(u"update counter set n = n + 1 where id = 1"_s); });
        ADD_FAILURE() << "the held row was written";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().startsWith(u"POS customer 7 was not written: another writer held its rows"_s))
            << e.message().toStdString();
    }
    held.get();
    EXPECT_FALSE(connector->inTransaction());
    EXPECT_GE(restored, 2);
    EXPECT_EQ(value(u"select count(*) from written"_s), 0);
}

TEST_F(WriteTransactionsTest, ABatchWhoseCommitLosesTheConnectionReportsTheLoss) {
    tools::TcpRelay relay(database->params().port);
    db::ConnectionParams throughRelay = database->params();
    throughRelay.port = relay.port();
    db::Connection cut(throughRelay);
    cut.open();
    // Reading memory back after the undo needs the connection the commit lost.
    RowBatch batch(erp::ErpTransactions(cut), {}, [&] { cut.queryValue(u"select count(*) from written"_s); });
    batch.row(u"row 1"_s, [&] { cut.execute(u"insert into written values (1)"_s); });
    relay.stop();
    try {
        batch.finish();
        ADD_FAILURE() << "the commit went through a closed relay";
    } catch (const db::DatabaseError& e) {
        EXPECT_TRUE(e.connectionLost()) << e.message().toStdString();
    }
    EXPECT_EQ(value(u"select count(*) from written"_s), 0);
}

}  // namespace
}  // namespace velka::sync
