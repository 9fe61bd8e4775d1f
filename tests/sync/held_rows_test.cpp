// Rows that cannot be imported as they stand are held with their reason while the other rows
// go in, kept in the program folder, and go through on a later run once corrected in the POS.
#include "sync/held_rows.h"
#include "pos/pos_reads.h"

#include <functional>

#include "sync/sync_state.h"
#include "tests/sync/import_fixture.h"

namespace velka::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// The bad-row and correction steps of the cases are lambdas outside the class, so the protected
// helpers they call are made public here. The fixture's other helpers stay protected and reach the
// cases through goodRows() and secondOrder().
class HeldRowsTest : public ImportTest {
public:
    // The cases' own steps use these.
    using ImportTest::customer;
    using ImportTest::kind;
    using ImportTest::posSql;
    using ImportTest::syncProducts;

    // Rows are dated from the clock of the POS database, not from the fixture's fixed `now`, so
    // that they count as recent to that server whatever day the test runs.
    QDateTime posNow() { return pos::serverClock(pos); }

    // An ERP column of `size` characters in place of the wider one of the fresh database, as
    // other versions of the ERP have them. Requires: the ERP datasets not yet opened.
    void narrowErpColumn(const QString& table, const QString& column, int size) {
        // Firebird refuses to shorten a varchar in place, so the column is dropped and added
        // again. The drop has to come first because a table cannot hold two columns of one name,
        // and whatever the column held is lost.
        erp.erpDatabase.execute(u"alter table \"%1\" drop \"%2\""_s.arg(table, column));
        erp.erpDatabase.execute(u"alter table \"%1\" add \"%2\" varchar(%3)"_s.arg(table, column).arg(size));
    }

    // The rows that go in whatever is held: customer 12, product 5, order 900.
    void goodRows() {
        // Registered on the server's current date. Order 900 needs this customer and product 5
        // below, so a fault in either would show up as a missing document.
        customer(12, u"ΠΑΠΑΔΟΠΟΥΛΟΣ ΓΙΩΡΓΟΣ"_s, posNow().date());
        category(1, u"Σουβλάκια"_s);
        kind(5, 1, u"Σουβλάκι"_s, 2400, 12.40);
        order(900, 12, posNow().addSecs(-60));
        detail(9001, 900, 5, 2, 12.40, 2400);
    }
    // Order 901 of customer 12 with one line of product 5.
    void secondOrder(const QVariant& placed, const QString& comment, double qty, double price) {
        // Written out instead of calling order(), which takes a real QDateTime and derives
        // SHIFTDATE from it. Here the order date may be null, so the shift date comes from the
        // server.
        posSql(
            u"insert into ORDERS (ID, CUSTOMER, ORDERDATE, COMMENTS, SHIFTDATE, SHIFT) "
            "values (901, 12, ?, ?, current_date, 'A')"_s,
            {placed, comment});
        detail(9011, 901, 5, qty, price, 2400);
    }

    // True for exactly one matching row. A value written twice gives false as well, so the final
    // check also catches a row that went in double.
    bool erpHas(const QString& table, const QString& column, const QString& value) {
        return erpValue(u"select count(*) from \"%1\" where \"%2\" = ?"_s.arg(table, column), {value}).toInt() == 1;
    }

    // Both branches activate the connector again before syncing, so each call starts from the
    // settings and files in the folder.
    sync::RunSummary run(bool products) { return products ? syncProducts() : syncDocs(); }
};

// One bad row and its way back. `make` runs before any sync, `correct` after the row has been held
// by two runs. `field` and `reason` are matched as parts of the reported texts, while `table` and
// `id` must match exactly.
struct HeldCase {
    const char* name;                            // the test's name
    bool products;                               // Sync products, otherwise Sync docs
    std::function<void(HeldRowsTest&)> make;     // the bad row (and a narrower ERP column)
    std::function<void(HeldRowsTest&)> correct;  // the row corrected in the POS
    QString table, id, field, reason;            // what the summary names
    QString erpTable, erpColumn, erpValue;       // the row once it went through
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as the raw bytes of the struct.
void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.name; }

