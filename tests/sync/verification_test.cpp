// Verify judges the ERP against the POS rows, not against what the import plans: a clean sync
// matches, to the cent; the faults an earlier version of the program left in real ERP
// databases (an empty document, a short one, a line with another description, unit or
// discount, a line whose item is gone), a missing document, a document whose POS order is gone,
// an order without a date, a line the POS order no longer has and ERP edits of a document are
// each found with their order, day and a one-line reason; and verifying writes nothing
// anywhere.
#include "sync/verification.h"
#include "tests/sync/database_snapshot.h"
#include "tests/sync/import_fixture.h"

#include <QFile>
#include <QJsonArray>
#include <algorithm>

namespace velka::test {
namespace {

using namespace Qt::Literals::StringLiterals;

class VerificationTest : public ImportTest {
protected:
    void SetUp() override {
        customer(12, u"ΠΑΠΑΔΟΠΟΥΛΟΣ ΓΙΩΡΓΟΣ"_s);
        customer(13, u"ΓΕΩΡΓΙΟΥ ΜΑΡΙΑ"_s);
        category(1, u"Σουβλάκια"_s);
        kind(5, 1, u"Σουβλάκι"_s, 2400, 12.40);
        kind(8, 1, u"Νερό"_s, 1300, 3);
        kind(9, 1, u"Πίτα"_s, 1300, 0.70);
        ingredient(3, u"Κρεμμύδι"_s, 0.5);
        ASSERT_TRUE(syncProducts().ok);
        // 901 to 905 on the 6th, 906 to 913 on the 7th: 2 × 12.40 with an onion of 0.50, and a
        // water of 3.00; 909 has a pita of 0.70 first.
        for (int id = 901; id <= 913; ++id) {
            order(id, id == 901 ? 13 : 12, QDateTime(QDate(2025, 3, id < 906 ? 6 : 7), QTime(12, id % 60)),
                  u"χωρίς σάλτσα"_s);
            if (id == 909) detail(id * 10, id, 9, 1, 0.70, 1300);
            detail(id * 10 + 1, id, 5, 2, 12.40, 2400);
            included(id, id * 10 + 1, 3, u"χωρίς"_s, 1, 0.5);
            detail(id * 10 + 2, id, 8, 1, 3, 1300);
        }
        const sync::RunSummary run = syncDocs();
        ASSERT_TRUE(run.ok) << run.error.toStdString();
        ASSERT_EQ(run.imports.at(1).created, 13);
    }

