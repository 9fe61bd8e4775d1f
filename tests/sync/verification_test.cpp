// Reconciling POS orders against their ERP documents: a clean sync matches; a deleted
// document, a changed line price, a changed total and a document whose order left the POS are
// each found with the order they concern; and reconciling writes nothing anywhere.
#include "sync/verification.h"
#include "tests/sync/database_snapshot.h"
#include "tests/sync/import_fixture.h"

#include <QFile>

namespace velka::test {
namespace {

using namespace Qt::Literals::StringLiterals;

class VerificationTest : public ImportTest {
protected:
    void SetUp() override {
        customer(12, u"ΠΑΠΑΔΟΠΟΥΛΟΣ ΓΙΩΡΓΟΣ"_s);
        category(1, u"Σουβλάκια"_s);
        kind(5, 1, u"Σουβλάκι"_s, 2400, 12.40);
        kind(8, 1, u"Νερό"_s, 1300, 3);
        ingredient(3, u"Κρεμμύδι"_s, 0.5);
        ASSERT_TRUE(syncProducts().ok);
        // Two orders on the 6th, three on the 7th.
        for (int id : {901, 902, 903, 904, 905}) {
            order(id, 12, QDateTime(QDate(2025, 3, id < 903 ? 6 : 7), QTime(12, id % 60)), u"χωρίς σάλτσα"_s);
            detail(id * 10 + 1, id, 5, 2, 12.40, 2400);
            included(id, id * 10 + 1, 3, u"χωρίς"_s, 1, 0.5);
            detail(id * 10 + 2, id, 8, 1, 3, 1300);
        }
        const sync::RunSummary run = syncDocs();
        ASSERT_TRUE(run.ok) << run.error.toStdString();
        ASSERT_EQ(run.imports.at(1).created, 5);
    }

    sync::Reconciliation reconcile() { return sync::reconcileOrders(connector, QDate(2025, 3, 6), QDate(2025, 3, 7)); }
    QVariant documentOf(int id) {
        return erpValue(u"select \"Aa\" from \"pvlhseis\" where \"Sxetika\" = ?"_s, {u"^%1"_s.arg(id)});
    }
    static QString fileBytes(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().toHex()) : u"<none>"_s;
    }
};

TEST_F(VerificationTest, ACleanSyncMatchesWithTheDaysTotals) {
    const sync::Reconciliation report = reconcile();
    EXPECT_TRUE(report.matches()) << report.toText().toStdString();
    ASSERT_EQ(report.days.size(), 2U);
    EXPECT_EQ(report.days[0].orders, 2);
    EXPECT_EQ(report.days[0].documents, 2);
    EXPECT_EQ(report.days[1].orders, 3);
    EXPECT_EQ(report.days[1].documents, 3);
    // 2 × 12.40 + 0.50 + 3 per order, VAT included, on both sides.
    EXPECT_NEAR(report.days[1].posTotal, 3 * 28.30, 1e-9);
    EXPECT_NEAR(report.days[1].erpTotal, report.days[1].posTotal, 1e-6);
    EXPECT_TRUE(report.toText().contains(u"Every order matches"_s));
}

TEST_F(VerificationTest, EachChangeIsFoundWithItsOrderAndNothingIsWritten) {
    // 901: document deleted; 902: a line's price changed; 903: a total changed; 904: the POS
    // order deleted, its document left over; 905 untouched.
    const QVariant deleted = documentOf(901);
    erp.erpDatabase.execute(u"delete from \"grammes\" where \"Aapar\" = ?"_s, {deleted});
    erp.erpDatabase.execute(u"delete from \"pvlhseis\" where \"Aa\" = ?"_s, {deleted});
    erp.erpDatabase.execute(u"update \"grammes\" set \"Timh\" = 9 where \"Aapar\" = ? and \"order\" = 30"_s,
                            {documentOf(902)});
    erp.erpDatabase.execute(u"update \"pvlhseis\" set \"synolo_\" = 1 where \"Aa\" = ?"_s, {documentOf(903)});
    posSql(u"delete from INCLUDED where ORDERDETAIL in (select ID from ORDERDETAILS where ORDERID = 904)"_s, {});
    posSql(u"delete from ORDERDETAILS where ORDERID = 904"_s, {});
    posSql(u"delete from ORDERS where ID = 904"_s, {});

    const QString erpBefore = databaseSnapshot(erp.erpDatabase);
    const QString posBefore = databaseSnapshot(pos);
    const QString stampBefore = fileBytes(dataFolder + u"velka_sync.ini"_s);
    const sync::Reconciliation report = reconcile();
    EXPECT_EQ(databaseSnapshot(erp.erpDatabase), erpBefore);
    EXPECT_EQ(databaseSnapshot(pos), posBefore);
    EXPECT_EQ(fileBytes(dataFolder + u"velka_sync.ini"_s), stampBefore);
    EXPECT_FALSE(QFile::exists(dataFolder + u"velka_held.json"_s));

    const QString text = report.toText();
    std::map<QString, std::pair<sync::Discrepancy, QString>> found;
    for (const sync::OrderDiscrepancy& d : report.discrepancies) {
        auto& entry = found[d.orderId];
        entry.first = d.kind;
        entry.second += d.detail + u'\n';
    }
    ASSERT_EQ(found.size(), 4U) << text.toStdString();
    EXPECT_EQ(found[u"901"_s].first, sync::Discrepancy::missing);
    EXPECT_EQ(found[u"902"_s].first, sync::Discrepancy::different);
    EXPECT_TRUE(found[u"902"_s].second.contains(u"line 30 (item"_s)) << text.toStdString();
    EXPECT_TRUE(found[u"902"_s].second.contains(u"net price: ERP 9,"_s)) << text.toStdString();
    EXPECT_EQ(found[u"903"_s].first, sync::Discrepancy::different);
    EXPECT_TRUE(found[u"903"_s].second.contains(u"total \"synolo_\": ERP 1,"_s)) << text.toStdString();
    EXPECT_EQ(found[u"904"_s].first, sync::Discrepancy::extra);

    EXPECT_EQ(report.days[0].missing, 1);
    EXPECT_EQ(report.days[0].different, 1);
    EXPECT_EQ(report.days[1].orders, 2);
    EXPECT_EQ(report.days[1].different, 1);
    EXPECT_EQ(report.days[1].extra, 1);
    EXPECT_EQ(report.toJson().value(u"matches"_s).toBool(), false);
}

}  // namespace
}  // namespace velka::test
