// Connection tests that run on both engines: the fixtures and helpers shared by the embedded
// test program and the server test program, each of which instantiates them for its engine.
#pragma once

#include "db/connection.h"
#include "tests/support/test_database.h"

#include <gtest/gtest.h>
#include <functional>
#include <ostream>

namespace velka::db::conntest {

using test::Engine;
using test::ScratchDatabase;

inline const QString kGreek = QStringLiteral("Καλημέρα κόσμε, ΤΑΒΕΡΝΑ «Ο Μύλος» ΐΰ");

// Runs `body` and returns the DatabaseError it raises (fails the test when it raises none).
template <class Body>
DatabaseError errorOf(Body&& body) {
    try {
        body();
    } catch (const DatabaseError& e) {
        return e;
    }
    ADD_FAILURE() << "no DatabaseError was raised";
    return DatabaseError::layer(QString());
}

inline bool contains(const QString& text, const char* part) { return text.toLower().contains(QString::fromUtf8(part)); }

// A scratch database on the engine of the test with a table t and an open connection.
class ConnectionTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (GetParam() == Engine::server && !test::serverAvailable()) GTEST_SKIP() << "no Firebird server on 127.0.0.1";
        database = std::make_unique<ScratchDatabase>(GetParam());
        connection = database->connect();
        connection->execute(
            QStringLiteral("create table t (id integer not null primary key, name varchar(60), "
                           "notes blob sub_type text)"));
    }
    void TearDown() override {
        connection.reset();
        database.reset();
    }
    int rows(Connection& c) { return c.queryValue(QStringLiteral("select count(*) from t")).toInt(); }

    std::unique_ptr<ScratchDatabase> database;
    std::unique_ptr<Connection> connection;
};

// Opening failures, one row per way to fail: every one passes onError first.
struct OpenFailure {
    const char* name;
    bool needsServer;
    std::function<void(ConnectionParams&, const QString& folder)> setUp;
    const char* expected;  // lower-case part of the message
};

inline void PrintTo(const OpenFailure& failure, std::ostream* out) { *out << failure.name; }

class OpenFailureTest : public ::testing::TestWithParam<OpenFailure> {};

inline std::string engineName(const ::testing::TestParamInfo<Engine>& info) {
    return info.param == Engine::server ? "server" : "embedded";
}

}  // namespace velka::db::conntest
