/*
 * Checks how POS orders become numbered ERP documents with lines and totals, and which orders are
 * held instead. Tests insert POS rows through the fixture, sync products so that order lines find
 * their ERP items, sync documents, and then read the ERP tables with plain SQL. A document is
 * found again by "^" and its order's ID in Sxetika. The counter of document type 40 is the state
 * to watch: it starts at 215 and moves by one for each document written, so it also shows writes
 * that should not have happened. Setting lastupdate_doc back makes a later run read old orders
 * again.
 */
#include "tests/sync/import_fixture.h"

#include <cmath>

namespace velka::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// Inherits the fixture's constructors so that the suite can be built on a given ERP flavour; built
// without an argument it uses the programs' own schema.
class OrderImportTest : public ImportTest {
protected:
    using ImportTest::ImportTest;
    // The worked example: customer 12, products 5 and 8, ingredient 3, order 900.
    void workedExample() {
        customer(12, u"ΠΑΠΑΔΟΠΟΥΛΟΣ ΓΙΩΡΓΟΣ"_s);
        category(1, u"Σουβλάκια"_s);
        kind(5, 1, u"Σουβλάκι"_s, 2400, 12.40);
        kind(8, 1, u"Νερό"_s, 1300, 3);
        ingredient(3, u"Κρεμμύδι"_s, 0);
        // The spaces, small letters and accent are deliberate: the document must carry the comment
        // trimmed, in capitals and without accents.
        order(900, 12, QDateTime(QDate(2025, 3, 1), QTime(20, 15)), u"  χωρίς σάλτσα "_s);
        detail(1, 900, 5, 2, 12.40, 2400);
        included(1, 1, 3, u"χωρίς"_s, 1, 0);
        detail(2, 900, 8, 1, 3, 1300);
        // Fixes the next number and the series, so that tests can expect exact values. Document
        // type 40 is the one the orders go to.
        erp.erpDatabase.execute(u"update \"eidhpar\" set \"Ariumos\" = 215, \"Seira\" = 'A' where \"Aa\" = 40"_s);
    }

    // The column is put into the statement as a quoted name and so must be spelled as in the
    // schema; the order's key is bound, with 900 becoming "^900".
    QVariant documentValue(int order, const char* column) {
        return erpValue(u"select \"%1\" from \"pvlhseis\" where \"Sxetika\" = ?"_s.arg(QString::fromUtf8(column)),
                        {u"^%1"_s.arg(order)});
    }
    // The number the next document will get, not the last one given: at 215, one document takes
    // 215 and leaves 216.
    int counter() { return erpValue(u"select \"Ariumos\" from \"eidhpar\" where \"Aa\" = 40"_s).toInt(); }
    int documentCount(int order) {
        return erpValue(u"select count(*) from \"pvlhseis\" where \"Sxetika\" = ?"_s, {u"^%1"_s.arg(order)}).toInt();
    }

    // Filled by position from the cursor in linesOf(), so the fields must keep the order of the
    // selected columns.
    struct LineRow {
        QString code;
        QString description;
        int position;
        double vat, price, quantity;
    };
    // Lines hang on the document's Aa, so the order's key has to go through pvlhseis. Sorting by
    // position lets tests index the result.
    std::vector<LineRow> linesOf(int order) {
        std::vector<LineRow> lines;
        auto cursor = erp.erpDatabase.openCursor(
            u"select g.\"KvdikosEidoys\", g.\"PerigrafhEidoys\", g.\"order\", g.\"fpa_\", g.\"Timh\", g.\"Posothta\" "
            "from \"grammes\" g join \"pvlhseis\" p on p.\"Aa\" = g.\"Aapar\" where p.\"Sxetika\" = ? "
            "order by g.\"order\""_s,
            {u"^%1"_s.arg(order)});
        while (cursor->fetch())
            lines.push_back({cursor->value(0).toString(), cursor->value(1).toString(), cursor->value(2).toInt(),
                             cursor->value(3).toDouble(), cursor->value(4).toDouble(), cursor->value(5).toDouble()});
        return lines;
    }
};

// Every test of this suite runs on each ERP flavour.
using OrderImport = OnEveryErp<OrderImportTest>;
INSTANTIATE_TEST_SUITE_P(Erp, OrderImport, everyErp(), erpFlavourName);

