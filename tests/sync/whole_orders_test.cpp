// Every sale reaches the ERP whole or is held and named: a document is written only with its
// customer (brought in from the POS on demand) and every line; orders the stamp misses are caught
// up over the last days; an order whose POS content did not change is never rewritten, whatever
// an ERP user did to its document; and every summary adds up.
#include "pos/pos_reads.h"
#include "sync/held_rows.h"
#include "sync/imported_orders.h"
#include "sync/sync_state.h"
#include "tests/sync/import_fixture.h"

#include <QFileInfo>

namespace velka::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// Fixture for document sync runs between a test POS and a test ERP. A document is tied to its
// order by Sxetika, the order id behind a caret: '^900' for order 900. In a run's imports, entry 0
// is the customers and entry 1 the orders. The tests fill the POS, run the sync, and check the ERP
// tables as well as the summary.
class WholeOrdersTest : public ImportTest {
protected:
    QDateTime posNow() { return pos::serverClock(pos); }

    // Customer 12 and products 5 and 8 in the POS and the ERP.
    void catalogue() {
        // Registered today, so a document run picks the customer up by date. Only products are
        // synced in this helper; the customer reaches the ERP with the first document run.
        customer(12, u"ΠΑΠΑΔΟΠΟΥΛΟΣ ΓΙΩΡΓΟΣ"_s, posNow().date());
        category(1, u"Σουβλάκια"_s);
        kind(5, 1, u"Σουβλάκι"_s, 2400, 12.40);
        kind(8, 1, u"Νερό"_s, 1300, 3);
        ASSERT_TRUE(syncProducts().ok);
    }
    // Order `id` of `customer` with two lines: products 5 and 8.
    void twoLineOrder(int id, int customer, const QDateTime& placed) {
        order(id, customer, placed);
        // Line ids derive from the order id: order 900 gets 9001 and 9002, which leaves 9003 free
        // for a test that adds a third line.
        detail(id * 10 + 1, id, 5, 2, 12.40, 2400);
        detail(id * 10 + 2, id, 8, 1, 3, 1300);
    }

    QVariant documentValue(int id, const char* column) {
        // A column name cannot be a bound parameter, so it is put into the SQL text; the order
        // reference is bound.
        return erpValue(u"select \"%1\" from \"pvlhseis\" where \"Sxetika\" = ?"_s.arg(QString::fromUtf8(column)),
                        {u"^%1"_s.arg(id)});
    }
    int lineCount(int id) {
        return erpValue(
                   u"select count(*) from \"grammes\" g join \"pvlhseis\" p on p.\"Aa\" = g.\"Aapar\" "
                   "where p.\"Sxetika\" = ?"_s,
                   {u"^%1"_s.arg(id)})
            .toInt();
    }
    // The document exists with its customer and `lines` lines.
    void expectWhole(int id, int lines) {
        EXPECT_FALSE(documentValue(id, "Kvdikospelath").isNull()) << "order " << id;
        EXPECT_FALSE(documentValue(id, "Ariumospar").isNull()) << "order " << id;
        EXPECT_EQ(lineCount(id), lines) << "order " << id;
    }
    bool hasDocument(int id) {
        return erpValue(u"select count(*) from \"pvlhseis\" where \"Sxetika\" = ?"_s, {u"^%1"_s.arg(id)}).toInt() > 0;
    }
    // The last number given out for document type 40. Comparing it before and after a run shows
    // whether the run used up a number.
    int counter() { return erpValue(u"select \"Ariumos\" from \"eidhpar\" where \"Aa\" = 40"_s).toInt(); }

    // No document of the type lacks its customer or its lines.
    void expectNoEmptyDocument() {
        EXPECT_EQ(erpValue(u"select count(*) from \"pvlhseis\" p where p.\"Kvdikospelath\" is null or not exists "
                           "(select 1 from \"grammes\" g where g.\"Aapar\" = p.\"Aa\")"_s)
                      .toInt(),
                  0);
    }

