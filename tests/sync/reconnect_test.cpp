// A connection that an earlier run lost is made again by the next run, with no new activation.
#include "pos/pos_reads.h"
#include "sync/sync_state.h"
#include "tests/sync/import_fixture.h"

namespace velka::test {
namespace {

using namespace Qt::Literals::StringLiterals;

class ReconnectTest : public ImportTest {
protected:
    // Ends every attachment to the database but the killer's own, as a server restart would.
    static void cutAttachments(const QString& path) {
        db::Connection killer(embeddedParams(path));
        killer.open();
        killer.execute(u"delete from mon$attachments where mon$attachment_id <> current_connection"_s);
        killer.close();
    }
    void placeOrder(int id) {
        order(id, 12, pos::serverClock(pos));
        pos.close();  // the test's own POS connection is cut too; it opens again when needed
    }
    bool imported(int id) {
        return erpValue(u"select count(*) from \"pvlhseis\" where \"Sxetika\" = ?"_s, {u"^%1"_s.arg(id)}).toInt() == 1;
    }
};

TEST_F(ReconnectTest, BothConnectionsCutBetweenRunsAreMadeAgainByTheNextRunItself) {
    customer(12, u"ΠΑΠΑΔΟΠΟΥΛΟΣ"_s, pos::serverClock(pos).date());
    placeOrder(900);
    ASSERT_TRUE(syncDocs().ok);

    // As a restart of the one server of both databases: not a single run fails for it.
    pos.open();
    placeOrder(901);
    cutAttachments(erpPath);
    cutAttachments(posPath);
    const sync::RunSummary next = connector.syncDocuments();
    ASSERT_TRUE(next.ok) << next.error.toStdString();
    EXPECT_TRUE(imported(901));
}

TEST_F(ReconnectTest, APosAttachmentCutBetweenRunsIsMadeAgainWithinTheNextRun) {
    customer(12, u"ΠΑΠΑΔΟΠΟΥΛΟΣ"_s, pos::serverClock(pos).date());
    placeOrder(900);
    ASSERT_TRUE(syncDocs().ok);

    pos.open();
    placeOrder(901);
    cutAttachments(posPath);
    const sync::RunSummary next = connector.syncDocuments();
    ASSERT_TRUE(next.ok) << next.error.toStdString();
    EXPECT_TRUE(imported(901));
}

}  // namespace
}  // namespace velka::test