TEST_P(OrderImport, WorkedExampleGivesANumberedDocumentWithThreeLinesAndTotals) {
    workedExample();
    // Creates the items RP5, RP8 and RA3 that the three lines refer to; without them the order
    // would be held.
    ASSERT_TRUE(syncProducts().ok);
    const sync::RunSummary run = syncDocs();
    ASSERT_TRUE(run.ok) << run.error.toStdString();

    EXPECT_EQ(documentValue(900, "Parastatiko").toInt(), 40);
    EXPECT_EQ(documentValue(900, "Ariumospar").toInt(), 215);
    EXPECT_EQ(documentValue(900, "Seira").toString(), u"A"_s);
    EXPECT_EQ(documentValue(900, "Sxolio").toString(), u"ΧΩΡΙΣ ΣΑΛΤΣΑ"_s);
    // The document refers to the customer by the ERP row's Aa, not by the code RC12.
    EXPECT_EQ(documentValue(900, "Kvdikospelath"),
              erpValue(u"select \"Aa\" from \"pelates\" where \"Kvdikos\" = 'RC12'"_s));
    EXPECT_EQ(counter(), 216);

    const auto lines = linesOf(900);
    // Ends the test before the indexing below if a line is missing.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].code, u"RP5"_s);
    // Positions go up in steps of 10, and the ingredient's line comes directly after the product
    // it belongs to: 10, 20, 30.
    EXPECT_EQ(lines[0].position, 10);
    EXPECT_DOUBLE_EQ(lines[0].vat, 24);
    // The POS price includes VAT and the ERP price does not: 12.40 / 1.24 = 10. In the same way
    // the water's 3 / 1.13 is 300 / 113.
    EXPECT_NEAR(lines[0].price, 10, 1e-12);
    EXPECT_DOUBLE_EQ(lines[0].quantity, 2);
    EXPECT_EQ(lines[1].code, u"RA3"_s);
    EXPECT_EQ(lines[1].position, 20);
    EXPECT_EQ(lines[1].description, u"ΧΩΡΙΣ ΚΡΕΜΜΥΔΙ"_s);
    EXPECT_DOUBLE_EQ(lines[1].vat, 0);
    EXPECT_EQ(lines[2].code, u"RP8"_s);
    EXPECT_EQ(lines[2].position, 30);
    EXPECT_NEAR(lines[2].price, 300.0 / 113.0, 1e-12);

    // 2 x 10 at 24 % and 1 x 2.654867... at 13 %: 24.80 + 3.00 with VAT.
    EXPECT_NEAR(documentValue(900, "synolo_").toDouble(), 27.8, 1e-9);
    EXPECT_NEAR(documentValue(900, "synolofpa_").toDouble(), 20 + 300.0 / 113.0, 1e-9);
}

TEST_P(OrderImport, ReimportRewritesLinesAndTakesANewNumber) {
    workedExample();
    ASSERT_TRUE(syncProducts().ok);
    ASSERT_TRUE(syncDocs().ok);
    // Sets the stamp far back; without this the second run would not read order 900 again.
    IniReadWrite(dataFolder + u"velka_sync.ini"_s, u"General"_s, u"lastupdate_doc"_s, u"1/1/201"_s, SettingMode::save);
    // A real change is needed, because an order that is read again unchanged keeps its document
    // and number.
    posSql(u"update ORDERDETAILS set QTY = 3 where ID = 2"_s, {});  // the order changed in the POS

    ASSERT_TRUE(syncDocs().ok);
    // Still one document: the existing one is rewritten, and takes number 216 in place of 215.
    EXPECT_EQ(erpCount(u"pvlhseis"_s), 1);
    EXPECT_EQ(linesOf(900).size(), 3u);
    EXPECT_EQ(documentValue(900, "Ariumospar").toInt(), 216);
    EXPECT_EQ(counter(), 217);
}

TEST_P(OrderImport, TotalsOfEachDocumentReadOnlyItsOwnLines) {
    workedExample();
    order(901, 12, QDateTime(QDate(2025, 3, 2), QTime(12, 0)));
    // Two at 3.00 with VAT make 6.00. Had the totals mixed the lines of both orders, each document
    // would show 33.80.
    detail(3, 901, 8, 2, 3, 1300);
    ASSERT_TRUE(syncProducts().ok);
    ASSERT_TRUE(syncDocs().ok);
    EXPECT_NEAR(documentValue(901, "synolo_").toDouble(), 6, 1e-9);
    EXPECT_NEAR(documentValue(900, "synolo_").toDouble(), 27.8, 1e-9);
}