// The amounts 1e308 and -1e300 are finite doubles, so the POS can store them and the import has to
// notice them; the negative one shows that size counts, not sign. The order without a date is
// corrected to a date 30 days back, so it also covers a row that is old by the time it can go in.
const HeldCase heldCases[] = {
    {"CustomerNameLongerThanItsErpColumn", false,
     [](HeldRowsTest& t) {
         t.narrowErpColumn(u"pelates"_s, u"Onoma"_s, 10);
         // Customer 12 has a first word of 12 letters and still has to go in with this column at
         // 10, so it is the second word that counts here. This one has 20 letters; the corrected
         // name's has 6, although that whole name is 13 characters long.
         t.customer(13, u"ΚΩΣΤΑΣ ΑΛΕΞΑΝΔΡΟΣΧΑΡΑΛΑΜΠΟΣ"_s, t.posNow().date());
     },
     [](HeldRowsTest& t) { t.posSql(u"update CUSTOMERS set NAME = 'ΚΩΣΤΑΣ ΑΛΕΞΗΣ' where ID = 13"_s, {}); },
     u"CUSTOMERS"_s, u"13"_s, u"NAME"_s, u"at most 10"_s, u"pelates"_s, u"Kvdikos"_s, u"RC13"_s},
    {"OrderCommentLongerThanItsErpColumn", false,
     [](HeldRowsTest& t) {
         t.narrowErpColumn(u"pvlhseis"_s, u"Sxolio"_s, 10);
         // The comment has 25 characters against a width of 10, and the corrected one has 5. Order
         // 900 carries no comment, so the narrow column does not touch it.
         t.secondOrder(t.posNow().addSecs(-30), u"χωρίς κρεμμύδι και σάλτσα"_s, 1, 3);
     },
     [](HeldRowsTest& t) { t.posSql(u"update ORDERS set COMMENTS = 'χωρίς' where ID = 901"_s, {}); }, u"ORDERS"_s,
     u"901"_s, u"COMMENTS"_s, u"does not fit"_s, u"pvlhseis"_s, u"Sxetika"_s, u"^901"_s},
    {"ProductNameLongerThanItsErpColumn", true,
     [](HeldRowsTest& t) {
         t.narrowErpColumn(u"apouhkh"_s, u"Perigrafh"_s, 10);
         // This name has 21 characters. The width of 10 still leaves room for the 8 of product 5,
         // which has to go in during the same run.
         t.kind(6, 1, u"Μερίδα γύρος χοιρινός"_s, 2400, 9);
     },
     [](HeldRowsTest& t) { t.posSql(u"update KINDS set NAME = 'Γύρος' where ID = 6"_s, {}); }, u"KINDS"_s, u"6"_s,
     u"NAME"_s, u"at most 10"_s, u"apouhkh"_s, u"Kvdikos"_s, u"RP6"_s},
    {"OrderLinePriceOf1e308", false, [](HeldRowsTest& t) { t.secondOrder(t.posNow().addSecs(-30), {}, 1, 1e308); },
     [](HeldRowsTest& t) { t.posSql(u"update ORDERDETAILS set PRICE = 3 where ID = 9011"_s, {}); }, u"ORDERS"_s,
     u"901"_s, u"PRICE"_s, u"beyond the largest amount"_s, u"pvlhseis"_s, u"Sxetika"_s, u"^901"_s},
    {"OrderLineQuantityOfMinus1e300", false,
     [](HeldRowsTest& t) { t.secondOrder(t.posNow().addSecs(-30), {}, -1e300, 3); },
     [](HeldRowsTest& t) { t.posSql(u"update ORDERDETAILS set QTY = 1 where ID = 9011"_s, {}); }, u"ORDERS"_s, u"901"_s,
     u"QTY"_s, u"beyond the largest amount"_s, u"pvlhseis"_s, u"Sxetika"_s, u"^901"_s},
    {"ProductPriceOf1e308", true, [](HeldRowsTest& t) { t.kind(6, 1, u"Γύρος"_s, 2400, 1e308); },
     [](HeldRowsTest& t) { t.posSql(u"update KINDS set PRICE = 9 where ID = 6"_s, {}); }, u"KINDS"_s, u"6"_s,
     u"PRICE"_s, u"beyond the largest amount"_s, u"apouhkh"_s, u"Kvdikos"_s, u"RP6"_s},
    {"OrderWithoutADate", false,
     [](HeldRowsTest& t) { t.secondOrder(QVariant(QMetaType(QMetaType::QDateTime)), {}, 1, 3); },
     [](HeldRowsTest& t) { t.posSql(u"update ORDERS set ORDERDATE = ? where ID = 901"_s, {t.posNow().addDays(-30)}); },
     u"ORDERS"_s, u"901"_s, u"ORDERDATE"_s, u"is empty"_s, u"pvlhseis"_s, u"Sxetika"_s, u"^901"_s},
    {"OrderWithoutACustomerCode", false,
     [](HeldRowsTest& t) {
         // The POS schema forbids a null customer, so the constraint goes first. secondOrder()
         // writes customer 12, hence the separate update to null afterwards.
         t.posSql(u"alter table ORDERS alter CUSTOMER drop not null"_s, {});
         t.secondOrder(t.posNow().addSecs(-30), {}, 1, 3);
         t.posSql(u"update ORDERS set CUSTOMER = null where ID = 901"_s, {});
     },
     [](HeldRowsTest& t) { t.posSql(u"update ORDERS set CUSTOMER = 12 where ID = 901"_s, {}); }, u"ORDERS"_s, u"901"_s,
     u"CUSTOMER"_s, u"is empty"_s, u"pvlhseis"_s, u"Sxetika"_s, u"^901"_s},
};

