// A Firebird server of another version than the one the other tests use (Firebird 4 or 5,
// whose CURRENT_TIMESTAMP has a time zone and whose sums of 64-bit numbers are INT128), named
// by VELKA_TEST_OTHER_SERVER ("host:port") and VELKA_TEST_OTHER_SERVER_PASSWORD (SYSDBA).
// Skipped when they are not set. Every value reads as the server's own conversion to the
// types of Firebird 3 gives it, and whole runs of the connector go through on it.
#include "db/connection.h"
#include "pos/pos_reads.h"
#include "sync/sync_state.h"
#include "tests/sync/connector_process.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <iostream>
#include <limits>

namespace velka::test {
namespace {

using namespace Qt::Literals::StringLiterals;

class OtherServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString server = qEnvironmentVariable("VELKA_TEST_OTHER_SERVER");
        if (server.isEmpty()) GTEST_SKIP() << "VELKA_TEST_OTHER_SERVER is not set";
        QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                 QFileDevice::ReadOther | QFileDevice::WriteOther |
                                                 QFileDevice::ExeOther);
        host = server.section(u':', 0, 0);
        port = server.section(u':', 1, 1).toInt();
    }
    void TearDown() override {
        for (const db::ConnectionParams& p : created) {
            try {
                db::Connection::dropDatabase(p);
            } catch (const db::DatabaseError&) {
            }
        }
    }
    db::ConnectionParams params(const QString& name) {
        db::ConnectionParams p;
        p.server = host;
        p.port = port;
        p.database = folder.path() + u'/' + name;
        p.password = qEnvironmentVariable("VELKA_TEST_OTHER_SERVER_PASSWORD");
        created.push_back(p);
        return p;
    }
    static int majorVersion(db::Connection& c) {
        return c.queryValue(u"select rdb$get_context('SYSTEM', 'ENGINE_VERSION') from rdb$database"_s)
            .toString()
            .section(u'.', 0, 0)
            .toInt();
    }

    QString host;
    int port = 3050;
    QTemporaryDir folder{u"/tmp/velka-other-server-XXXXXX"_s};
    std::vector<db::ConnectionParams> created;
};