    sync::Reconciliation reconcile() { return sync::reconcileOrders(connector, QDate(2025, 3, 6), QDate(2025, 3, 7)); }
    QVariant documentOf(int id) {
        return erpValue(u"select \"Aa\" from \"pvlhseis\" where \"Sxetika\" = ?"_s, {u"^%1"_s.arg(id)});
    }
    void erpSql(const QString& sql, const db::Params& params) { erp.erpDatabase.execute(sql, params); }
    void updateLine(int id, int position, const QString& assignment) {
        erpSql(u"update \"grammes\" set %1 where \"Aapar\" = ? and \"order\" = ?"_s.arg(assignment),
               {documentOf(id), position});
    }
    void deleteLine(int id, int position) {
        erpSql(u"delete from \"grammes\" where \"Aapar\" = ? and \"order\" = ?"_s, {documentOf(id), position});
    }
    static QString fileBytes(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().toHex()) : u"<none>"_s;
    }
};

TEST_F(VerificationTest, ACleanSyncMatchesToTheCent) {
    const sync::Reconciliation report = reconcile();
    EXPECT_TRUE(report.matches()) << report.toText().toStdString();
    ASSERT_EQ(report.days.size(), 2U);
    EXPECT_EQ(report.days[0].orders, 5);
    EXPECT_EQ(report.days[0].documents, 5);
    EXPECT_EQ(report.days[1].orders, 8);
    EXPECT_EQ(report.days[1].documents, 8);
    EXPECT_EQ(report.undated.orders, 0);
    // 2 × 12.40 + 0.50 + 3 = 28.30 an order, 909 0.70 more, VAT included, on both sides.
    EXPECT_EQ(report.days[0].posTotal, 5 * 2830);
    EXPECT_EQ(report.days[1].posTotal, 8 * 2830 + 70);
    EXPECT_EQ(report.days[1].erpTotal, report.days[1].posTotal);
    EXPECT_TRUE(report.toText().contains(u"Every order matches"_s));
    EXPECT_FALSE(report.toText().contains(u"undated"_s));

    const QJsonObject json = report.toJson();
    EXPECT_EQ(json.value(u"version"_s).toInt(), 2);
    EXPECT_TRUE(json.value(u"matches"_s).toBool());
    EXPECT_EQ(json.value(u"days"_s).toArray().at(1).toObject().value(u"pos_total"_s).toString(), u"227.10"_s);
    EXPECT_EQ(json.value(u"undated"_s).toObject().value(u"erp_total"_s).toString(), u"0.00"_s);
    EXPECT_TRUE(json.value(u"undated"_s).toObject().value(u"day"_s).isNull());
}

TEST_F(VerificationTest, EveryFaultAnEarlierVersionLeftIsFoundWithItsReasonAndNothingIsWritten) {
    // 901: the empty document an order of a customer missing from the ERP got.
    const QVariant empty = documentOf(901);
    erpSql(u"delete from \"grammes\" where \"Aapar\" = ?"_s, {empty});
    erpSql(
        u"update \"pvlhseis\" set \"Kvdikospelath\" = null, \"Hmeromhnia\" = null, \"Ariumospar\" = null, "
        "\"Seira\" = null, \"Sxolio\" = null, \"synolo_\" = 0, \"synolofpa_\" = 0 where \"Aa\" = ?"_s,
        {empty});
    erpSql(u"delete from \"pelates\" where \"Kvdikos\" = 'RC13'"_s, {});
    // 902: short, the ingredient line left out (totals of the lines written).
    deleteLine(902, 20);
    erpSql(u"update \"pvlhseis\" set \"synolo_\" = \"synolo_\" - 0.5 where \"Aa\" = ?"_s, {documentOf(902)});
    // 903, 904, 905: the water line with another description, unit, discount.
    updateLine(903, 30, u"\"PerigrafhEidoys\" = 'ΑΛΛΟ'"_s);
    updateLine(904, 30, u"\"Monada\" = 7"_s);
    updateLine(905, 30, u"\"Ekptvsh\" = 10"_s);
    // 906: no document.
    deleteLine(906, 10);
    deleteLine(906, 20);
    deleteLine(906, 30);
    erpSql(u"delete from \"pvlhseis\" where \"Aa\" = ?"_s, {documentOf(906)});
    // 907: the POS order deleted, its document left.
    posSql(u"delete from INCLUDED where ORDERDETAIL in (select ID from ORDERDETAILS where ORDERID = 907)"_s, {});
    posSql(u"delete from ORDERDETAILS where ORDERID = 907"_s, {});
    posSql(u"delete from ORDERS where ID = 907"_s, {});
    // 908: no date in the POS (its document stays out of the range's days).
    posSql(u"update ORDERS set ORDERDATE = null where ID = 908"_s, {});
    erpSql(u"delete from \"grammes\" where \"Aapar\" = ?"_s, {documentOf(908)});
    erpSql(u"delete from \"pvlhseis\" where \"Aa\" = ?"_s, {documentOf(908)});
    // 909: the pita's item gone from the ERP and its line left out, the rest moved up.
    deleteLine(909, 10);
    for (int position : {20, 30, 40}) updateLine(909, position, u"\"order\" = \"order\" - 10"_s);
    erpSql(u"update \"pvlhseis\" set \"synolo_\" = 28.30 where \"Aa\" = ?"_s, {documentOf(909)});
    erpSql(u"delete from \"apouhkh\" where \"Kvdikos\" = 'RP9'"_s, {});
    // 911: the water's net price 9 instead of 3 × 100 / 113.
    updateLine(911, 30, u"\"Timh\" = 9"_s);
    // 912: the water taken off the POS order after the import.
    posSql(u"delete from ORDERDETAILS where ID = 9122"_s, {});
    // 913: another date and comment.
    erpSql(u"update \"pvlhseis\" set \"Hmeromhnia\" = '2025-03-07 13:00:00', \"Sxolio\" = 'Χ' where \"Aa\" = ?"_s,
           {documentOf(913)});

    const QString erpBefore = databaseSnapshot(erp.erpDatabase);
    const QString posBefore = databaseSnapshot(pos);
    const QString stampBefore = fileBytes(dataFolder + u"velka_sync.ini"_s);
    const QString heldBefore = fileBytes(dataFolder + u"velka_held.json"_s);
    const sync::Reconciliation report = reconcile();
    EXPECT_EQ(databaseSnapshot(erp.erpDatabase), erpBefore);
    EXPECT_EQ(databaseSnapshot(pos), posBefore);
    EXPECT_EQ(fileBytes(dataFolder + u"velka_sync.ini"_s), stampBefore);
    EXPECT_EQ(fileBytes(dataFolder + u"velka_held.json"_s), heldBefore);

    struct Fault {
        const char* order;
        QDate day;
        sync::Discrepancy kind;
        const char* field;
        int line;
        const char* reason;
    };
    const QDate sixth(2025, 3, 6), seventh(2025, 3, 7);
    using enum sync::Discrepancy;
    const Fault faults[] = {
        {"901", sixth, different, "document", 0,
         "empty document: no customer, no lines and a total of 0.00 for a POS order of 28.30 with 3 lines; "
         "no ERP customer 'RC13' (run Sync docs)"},
        {"902", sixth, different, "line", 20,
         "line 20 for INGREDIENT 3: missing from the ERP document ('RA3', 1 × 0.50"},
        {"902", sixth, different, "total", 0, "total: ERP 27.80, POS 28.30"},
        {"903", sixth, different, "description", 30, "line 30 for KIND 8 description: ERP 'ΑΛΛΟ', expected '"},
        {"904", sixth, different, "unit", 30, "line 30 for KIND 8 unit: ERP 7, expected "},
        {"905", sixth, different, "discount", 30, "line 30 for KIND 8 discount: ERP 10%, expected 0%"},
        {"906", seventh, missing, "document", 0, "no ERP document \"^906\" of type 40 (run Sync docs)"},
        {"907", seventh, extra, "document", 0, "ERP document \"^907\" of type 40 has no POS order"},
        {"908", QDate(), missing, "document", 0,
         "no ERP document \"^908\" of type 40: the POS order has no date, so Sync docs holds it (fill in ORDERDATE in "
         "the POS)"},
        {"909", seventh, different, "item", 10, "line 10 for KIND 9: no ERP item 'RP9' (run Sync products)"},
        {"909", seventh, different, "position", 20, "line 20 for KIND 5 position: ERP 10, expected 20"},
        {"909", seventh, different, "total", 0, "total: ERP 28.30, POS 29.00"},
        {"911", seventh, different, "price", 30, "line 30 for KIND 8 price with VAT: ERP 10.17, expected 3.00"},
        {"912", seventh, different, "line", 30,
         "ERP line 30 ('RP8', 1 × 2.65 without VAT): not in the POS order (run Sync docs)"},
        {"912", seventh, different, "total", 0, "total: ERP 28.30, POS 25.30"},
        {"913", seventh, different, "date", 0, "date: ERP 2025-03-07 13:00:00, POS 2025-03-07 12:13:00"},
        {"913", seventh, different, "comment", 0, "comment: ERP 'Χ', expected 'ΧΩΡΙΣ ΣΑΛΤΣΑ'"},
    };
    const std::string text = report.toText().toStdString();
    for (const Fault& fault : faults) {
        const auto found = std::find_if(report.discrepancies.begin(), report.discrepancies.end(), [&](const auto& d) {
            return d.orderId == QLatin1String(fault.order) && d.field == QLatin1String(fault.field) &&
                   d.line == fault.line;
        });
        ASSERT_NE(found, report.discrepancies.end()) << fault.order << ' ' << fault.field << '\n' << text;
        EXPECT_EQ(found->day, fault.day) << fault.order;
        EXPECT_EQ(found->kind, fault.kind) << fault.order;
        EXPECT_TRUE(found->detail.startsWith(QString::fromUtf8(fault.reason)))
            << fault.order << ": " << found->detail.toStdString();
    }
    // Nothing else: the untouched 910, and no second reason for a fault told once.
    QStringList reported;
    for (const sync::OrderDiscrepancy& d : report.discrepancies) reported << d.orderId;
    reported.removeDuplicates();
    EXPECT_EQ(reported, (QStringList{u"901"_s, u"902"_s, u"903"_s, u"904"_s, u"905"_s, u"906"_s, u"908"_s, u"909"_s,
                                     u"911"_s, u"912"_s, u"913"_s, u"907"_s}))
        << text;
    EXPECT_EQ(std::count_if(report.discrepancies.begin(), report.discrepancies.end(),
                            [](const auto& d) { return d.orderId == u"901"_s; }),
              1)
        << text;

    // The table: an order counts once, whatever number of differences it has.
    EXPECT_EQ(report.days[0].orders, 5);
    EXPECT_EQ(report.days[0].different, 5);
    EXPECT_EQ(report.days[0].posTotal, 5 * 2830);
    EXPECT_EQ(report.days[0].erpTotal, 3 * 2830 + 2780);
    EXPECT_EQ(report.days[1].orders, 6);     // 906, 909 to 913
    EXPECT_EQ(report.days[1].documents, 6);  // 907's among them
    EXPECT_EQ(report.days[1].missing, 1);
    EXPECT_EQ(report.days[1].different, 4);
    EXPECT_EQ(report.days[1].extra, 1);
    EXPECT_EQ(report.undated.orders, 1);
    EXPECT_EQ(report.undated.missing, 1);
    EXPECT_EQ(report.undated.posTotal, 2830);
    EXPECT_TRUE(report.toText().contains(u"\nundated          1          0        1"_s)) << text;
    EXPECT_TRUE(report.toText().contains(u"order 908 (undated) missing: no ERP document"_s)) << text;

    const QJsonObject json = report.toJson();
    EXPECT_FALSE(json.value(u"matches"_s).toBool());
    const QJsonArray differences = json.value(u"differences"_s).toArray();
    ASSERT_EQ(differences.size(), qsizetype(report.discrepancies.size()));
    const QJsonObject first = differences.at(0).toObject();
    EXPECT_EQ(first.value(u"order"_s).toString(), u"901"_s);
    EXPECT_EQ(first.value(u"field"_s).toString(), u"document"_s);
    EXPECT_TRUE(first.value(u"line"_s).isNull());
    EXPECT_EQ(json.value(u"undated"_s).toObject().value(u"pos_total"_s).toString(), u"28.30"_s);
}

// A document dated in the range whose order is dated elsewhere is named with both dates; an
// undated document (as an earlier version wrote empty ones) whose POS order is gone is extra.
TEST_F(VerificationTest, DocumentsOfOtherDaysAndUndatedLeftoversAreNamed) {
    erpSql(u"update \"pvlhseis\" set \"Hmeromhnia\" = '2025-03-06 09:00:00' where \"Aa\" = ?"_s, {documentOf(906)});
    erpSql(u"update \"pvlhseis\" set \"Hmeromhnia\" = null where \"Aa\" = ?"_s, {documentOf(907)});
    posSql(u"delete from INCLUDED where ORDERDETAIL in (select ID from ORDERDETAILS where ORDERID = 907)"_s, {});
    posSql(u"delete from ORDERDETAILS where ORDERID = 907"_s, {});
    posSql(u"delete from ORDERS where ID = 907"_s, {});

    const sync::Reconciliation report = sync::reconcileOrders(connector, QDate(2025, 3, 6), QDate(2025, 3, 6));
    const std::string text = report.toText().toStdString();
    ASSERT_EQ(report.discrepancies.size(), 2U) << text;
    EXPECT_EQ(report.discrepancies[0].orderId, u"907"_s);
    EXPECT_EQ(report.discrepancies[0].kind, sync::Discrepancy::extra);
    EXPECT_TRUE(report.discrepancies[0].day.isNull());
    EXPECT_EQ(report.discrepancies[1].orderId, u"906"_s);
    EXPECT_EQ(report.discrepancies[1].detail,
              u"date: ERP 2025-03-06 09:00:00, the POS order is dated 2025-03-07 12:06:00"_s);
    EXPECT_EQ(report.days[0].documents, 6);
    EXPECT_EQ(report.undated.extra, 1);
    EXPECT_EQ(report.undated.erpTotal, 2830);
}

}  // namespace
}  // namespace velka::test
