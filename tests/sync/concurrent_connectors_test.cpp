// Connectors side by side through the server on 127.0.0.1, as whole processes: two POS
// databases into one ERP with distinct prefixes and the same document type; two processes
// on the same POS and ERP; and the ERP attachment cut in the middle of a run. Skips when no
// server answers.
#include "tests/support/test_database.h"
#include "tests/sync/connector_process.h"
#include "tools/tcp_relay/tcp_relay.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace velka::test {
namespace {

using namespace Qt::Literals::StringLiterals;

class ConcurrentConnectorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!serverAvailable()) GTEST_SKIP() << "no Firebird server on 127.0.0.1";
        QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                 QFileDevice::ReadOther | QFileDevice::WriteOther |
                                                 QFileDevice::ExeOther);
    }
    void TearDown() override {
        for (const db::ConnectionParams& p : created) {
            try {
                db::Connection::dropDatabase(p);
            } catch (const db::DatabaseError&) {
            }
        }
    }

    db::ConnectionParams server(const QString& name) {
        created.push_back(serverParams(folder.path() + u'/' + name));
        return created.back();
    }

    // Runs `command` on every home at once; returns their exit codes.
    static std::vector<int> runTogether(const std::vector<const ConnectorHome*>& homes, const QString& command) {
        std::vector<std::unique_ptr<QProcess>> processes;
        for (const ConnectorHome* home : homes) processes.push_back(home->start(command));
        std::vector<int> codes;
        for (auto& process : processes) {
            if (!process->waitForFinished(180000)) process->kill();
            codes.push_back(process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1);
        }
        return codes;
    }

    static int count(db::Connection& erp, const QString& sql) { return erp.queryValue(sql).toInt(); }
    // Names or codes that appear more than once in a table's column.
    static int repeated(db::Connection& erp, const char* table, const char* column) {
        return count(erp, u"select count(*) from (select \"%2\" from \"%1\" group by 1 having count(*) > 1)"_s.arg(
                              QString::fromUtf8(table), QString::fromUtf8(column)));
    }

    // The orders a first run imports: those with a date.
    const QString importedOrders = u"select count(*) from ORDERS where ORDERDATE is not null"_s;
    QTemporaryDir folder{u"/tmp/velka-server-db/concurrent-XXXXXX"_s};
    std::vector<db::ConnectionParams> created;
};

TEST_F(ConcurrentConnectorsTest, TwoPosDatabasesIntoOneErpAtOnceKeepEveryOrderOnceAndNumbersUnique) {
    const db::ConnectionParams erpParams = server(u"erp.fdb"_s);
    makeErpDatabase(erpParams);
    const db::ConnectionParams posA = makePosDatabase(server(u"pos-a.fdb"_s), 80, 3);
    const db::ConnectionParams posB = makePosDatabase(server(u"pos-b.fdb"_s), 80, 4, 100000);
    const ConnectorHome a(erpParams, posA);
    const ConnectorHome b(erpParams, posB, Prefixes{u"BC"_s, u"BP"_s, u"BA"_s, u"BS"_s});

    EXPECT_EQ(runTogether({&a, &b}, u"sync-products"_s), (std::vector<int>{0, 0}))
        << a.log().toStdString() << b.log().toStdString();
    EXPECT_EQ(runTogether({&a, &b}, u"sync-docs"_s), (std::vector<int>{0, 0}))
        << a.log().toStdString() << b.log().toStdString();

    db::Connection erp(erpParams);
    erp.open();
    int orders = 0;
    for (const db::ConnectionParams& p : {posA, posB}) {
        db::Connection pos(p);
        pos.open();
        orders += count(pos, importedOrders);
    }
    EXPECT_EQ(count(erp, u"select count(*) from \"pvlhseis\" where \"Sxetika\" starting with '^'"_s), orders);
    EXPECT_EQ(repeated(erp, "pvlhseis", "Sxetika"), 0);
    EXPECT_EQ(repeated(erp, "doy", "Titlos"), 0);
    EXPECT_EQ(repeated(erp, "omades", "Omada"), 0);
    EXPECT_EQ(repeated(erp, "apouhkh", "Kvdikos"), 0);
    EXPECT_EQ(repeated(erp, "pelates", "Kvdikos"), 0);
    EXPECT_EQ(numbersProblem(erp).toStdString(), "");
}