    static void expectAddsUp(const sync::RunSummary& run) {
        // Confirmed orders are not part of the sum because they are not counted as read: with one
        // order updated and one confirmed, read is 1.
        for (const sync::ImportSummary& i : run.imports)
            EXPECT_EQ(i.read, i.created + i.updated + i.unchanged + i.skipped + i.heldRows())
                << i.name.toStdString() << "\n"
                << run.toText().toStdString();
    }
    // Held rows do not make a run fail, so this also serves the tests that expect an order to
    // wait.
    sync::RunSummary docs() {
        sync::RunSummary run = syncDocs();
        EXPECT_TRUE(run.ok) << run.error.toStdString();
        expectAddsUp(run);
        return run;
    }
};

TEST_F(WholeOrdersTest, ACustomerWithoutRegisterDateIsBroughtInForItsOrder) {
    catalogue();
    // A null of type QDate: with no register date the customer cannot be found by date, only
    // through the order that names it.
    customer(13, u"ΝΙΚΟΛΑΟΥ ΜΑΡΙΑ"_s, QVariant(QMetaType(QMetaType::QDate)));
    twoLineOrder(900, 13, posNow().addSecs(-60));

    const sync::RunSummary run = docs();
    expectWhole(900, 2);
    // Compares the document's customer key with the row coded RC13, so a link to customer 12 would
    // fail here.
    EXPECT_EQ(documentValue(900, "Kvdikospelath"),
              erpValue(u"select \"Aa\" from \"pelates\" where \"Kvdikos\" = 'RC13'"_s));
    EXPECT_EQ(run.imports.at(0).created, 2) << "customer 12 by its date, 13 for its order";
    EXPECT_EQ(run.imports.at(1).created, 1);
}

TEST_F(WholeOrdersTest, AnOrderWaitsBehindItsHeldCustomerThenGoesInWhole) {
    // The column is made again with room for 10 characters before any customer of this test is
    // imported, so that a long name cannot be stored.
    erp.erpDatabase.execute(u"alter table \"pelates\" drop \"Onoma\""_s);
    erp.erpDatabase.execute(u"alter table \"pelates\" add \"Onoma\" varchar(10)"_s);
    catalogue();
    customer(13, u"ΚΩΣΤΑΣ ΑΛΕΞΑΝΔΡΟΣΧΑΡΑΛΑΜΠΟΣ"_s, QVariant(QMetaType(QMetaType::QDate)));
    twoLineOrder(900, 13, posNow().addSecs(-60));

    const sync::RunSummary held = docs();
    EXPECT_FALSE(hasDocument(900));
    ASSERT_EQ(held.imports.at(1).held.size(), 1u) << held.toText().toStdString();
    EXPECT_TRUE(held.imports.at(1).held[0].reason.contains(u"customer 13 is held"_s));
    // The customer is held in its own import and the order in the next one, so one long name shows
    // up in both summaries.
    EXPECT_EQ(held.imports.at(0).heldRows(), 1);
    EXPECT_TRUE(sync::HeldRows(dataFolder).isHeld(u"ORDERS"_s, u"900"_s));

    // Only the POS row is corrected: the second word of the name goes from 20 letters to 6. The
    // next run has to retry the customer and its order by itself and release both.
    posSql(u"update CUSTOMERS set NAME = 'ΚΩΣΤΑΣ ΑΛΕΞΗΣ' where ID = 13"_s, {});
    const sync::RunSummary later = docs();
    expectWhole(900, 2);
    EXPECT_FALSE(sync::HeldRows(dataFolder).isHeld(u"ORDERS"_s, u"900"_s));
    EXPECT_FALSE(sync::HeldRows(dataFolder).isHeld(u"CUSTOMERS"_s, u"13"_s));
}