TEST_P(OrderImport, AnOrderWhoseCustomerThePosLacksIsHeldAndWritesNothing) {
    workedExample();
    order(902, 99, QDateTime(QDate(2025, 3, 2), QTime(12, 0)));  // customer 99 is not in the POS
    detail(4, 902, 5, 1, 12.40, 2400);
    ASSERT_TRUE(syncProducts().ok);
    const sync::RunSummary run = syncDocs();
    ASSERT_TRUE(run.ok) << run.error.toStdString();

    EXPECT_EQ(documentCount(902), 0) << "no document, not even a bare one";
    // Order 902 must not use up a number, which would leave a gap in the series.
    EXPECT_EQ(counter(), 216);  // only order 900 took a number
    const sync::ImportSummary& orders = run.imports.at(1);
    ASSERT_EQ(orders.held.size(), 1u);
    EXPECT_EQ(orders.held[0].id, u"902"_s);
    EXPECT_EQ(orders.held[0].field, u"CUSTOMER"_s);
    EXPECT_TRUE(orders.held[0].reason.contains(u"the POS has no customer 99"_s)) << orders.held[0].reason.toStdString();
    // Every row read has to end in exactly one of the tallies; here one order is created and one
    // held.
    EXPECT_EQ(orders.read, orders.created + orders.updated + orders.unchanged + orders.skipped + orders.heldRows());
}

// Orders read together: their customers the ERP lacks come in once each, before the orders that
// need them, and every order goes in whole or is held, in the order the POS gives them.
TEST_P(OrderImport, OrdersReadTogetherBringEachMissingCustomerInOnce) {
    workedExample();
    customer(13, u"ΑΛΕΞΙΟΥ ΜΑΡΙΑ"_s, QVariant());  // no register date: brought in by its orders
    customer(14, u"ΝΙΚΟΛΑΟΥ ΕΛΕΝΗ"_s, QVariant());
    const QDateTime day(QDate(2025, 3, 2), QTime(12, 0));
    // Customer 13 comes twice, to show that the second order reuses the ERP row made for the
    // first. The order that must be held stands between good ones, so its failure must not affect
    // those after it.
    const std::vector<std::pair<int, int>> orders = {{901, 13}, {902, 99}, {903, 13}, {904, 14}, {905, 12}};
    int detailId = 10;
    for (const auto& [id, customerId] : orders) {
        // Adding the ID as seconds gives each order a later time than the one before, so date and
        // ID put them in the same sequence.
        order(id, customerId, day.addSecs(id));
        detail(++detailId, id, 5, 1, 12.40, 2400);
        detail(++detailId, id, 8, 2, 3, 1300);
    }
    ASSERT_TRUE(syncProducts().ok);
    const sync::RunSummary run = syncDocs();
    ASSERT_TRUE(run.ok) << run.error.toStdString();

    const sync::ImportSummary& imported = run.imports.at(1);
    // The five orders above and order 900 of the worked example.
    EXPECT_EQ(imported.read, 6);
    EXPECT_EQ(imported.created, 5);
    ASSERT_EQ(imported.held.size(), 1u);
    EXPECT_EQ(imported.held[0].id, u"902"_s);
    EXPECT_EQ(documentCount(902), 0);
    for (const char* code : {"RC13", "RC14"})
        EXPECT_EQ(
            erpValue(u"select count(*) from \"pelates\" where \"Kvdikos\" = ?"_s, {QString::fromUtf8(code)}).toInt(), 1)
            << code;
    // Both orders must point at the same customer row, beyond there being a single RC13.
    EXPECT_EQ(documentValue(901, "Kvdikospelath"), documentValue(903, "Kvdikospelath"));
    EXPECT_EQ(counter(), 215 + 5) << "a number for each document written";
    for (const int id : {900, 901, 903, 904, 905}) EXPECT_EQ(linesOf(id).size(), id == 900 ? 3u : 2u) << id;
}

TEST_P(OrderImport, ADocumentWhoseOrderIsUnchangedIsLeftAsItWasWhenTheCustomerPrefixChanges) {
    workedExample();
    ASSERT_TRUE(syncProducts().ok);
    ASSERT_TRUE(syncDocs().ok);
    const QVariant total = documentValue(900, "synolo_");
    // Takes effect when the next run activates the connector. The order itself has not changed, so
    // the new prefix alone must not cause a rewrite.
    setVelka("customers_prefix", u"NEW"_s);
    IniReadWrite(dataFolder + u"velka_sync.ini"_s, u"General"_s, u"lastupdate_doc"_s, u"1/1/201"_s, SettingMode::save);

    const sync::RunSummary run = syncDocs();
    ASSERT_TRUE(run.ok) << run.error.toStdString();
    EXPECT_EQ(documentValue(900, "synolo_"), total);
    // A rewrite would have taken number 216, as the re-import test shows.
    EXPECT_EQ(documentValue(900, "Ariumospar").toInt(), 215);
    EXPECT_EQ(linesOf(900).size(), 3u);
    EXPECT_EQ(run.imports.at(1).unchanged, 1);
}