TEST_F(ConcurrentConnectorsTest, TwoProcessesOnOnePosGiveOneDocumentPerOrder) {
    const db::ConnectionParams erpParams = server(u"erp.fdb"_s);
    makeErpDatabase(erpParams);
    const db::ConnectionParams pos = makePosDatabase(server(u"pos.fdb"_s), 100, 5);
    const ConnectorHome window(erpParams, pos), service(erpParams, pos);

    EXPECT_EQ(runTogether({&window, &service}, u"sync-products"_s), (std::vector<int>{0, 0}))
        << window.log().toStdString() << service.log().toStdString();
    EXPECT_EQ(runTogether({&window, &service}, u"sync-docs"_s), (std::vector<int>{0, 0}))
        << window.log().toStdString() << service.log().toStdString();

    db::Connection erp(erpParams);
    erp.open();
    db::Connection posConnection(pos);
    posConnection.open();
    EXPECT_EQ(count(erp, u"select count(*) from \"pvlhseis\" where \"Sxetika\" starting with '^'"_s),
              count(posConnection, importedOrders));
    EXPECT_EQ(repeated(erp, "pvlhseis", "Sxetika"), 0);
    EXPECT_EQ(repeated(erp, "doy", "Titlos"), 0);
    EXPECT_EQ(repeated(erp, "omades", "Omada"), 0);
    EXPECT_EQ(repeated(erp, "apouhkh", "Kvdikos"), 0);
    EXPECT_EQ(repeated(erp, "pelates", "Kvdikos"), 0);
    EXPECT_EQ(numbersProblem(erp).toStdString(), "");
}

// The ERP server goes away in the middle of a run (a relay between the connector and the
// server is closed, so reconnecting is refused too): the run ends as a lost database, keeps no
// half-written document, and once the server is back the next run gives what a clean run gives.
TEST_F(ConcurrentConnectorsTest, AServerGoneMidRunLeavesNoHalfDocumentAndTheNextRunConverges) {
    const db::ConnectionParams pos = makePosDatabase(server(u"pos.fdb"_s), 150, 6);
    const db::ConnectionParams cleanParams = server(u"clean.fdb"_s);
    makeErpDatabase(cleanParams);
    const ConnectorHome cleanHome(cleanParams, pos);
    ASSERT_EQ(cleanHome.run(u"sync-products"_s), 0) << cleanHome.log().toStdString();
    ASSERT_EQ(cleanHome.run(u"sync-docs"_s), 0) << cleanHome.log().toStdString();
    db::Connection clean(cleanParams);
    clean.open();
    const ErpContents expected = readErpContents(clean);

    const db::ConnectionParams erpParams = server(u"erp.fdb"_s);
    makeErpDatabase(erpParams);
    tools::TcpRelay relay(erpParams.port);
    db::ConnectionParams throughRelay = erpParams;
    throughRelay.port = relay.port();
    const ConnectorHome home(throughRelay, pos);
    ASSERT_EQ(home.run(u"sync-products"_s), 0) << home.log().toStdString();

    db::Connection admin(erpParams);
    admin.open();
    auto process = home.start(u"sync-docs"_s);
    // Cut once the run is writing documents.
    bool cut = false;
    while (!cut && !process->waitForFinished(10)) {
        if (count(admin, u"select count(*) from \"pvlhseis\""_s) < 5) continue;
        relay.stop();
        cut = true;
    }
    process->waitForFinished(60000);
    ASSERT_TRUE(cut) << "the run ended before the cut";
    EXPECT_EQ(process->exitCode(), 3) << home.log().toStdString();
    EXPECT_TRUE(home.log().contains(u"Connection lost to the database "_s + throughRelay.connectString()))
        << home.log().toStdString();

    const ErpContents killed = readErpContents(admin);
    for (const auto& [reference, rows] : killed.documents)
        EXPECT_EQ(rows.join(u'\n').toStdString(), expected.documents.at(reference).join(u'\n').toStdString())
            << "a half-written document";
    EXPECT_EQ(numbersProblem(admin).toStdString(), "");

    relay.start();
    ASSERT_EQ(home.run(u"sync-docs"_s), 0) << home.log().toStdString();
    const ErpContents after = readErpContents(admin);
    EXPECT_EQ(after.masterRows.join(u'\n').toStdString(), expected.masterRows.join(u'\n').toStdString());
    EXPECT_TRUE(after.documents == expected.documents);
    EXPECT_EQ(numbersProblem(admin).toStdString(), "");
}

}  // namespace
}  // namespace velka::test