// ImportTest already derives from testing::Test, so just the parameter interface is added.
// TestWithParam would bring in a second Test base.
class HeldRowCaseTest : public HeldRowsTest, public ::testing::WithParamInterface<HeldCase> {};

// Three runs over the same folder: the first holds the bad row and lets the others in, the second
// must leave it held, and the third, after the correction, must take it in and clear the held
// entry.
TEST_P(HeldRowCaseTest, IsHeldWithItsReasonWhileTheOthersGoInAndGoesThroughOnceCorrected) {
    const HeldCase& c = GetParam();
    HeldRowsTest& t = *this;
    t.goodRows();
    // After goodRows(), because the second order refers to customer 12 and product 5, and before
    // any sync, because a narrowed column must be in place when the ERP datasets open.
    c.make(t);
    if (!c.products) {
        // Order lines need their product as an ERP item. Without this run order 900 would be held
        // too, and the check that the good rows went in would fail.
        ASSERT_TRUE(t.syncProducts().ok);
    }

    const sync::RunSummary first = t.run(c.products);
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    // Sync products reports its products first; Sync docs reports customers at 0 and orders at 1.
    const sync::ImportSummary& import = first.imports.at(c.products ? 0 : c.table == u"CUSTOMERS"_s ? 0 : 1);
    // Stops the test here, since the lines below read held[0].
    ASSERT_FALSE(import.held.empty()) << first.toText().toStdString();
    EXPECT_EQ(import.held[0].table, c.table);
    EXPECT_EQ(import.held[0].id, c.id);
    EXPECT_TRUE(import.held[0].field.contains(c.field)) << import.held[0].field.toStdString();
    EXPECT_TRUE(import.held[0].reason.contains(c.reason)) << import.held[0].reason.toStdString();
    EXPECT_TRUE(first.toText().contains(u"held %1 ID %2"_s.arg(c.table, c.id))) << first.toText().toStdString();
    EXPECT_FALSE(t.erpHas(c.erpTable, c.erpColumn, c.erpValue));
    // The conditional binds more loosely than &&, so a docs case requires both the document and
    // its customer, and a products case requires product 5.
    EXPECT_TRUE(c.products ? t.erpHas(u"apouhkh"_s, u"Kvdikos"_s, u"RP5"_s)
                           : t.erpHas(u"pvlhseis"_s, u"Sxetika"_s, u"^900"_s) &&
                                 t.erpHas(u"pelates"_s, u"Kvdikos"_s, u"RC12"_s));
    // A new HeldRows on the folder, not the connector's own, so the entry must really have been
    // written there.
    EXPECT_TRUE(sync::HeldRows(dataFolder).isHeld(c.table, c.id));

    // Held still after a restart and once the stamps moved past the row, until corrected.
    ASSERT_TRUE(t.run(c.products).ok);
    EXPECT_FALSE(t.erpHas(c.erpTable, c.erpColumn, c.erpValue));
    c.correct(t);
    const sync::RunSummary later = t.run(c.products);
    ASSERT_TRUE(later.ok) << later.error.toStdString();
    EXPECT_TRUE(t.erpHas(c.erpTable, c.erpColumn, c.erpValue)) << later.toText().toStdString();
    EXPECT_FALSE(sync::HeldRows(dataFolder).isHeld(c.table, c.id));
    // Checks every import of the run, so a correction that merely moved the trouble to another
    // table would show.
    for (const sync::ImportSummary& i : later.imports) EXPECT_TRUE(i.held.empty()) << later.toText().toStdString();
}

// The case names become test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(HeldRows, HeldRowCaseTest, ::testing::ValuesIn(heldCases),
                         [](const ::testing::TestParamInfo<HeldCase>& info) { return std::string(info.param.name); });

TEST_F(HeldRowsTest, APhoneListLongerThanItsColumnKeepsThePhonesThatFitAndSaysSo) {
    // Wide enough for one number of 10 digits but not for two, which need 20 before any separator.
    narrowErpColumn(u"pelates"_s, u"Thlefvno"_s, 12);
    customer(12, u"ΠΑΠΑΔΟΠΟΥΛΟΣ ΓΙΩΡΓΟΣ"_s, posNow().date());
    phone(1, 12, u"2101234567"_s);
    phone(2, 12, u"2107654321"_s);
    const sync::RunSummary run = syncDocs();
    ASSERT_TRUE(run.ok) << run.error.toStdString();
    // Too many phones shorten the list instead of holding the customer, unlike a name that is too
    // long. The number kept is that of the phone with the lower ID.
    EXPECT_TRUE(run.imports.at(0).held.empty());
    EXPECT_EQ(erpValue(u"select \"Thlefvno\" from \"pelates\" where \"Kvdikos\" = 'RC12'"_s).toString(),
              u"2101234567"_s);
    EXPECT_TRUE(run.toText().contains(u"phones that fit"_s)) << run.toText().toStdString();
}

}  // namespace
}  // namespace velka::test