TEST_F(WholeOrdersTest, AnOrderWaitsForAHeldItemAndForAnItemNotYetImported) {
    // Narrowed before catalogue(), which already syncs products; the names of products 5 and 8
    // have 8 and 4 letters and still fit.
    erp.erpDatabase.execute(u"alter table \"apouhkh\" drop \"Perigrafh\""_s);
    erp.erpDatabase.execute(u"alter table \"apouhkh\" add \"Perigrafh\" varchar(10)"_s);
    catalogue();
    kind(6, 1, u"Μερίδα γύρος χοιρινός"_s, 2400, 9);  // too long for the ERP: held by Sync products
    ASSERT_TRUE(syncProducts().ok);
    twoLineOrder(900, 12, posNow().addSecs(-60));
    // The order's other two items are in the ERP, so this third line alone must keep the whole
    // document back.
    detail(9003, 900, 6, 1, 9, 2400);
    // Added after the last product sync, so product 7 is neither held nor imported, and order 901
    // waits for another reason than order 900.
    kind(7, 1, u"Πίτα"_s, 2400, 1);  // in the POS, not yet in the ERP
    twoLineOrder(901, 12, posNow().addSecs(-60));
    detail(9013, 901, 7, 1, 1, 2400);
    const int before = counter();

    const sync::RunSummary waiting = docs();
    EXPECT_FALSE(hasDocument(900));
    EXPECT_FALSE(hasDocument(901));
    EXPECT_EQ(counter(), before) << "no number taken for an order that waits";
    EXPECT_EQ(waiting.imports.at(1).heldRows(), 2) << waiting.toText().toStdString();
    EXPECT_TRUE(waiting.toText().contains(u"is held by Sync products"_s)) << waiting.toText().toStdString();
    EXPECT_TRUE(waiting.toText().contains(u"no item 'RP7'"_s)) << waiting.toText().toStdString();

    posSql(u"update KINDS set NAME = 'Γύρος' where ID = 6"_s, {});
    // This one sync brings in product 6, now with a name of 5 letters, and product 7, which clears
    // both reasons to wait.
    ASSERT_TRUE(syncProducts().ok);
    const sync::RunSummary later = docs();
    EXPECT_EQ(later.imports.at(1).created, 2) << later.toText().toStdString();
    expectWhole(900, 3);
    expectWhole(901, 3);
}

TEST_F(WholeOrdersTest, OrdersCommittedHoursAndDaysAfterTheirDateAreCaughtUp) {
    catalogue();
    // The orders below are dated before this stamp, so reading on from the stamp alone would miss
    // them.
    ASSERT_TRUE(syncDocs().ok);  // the stamp is now
    twoLineOrder(900, 12, posNow().addSecs(-2 * 3600));
    twoLineOrder(901, 12, posNow().addDays(-3));
    twoLineOrder(902, 12, posNow().addDays(-30));  // beyond catch_up_days: a reset or verify finds it

    const sync::RunSummary run = docs();
    expectWhole(900, 2);
    expectWhole(901, 2);
    EXPECT_FALSE(hasDocument(902));
    EXPECT_EQ(run.imports.at(1).created, 2);

    setVelka("catch_up_days", u"0"_s);
    // One day old, so well within the reach that found the three-day-old order 901; only the
    // setting of 0 keeps it out.
    twoLineOrder(903, 12, posNow().addDays(-1));
    docs();
    EXPECT_FALSE(hasDocument(903)) << "catch-up off";
}

TEST_F(WholeOrdersTest, ALineAddedAfterTheWindowArrivesAndUnchangedOrdersAreOnlyConfirmed) {
    catalogue();
    twoLineOrder(900, 12, posNow().addDays(-1));
    twoLineOrder(901, 12, posNow().addDays(-1));
    docs();
    expectWhole(900, 2);
    // The order keeps its old date and only its content changes, so the run must notice the new
    // line by comparing content.
    detail(9003, 900, 8, 2, 3, 1300);  // added the next day

    const sync::RunSummary run = docs();
    EXPECT_EQ(lineCount(900), 3);
    EXPECT_EQ(run.imports.at(1).updated, 1) << run.toText().toStdString();
    EXPECT_TRUE(run.imports.at(1).editsReplaced.isEmpty()) << "nobody edited the document in the ERP";
    EXPECT_EQ(run.imports.at(1).confirmed, 1) << "order 901 by its fingerprint alone";
    EXPECT_EQ(run.imports.at(1).read, 1);
}