TEST_F(OtherServerTest, EveryValueReadsAsTheServerConvertsItToTheTypesOfFirebird3) {
    const db::ConnectionParams p = params(u"values.fdb"_s);
    db::Connection::createDatabase(p, 8192, db::Connection::Writes::async);
    db::Connection c(p);
    c.open();
    if (majorVersion(c) < 4) GTEST_SKIP() << "the server has none of the types of Firebird 4";
    c.execute(
        u"create table T (ID integer, TS timestamp with time zone, TM time with time zone, BIG int128, "
        "N numeric(38,2), D16 decfloat(16), D34 decfloat(34))"_s);
    c.execute(
        u"insert into T values (1, timestamp '2026-03-29 00:30:15.123 +02:00', time '21:30:00 -05:30', "
        "170141183460469231, -123456789012345.67, 0.1, 12345.678)"_s);
    c.execute(
        u"insert into T values (2, timestamp '2026-01-01 03:00:00 UTC', time '01:15:00 +02:00', "
        "-9223372036854775808, 0.07, -1.5E10, 1)"_s);
    c.execute(u"insert into T (ID) values (3)"_s);
    // Each value beside the server's own conversion of it.
    auto cursor = c.openCursor(
        u"select TS, cast(TS as timestamp), TM, cast(TM as time), BIG, cast(BIG as bigint), N, "
        "cast(N as double precision), D16, cast(D16 as double precision), D34, cast(D34 as double precision), "
        "current_timestamp, localtimestamp, sum(N) over (), sum(cast(ID as bigint)) over () from T order by ID"_s);
    int rows = 0;
    while (cursor->fetch()) {
        ++rows;
        for (int column = 0; column < 12; column += 2)
            EXPECT_EQ(cursor->value(column), cursor->value(column + 1)) << "row " << rows << " column " << column;
        // The session's wall clock, as LOCALTIMESTAMP gives it.
        EXPECT_LE(qAbs(cursor->value(12).toDateTime().msecsTo(cursor->value(13).toDateTime())), 1000);
        EXPECT_TRUE(cursor->value(14).isValid());
        EXPECT_EQ(cursor->value(15), QVariant(qint64(6)));
    }
    EXPECT_EQ(rows, 3);
    // The INT128 of a whole number within 64 bits is a whole number, also as a parameter.
    EXPECT_EQ(c.queryValue(u"select BIG from T where ID = 2"_s), QVariant(std::numeric_limits<qint64>::min()));
    EXPECT_EQ(c.queryValue(u"select count(*) from T where BIG = ? or ? is null"_s, {qint64(-1), QVariant()}).toInt(),
              3);
    c.execute(u"insert into T (ID, TS, BIG, D34) values (4, ?, ?, ?)"_s,
              {QDateTime(QDate(2026, 12, 14), QTime(9, 0)), qint64(42), 2.5});
    EXPECT_EQ(c.queryValue(u"select cast(TS as timestamp) from T where ID = 4"_s).toDateTime(),
              QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
    EXPECT_EQ(c.queryValue(u"select D34 from T where ID = 4"_s).toDouble(), 2.5);
    cursor.reset();
    c.close();
}

TEST_F(OtherServerTest, ThePosClockIsTheServersWallClock) {
    const db::ConnectionParams p = params(u"clock.fdb"_s);
    db::Connection::createDatabase(p, 8192, db::Connection::Writes::async);
    db::Connection c(p);
    c.open();
    const QDateTime clock = pos::serverClock(c);
    const QDateTime local = c.queryValue(u"select localtimestamp from rdb$database"_s).toDateTime();
    EXPECT_LE(qAbs(clock.msecsTo(local)), 2000) << "Firebird " << majorVersion(c);
    c.close();
}

// The test databases are files of this machine's engine: they reach the other server (whose
// on-disk structure may be newer) through a backup restored there, by the gbak of this machine.
void restoreOn(const db::ConnectionParams& local, const db::ConnectionParams& target) {
    const QString backup = local.database + u".fbk"_s;
    QProcess gbak;
    gbak.start(u"gbak"_s, {u"-b"_s, u"-user"_s, local.user, local.database, backup});
    ASSERT_TRUE(gbak.waitForFinished(120000));
    ASSERT_EQ(gbak.exitCode(), 0) << gbak.readAllStandardError().toStdString();
    gbak.start(u"gbak"_s, {u"-c"_s, u"-se"_s, u"%1/%2:service_mgr"_s.arg(target.server).arg(target.port), u"-user"_s,
                           target.user, u"-password"_s, target.password, backup, target.database});
    ASSERT_TRUE(gbak.waitForFinished(120000));
    ASSERT_EQ(gbak.exitCode(), 0) << gbak.readAllStandardError().toStdString();
}

TEST_F(OtherServerTest, SyncRunsGoThroughAndTakeEveryOrderOnce) {
    db::ConnectionParams localErp;
    localErp.database = folder.path() + u"/local-erp.fdb"_s;
    db::ConnectionParams localPos = localErp;
    localPos.database = folder.path() + u"/local-pos.fdb"_s;
    makeErpDatabase(localErp);
    makePosDatabase(localPos, 60, 7);
    const db::ConnectionParams erpParams = params(u"erp.fdb"_s);
    const db::ConnectionParams pos = params(u"pos.fdb"_s);
    restoreOn(localErp, erpParams);
    restoreOn(localPos, pos);
    const ConnectorHome home(erpParams, pos);
    ASSERT_EQ(home.run(u"sync-products"_s), 0) << home.log().toStdString();
    ASSERT_EQ(home.run(u"sync-docs"_s), 0) << home.log().toStdString();
    // Again from the stamp the POS clock gave: nothing doubled.
    ASSERT_EQ(home.run(u"sync-docs"_s), 0) << home.log().toStdString();

    db::Connection erp(erpParams);
    erp.open();
    db::Connection posConnection(pos);
    posConnection.open();
    const auto count = [](db::Connection& c, const QString& sql) { return c.queryValue(sql).toInt(); };
    EXPECT_EQ(count(erp, u"select count(*) from \"pvlhseis\" where \"Sxetika\" starting with '^'"_s),
              count(posConnection, u"select count(*) from ORDERS where ORDERDATE is not null"_s));
    EXPECT_EQ(
        count(erp, u"select count(*) from (select \"Sxetika\" from \"pvlhseis\" group by 1 having count(*) > 1)"_s), 0);
    EXPECT_EQ(numbersProblem(erp).toStdString(), "");
    std::cout << "ran on Firebird " << majorVersion(posConnection) << std::endl;
}

}  // namespace
}  // namespace velka::test
