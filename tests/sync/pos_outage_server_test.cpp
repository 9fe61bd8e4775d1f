// The POS server made unreachable between two runs of one connector, and reachable again: the
// run during the outage fails with a message naming the POS database, and the next run
// connects again by itself and imports. The shared server is never stopped: the connector
// reaches it through a relay that the test stops and starts.
#include "schema/schema.h"
#include "tests/sync/import_fixture.h"
#include "tools/tcp_relay/tcp_relay.h"

namespace velka::test {
namespace {

using namespace Qt::Literals::StringLiterals;

class PosOutageTest : public ImportTest {
protected:
    void SetUp() override {
        if (!serverAvailable()) GTEST_SKIP() << "no Firebird server on 127.0.0.1:3050";
        serverPos = std::make_unique<ScratchDatabase>(Engine::server, u"velka_outage_pos.fdb"_s);
        writer = serverPos->connect();
        schema::runSqlScript(*writer, schema::posScript());
        relay.start();
        setVelka("dbserver", u"127.0.0.1"_s);
        setVelka("dbport", QString::number(relay.port()));
        setVelka("dbdatabase", serverPos->path());
        setVelka("dbpassword", serverPassword());
    }
    void TearDown() override {
        relay.stop();
        connector.posDatabase.close();
        if (writer) writer->close();
    }

    void placeOrder(int id) {
        writer->execute(
            u"insert into ORDERS (ID, CUSTOMER, ORDERDATE, SHIFTDATE, SHIFT) "
            "values (?, 12, current_timestamp, current_date, 'A')"_s,
            {id});
    }
    bool imported(int id) {
        return erpValue(u"select count(*) from \"pvlhseis\" where \"Sxetika\" = ?"_s, {u"^%1"_s.arg(id)}).toInt() == 1;
    }

    tools::TcpRelay relay{3050};
    std::unique_ptr<ScratchDatabase> serverPos;
    std::unique_ptr<db::Connection> writer;  // the till: writes straight to the server
};

TEST_F(PosOutageTest, TheRunAfterTheServerIsBackConnectsAgainAndImports) {
    writer->execute(
        u"insert into CUSTOMERS (ID, NAME, ADDRESS, ADDRESSNUM, REGION, REGISTERDATE) "
        "values (12, 'ΠΑΠΑΔΟΠΟΥΛΟΣ', 'Ερμού', '5', 0, current_date)"_s);
    placeOrder(900);
    const sync::RunSummary before = syncDocs();
    ASSERT_TRUE(before.ok) << before.error.toStdString();
    ASSERT_TRUE(imported(900));

    relay.stop();
    placeOrder(901);
    const sync::RunSummary during = connector.syncDocuments();
    EXPECT_FALSE(during.ok);
    EXPECT_TRUE(during.error.contains(u"POS database"_s)) << during.error.toStdString();
    EXPECT_FALSE(imported(901));

    const sync::RunSummary stillAway = connector.syncDocuments();  // not connected at its start
    EXPECT_FALSE(stillAway.ok);
    EXPECT_TRUE(stillAway.error.contains(u"POS database"_s) && stillAway.error.contains(u"dbserver"_s))
        << stillAway.error.toStdString();

    relay.start();
    const sync::RunSummary after = connector.syncDocuments();
    ASSERT_TRUE(after.ok) << after.error.toStdString();
    EXPECT_TRUE(imported(901));
}

}  // namespace
}  // namespace velka::test