TEST_P(OrderImport, EveryIncludedRowBecomesALineAndADetailWithoutErpItemHoldsTheWholeOrder) {
    workedExample();
    // Added before the products run, so that ingredient 4 has its item RA4 when the order needs
    // it.
    ingredient(4, u"Ντομάτα"_s, 0.5);
    ASSERT_TRUE(syncProducts().ok);
    // It has no text of its own, so the line's description is the ingredient's name alone.
    included(2, 1, 4, QString(), 2, 0.62);  // a second included row of detail 1
    ASSERT_TRUE(syncDocs().ok);
    const auto lines = linesOf(900);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2].code, u"RA4"_s);
    EXPECT_EQ(lines[2].description, u"ΝΤΟΜΑΤΑ"_s);
    EXPECT_EQ(lines[3].code, u"RP8"_s);
    // The second ingredient takes position 30 and pushes the water from 30 to 40.
    EXPECT_EQ(lines[3].position, 40);

    order(903, 12, QDateTime(QDate(2025, 3, 3), QTime(13, 0)));
    detail(6, 903, 8, 1, 3, 1300);
    // Detail 6 before it is good, so a document written line by line would already exist when this
    // one fails.
    detail(7, 903, 77, 1, 1, 2400);  // product 77 has no ERP item
    IniReadWrite(dataFolder + u"velka_sync.ini"_s, u"General"_s, u"lastupdate_doc"_s, u"1/1/201"_s, SettingMode::save);
    const sync::RunSummary run = syncDocs();
    ASSERT_TRUE(run.ok) << run.error.toStdString();
    EXPECT_EQ(documentCount(903), 0) << "never written short of a line";
    ASSERT_EQ(run.imports.at(1).held.size(), 1u);
    EXPECT_TRUE(run.imports.at(1).held[0].reason.contains(u"no item 'RP77'"_s))
        << run.imports.at(1).held[0].reason.toStdString();
}

TEST_P(OrderImport, LinesFollowTheIdsOfTheDetailsNotTheOrderTheyWereStoredIn) {
    workedExample();
    ASSERT_TRUE(syncProducts().ok);
    order(904, 12, QDateTime(QDate(2025, 3, 3), QTime(13, 0)));
    // Detail 40 is inserted before detail 30, so reading the rows as stored would put the water
    // first. Sorted by ID, product 5 of detail 30 leads.
    detail(40, 904, 8, 1, 3, 1300);  // entered second, stored first
    detail(30, 904, 5, 1, 12.40, 2400);
    ASSERT_TRUE(syncDocs().ok);
    const auto lines = linesOf(904);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].code, u"RP5"_s);
    EXPECT_EQ(lines[1].code, u"RP8"_s);
}

struct BadDocumentType {
    const char* name;
    const char* ordersDocumentType;
};

// Runs on the default ERP schema alone, since its parameter is the bad setting and not a flavour.
class BadDocumentTypeTest : public OrderImportTest, public ::testing::WithParamInterface<BadDocumentType> {};

TEST_P(BadDocumentTypeTest, RunStopsBeforeWritingAnything) {
    workedExample();
    setVelka("orders_doc", QString::fromUtf8(GetParam().ordersDocumentType));
    const sync::RunSummary run = syncDocs();
    EXPECT_FALSE(run.ok);
    EXPECT_TRUE(run.error.contains(u"orders_doc"_s)) << run.error.toStdString();
    // Customers are imported before orders, so an empty table shows that the document type is
    // checked ahead of the whole run and not when the first order is reached.
    EXPECT_EQ(erpCount(u"pelates"_s), 0);
    EXPECT_EQ(erpCount(u"pvlhseis"_s), 0);
    // With no stamp saved, the next run after the setting is corrected still starts from the
    // beginning.
    EXPECT_EQ(syncValue("lastupdate_cust"), u"<none>"_s);
}

// Three ways to be wrong: "4o" ends in a letter, 999 is a number without a document type, and the
// last is blank.
INSTANTIATE_TEST_SUITE_P(Cases, BadDocumentTypeTest,
                         ::testing::Values(BadDocumentType{"NotANumber", "4o"}, BadDocumentType{"Missing", "999"},
                                           BadDocumentType{"Empty", " "}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(OrderImport, SecondRunRequestedDuringARunIsRefused) {
    workedExample();
    ASSERT_TRUE(syncProducts().ok);
    activate();
    sync::RunSummary inner;
    // The user interface calls this while the outer run is working. It asks the connector
    // directly, because syncDocs() would activate it again in the middle of that run.
    ui.onProcessEvents = [&] {
        // Tries until an attempt has returned a summary that names its run, so a refused request
        // is not repeated at every later call.
        if (inner.run.isEmpty()) inner = connector.syncDocuments();
    };
    const sync::RunSummary outer = connector.syncDocuments();
    EXPECT_TRUE(outer.ok) << outer.error.toStdString();
    EXPECT_FALSE(inner.ok);
    EXPECT_EQ(erpCount(u"pvlhseis"_s), 1);
}

}  // namespace
}  // namespace velka::test
