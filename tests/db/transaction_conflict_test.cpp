// Two writers on one database through the server: how a transaction meets a row or a table
// another transaction holds, and the kind the error reports. Skips when no server answers.
#include "db/connection.h"
#include "tests/support/test_database.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <future>
#include <thread>

namespace velka::db {
namespace {

using namespace std::chrono_literals;

class TransactionConflictTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::serverAvailable()) GTEST_SKIP() << "no Firebird server on 127.0.0.1";
        database = std::make_unique<test::ScratchDatabase>(test::Engine::server, QStringLiteral("conflict.fdb"));
        first = database->connect();
        second = database->connect();
        first->execute(QStringLiteral("create table counter (id integer not null primary key, n integer)"));
        first->execute(QStringLiteral("create table names (name varchar(20))"));
        first->execute(QStringLiteral("insert into counter values (1, 10)"));
    }
    void TearDown() override {
        first.reset();
        second.reset();
        database.reset();
    }

    // Runs `body` on `second` and returns the kind of the error it raised (other: none).
    static ErrorKind kindOf(const std::function<void()>& body) {
        try {
            body();
        } catch (const DatabaseError& e) {
            return e.kind();
        }
        return ErrorKind::other;
    }

    std::unique_ptr<test::ScratchDatabase> database;
    std::unique_ptr<Connection> first, second;
    const QString bump = QStringLiteral("update counter set n = n + 1 where id = 1");
    const QString lockRow = QStringLiteral("select n from counter where id = 1 with lock");
};

// The server words a row wait that timed out as an update conflict; either way the work may
// succeed when run again.
TEST_F(TransactionConflictTest, AWaitForAHeldRowEndsAtTheLockTimeoutAsAConflict) {
    first->startTransaction();
    first->execute(bump);
    Transaction waiting(*second, TransactionOptions{1, {}});
    QElapsedTimer timer;
    timer.start();
    try {
        second->execute(bump);
        ADD_FAILURE() << "the held row was updated";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.isConcurrencyConflict()) << e.message().toStdString();
        EXPECT_FALSE(e.connectionLost());
    }
    EXPECT_LT(timer.elapsed(), 5000);
    first->rollback();
}

// A writer waits for the holder of a row; when the holder commits, an update fails with an
// update conflict, while a lock taken by "select ... with lock" goes on with the committed row.
TEST_F(TransactionConflictTest, AfterTheHolderCommitsAnUpdateConflictsAndALockReadsTheCommittedRow) {
    struct Outcome {
        ErrorKind kind = ErrorKind::other;
        int counter = 0;
    };
    for (const QString& statement : {bump, lockRow}) {
        first->startTransaction();
        first->execute(bump);
        std::promise<void> started;
        auto result = std::async(std::launch::async, [&] {
            Transaction waiting(*second, TransactionOptions{10, {}});
            started.set_value();
            Outcome outcome;
            try {
                second->queryValue(statement);
                outcome.counter = second->queryValue(QStringLiteral("select n from counter")).toInt();
            } catch (const DatabaseError& e) {
                outcome.kind = e.kind();
            }
            return outcome;
        });
        started.get_future().wait();
        std::this_thread::sleep_for(300ms);
        const int committed = first->queryValue(QStringLiteral("select n from counter")).toInt();
        first->commit();
        const Outcome outcome = result.get();
        if (statement == bump) {
            EXPECT_EQ(outcome.kind, ErrorKind::updateConflict);
        } else {
            EXPECT_EQ(outcome.kind, ErrorKind::other);
            EXPECT_EQ(outcome.counter, committed);
        }
    }
}

TEST_F(TransactionConflictTest, ProtectedTablesSerialiseLookUpThenInsert) {
    const TransactionOptions reserve{5, {QStringLiteral("NAMES")}};
    first->startTransaction(reserve);
    first->execute(QStringLiteral("insert into names values ('a')"));

    // The second start waits for the first to end, then sees its row.
    auto second_sees = std::async(std::launch::async, [&] {
        second->startTransaction(reserve);
        const int seen = second->queryValue(QStringLiteral("select count(*) from names where name = 'a'")).toInt();
        second->commit();
        return seen;
    });
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(second_sees.wait_for(0ms), std::future_status::timeout);
    first->commit();
    EXPECT_EQ(second_sees.get(), 1);

    // A reservation held longer than the other's time-out fails its start with lockTimeout.
    first->startTransaction(reserve);
    EXPECT_EQ(kindOf([&] {
                  second->startTransaction(TransactionOptions{1, {QStringLiteral("NAMES")}});
              }),
              ErrorKind::lockTimeout);
    EXPECT_FALSE(second->inTransaction());
    first->rollback();
}

}  // namespace
}  // namespace velka::db