TEST_F(WholeOrdersTest, AnErpEditOfAnUnchangedOrderIsKeptWithItsNumber) {
    catalogue();
    twoLineOrder(900, 12, posNow().addSecs(-60));
    docs();
    const QVariant number = documentValue(900, "Ariumospar");
    const int counterAfterImport = counter();
    // Changes every line of the document in the ERP and leaves the POS order as it was.
    erp.erpDatabase.execute(u"update \"grammes\" set \"Ekptvsh\" = 10 where \"Aapar\" = ?"_s,
                            {documentValue(900, "Aa")});

    const sync::RunSummary run = docs();  // within the window: read again
    EXPECT_EQ(run.imports.at(1).unchanged, 1);
    EXPECT_TRUE(run.imports.at(1).editsReplaced.isEmpty());
    // The smallest discount is still 10, so no line of the only document was written back from the
    // POS.
    EXPECT_EQ(erpValue(u"select min(\"Ekptvsh\") from \"grammes\""_s).toDouble(), 10);
    EXPECT_EQ(documentValue(900, "Ariumospar"), number);
    EXPECT_EQ(counter(), counterAfterImport);
}

TEST_F(WholeOrdersTest, DocumentsAnEarlierVersionLeftEmptyOrShortAreRepaired) {
    catalogue();
    // The inserts below select the customer and the item from the ERP by code; without this run
    // the one for RC12 would find no row and insert nothing.
    docs();  // customer 12 in the ERP; the stamp is now
    twoLineOrder(900, 12, posNow().addDays(-2));
    twoLineOrder(901, 12, posNow().addDays(-2));
    // As an earlier version wrote them: order 900 without customer, date, number or lines;
    // order 901 with its customer and date but one line short.
    erp.erpDatabase.execute(
        u"insert into \"pvlhseis\" (\"Aa\", \"Sxetika\", \"Parastatiko\") values (9000, '^900', 40)"_s);
    erp.erpDatabase.execute(
        u"insert into \"pvlhseis\" (\"Aa\", \"Sxetika\", \"Parastatiko\", \"Kvdikospelath\", \"Hmeromhnia\", "
        "\"Ariumospar\") select 9001, '^901', 40, \"Aa\", ?, 7 from \"pelates\" where \"Kvdikos\" = 'RC12'"_s,
        {posNow().addDays(-2)});
    erp.erpDatabase.execute(
        u"insert into \"grammes\" (\"Aa\", \"Aapar\", \"Eidos\", \"KvdikosEidoys\", \"Posothta\", \"order\") "
        "select 90011, 9001, \"Aa\", 'RP5', 2, 10 from \"apouhkh\" where \"Kvdikos\" = 'RP5'"_s);
    // Checks the setup: had the select on RP5 matched nothing, the order would have no line at all
    // and the short case would go untested.
    ASSERT_EQ(lineCount(901), 1);

    const sync::RunSummary run = docs();
    // Counted as updated, not created: the run finds the existing documents by their reference and
    // completes them.
    EXPECT_EQ(run.imports.at(1).updated, 2) << run.toText().toStdString();
    expectWhole(900, 2);
    expectWhole(901, 2);
    expectNoEmptyDocument();
}

TEST_F(WholeOrdersTest, ADryRunRemembersNothing) {
    catalogue();
    twoLineOrder(900, 12, posNow().addSecs(-60));
    activate();
    const sync::RunSummary preview = connector.previewDocuments();
    ASSERT_TRUE(preview.ok) << preview.error.toStdString();
    // The preview counts the document a real run would create, while the checks below show that
    // neither the ERP nor the record of imported orders has it.
    EXPECT_EQ(preview.imports.at(1).created, 1);
    EXPECT_FALSE(hasDocument(900));
    EXPECT_FALSE(sync::ImportedOrders(dataFolder, sync::ImportedOrders::Writes::readOnly).find(40, u"900"_s));

    // Had the preview recorded the order as imported, a real run could take it for unchanged and
    // leave its document unwritten.
    docs();
    EXPECT_TRUE(sync::ImportedOrders(dataFolder, sync::ImportedOrders::Writes::readOnly).find(40, u"900"_s));
    EXPECT_EQ(QFileInfo(sync::ImportedOrders::fileIn(dataFolder)).permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
}

}  // namespace
}  // namespace velka::test
