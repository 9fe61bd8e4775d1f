// The "Verify" and "Check installation" dialogs, offscreen, on real databases: they show what
// `verify` and `doctor` find, a failure of the comparison as a message, and run again on demand.
#include "app/doctor_dialog.h"
#include "app/verify_dialog.h"
#include "sync/connector.h"
#include "tests/sync/import_fixture.h"

#include <QDateEdit>
#include <QLabel>
#include <QTableWidget>

namespace velka::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// Gives each test two orders, 901 and 902, that the POS and the ERP agree on; a test then spoils
// one thing and looks at what the dialog shows.
class TrustDialogsTest : public ImportTest {
protected:
    void SetUp() override {
        customer(12, u"ΠΑΠΑΔΟΠΟΥΛΟΣ ΓΙΩΡΓΟΣ"_s);
        category(1, u"Σουβλάκια"_s);
        kind(5, 1, u"Σουβλάκι"_s, 2400, 12.40);
        // Products go first, as the order lines refer to kind 5.
        ASSERT_TRUE(syncProducts().ok);
        for (int id : {901, 902}) {
            order(id, 12, QDateTime(QDate(2025, 3, 7), QTime(12, 0)));
            // Two pieces at 12.40 make 24.80 for each order, so the day comes to 49.60. The line
            // ids are 9010 and 9020.
            detail(id * 10, id, 5, 2, 12.40, 2400);
        }
        ASSERT_TRUE(syncDocs().ok);
    }
    // Gives an empty text for a cell without an item, so that a comparison fails instead of
    // reading through a null pointer.
    static QString cell(QTableWidget* table, int row, int column) {
        const QTableWidgetItem* item = table->item(row, column);
        return item ? item->text() : QString();
    }
};

TEST_F(TrustDialogsTest, VerifyShowsTheDaysAndEachDifferenceAndAFailureAsAMessage) {
    // Only the ERP total of order 902 is changed, to 1.00. The ERP day total becomes 24.80 + 1.00
    // = 25.80.
    erp.erpDatabase.execute(u"update \"pvlhseis\" set \"synolo_\" = 1 where \"Sxetika\" = '^902'"_s);
    // An order without a date, which the sync holds: a row of its own.
    posSql(
        u"insert into ORDERS (ID, CUSTOMER, ORDERDATE, SHIFTDATE, SHIFT) values (903, 12, null, '2025-03-07', 'A')"_s,
        {});
    detail(9030, 903, 5, 1, 12.40, 2400);
    QList<QPair<QDate, QDate>> asked;
    // Captured by reference, so that the same dialog can be made to fail later on.
    bool fail = false;
    app::VerifyDialog dialog(
        [&](const QDate& from, const QDate& to) {
            asked.append({from, to});
            if (fail) throw Error(u"POS database: connection refused"_s);
            return sync::reconcileOrders(connector, from, to);
        },
        QDate(2025, 3, 7));
    // The dialog compares once while it is being built, and its range is the day before the given
    // date up to that date.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], qMakePair(QDate(2025, 3, 6), QDate(2025, 3, 7)));
    // Two days in the range and one row for orders without a date.
    ASSERT_EQ(dialog.days()->rowCount(), 3);
    EXPECT_EQ(cell(dialog.days(), 1, 0), u"2025-03-07"_s);
    EXPECT_EQ(cell(dialog.days(), 1, 1), u"2"_s);  // orders
    EXPECT_EQ(cell(dialog.days(), 1, 4), u"1"_s);  // different
    EXPECT_EQ(cell(dialog.days(), 2, 0), u"undated"_s);
    EXPECT_EQ(cell(dialog.days(), 2, 3), u"1"_s);  // missing
    // Order 902 with its wrong total and the undated order, which the ERP lacks.
    ASSERT_EQ(dialog.differences()->rowCount(), 2);
    EXPECT_EQ(cell(dialog.differences(), 0, 0), u"902"_s);
    EXPECT_EQ(cell(dialog.differences(), 0, 3), u"total: ERP 1.00, POS 24.80"_s);
    // The undated order adds its 12.40 to neither total of this day: the POS side is still 2 x
    // 24.80.
    EXPECT_EQ(cell(dialog.days(), 1, 6), u"49.60"_s);  // POS total
    EXPECT_EQ(cell(dialog.days(), 1, 7), u"25.80"_s);  // ERP total
    EXPECT_EQ(cell(dialog.differences(), 1, 1), u"undated"_s);

    fail = true;
    dialog.from()->setDate(QDate(2025, 3, 7));
    dialog.verify();
    EXPECT_EQ(asked.last(), qMakePair(QDate(2025, 3, 7), QDate(2025, 3, 7)));
    // A failed comparison empties the table, so that old figures are not taken for the new result.
    EXPECT_EQ(dialog.days()->rowCount(), 0);
    EXPECT_TRUE(dialog.status()->text().contains(u"could not be made: POS database: connection refused"_s));
}

TEST_F(TrustDialogsTest, CheckInstallationShowsEveryCheckAndRunsThemAgain) {
    activate();
    now = QDateTime::currentDateTime();  // this machine's clock against the POS server's
    int runs = 0;
    app::DoctorDialog dialog([&] {
        ++runs;
        // A new report for each run, because checkConnector adds its results to the one it is
        // given.
        sync::InstallationReport report;
        sync::checkConnector(connector, report);
        return report;
    });
    // Also keeps the next check honest: with an empty table, zero OK rows would equal zero rows.
    ASSERT_GT(dialog.checks()->rowCount(), 20);
    QStringList levels;
    for (int row = 0; row < dialog.checks()->rowCount(); ++row) levels << cell(dialog.checks(), row, 0);
    EXPECT_EQ(levels.count(u"OK"_s), levels.size()) << levels.join(u' ').toStdString();

    erp.erpDatabase.execute(u"drop index \"ix_pelates_kvdikos\""_s);
    dialog.runChecks();
    // One run while the dialog was built and one on demand.
    EXPECT_EQ(runs, 2);
    // Found by its name, so the test does not depend on the row in which the check stands.
    const QList<QTableWidgetItem*> found =
        dialog.checks()->findItems(u"ERP index on pelates.Kvdikos"_s, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(cell(dialog.checks(), found[0]->row(), 0), u"WARN"_s);
    // The last column offers the statement that creates the index again. A lost index is a warning
    // and not a failure, hence "0 failed, 1 warnings".
    EXPECT_TRUE(cell(dialog.checks(), found[0]->row(), 3).startsWith(u"CREATE INDEX"_s));
    EXPECT_TRUE(dialog.status()->text().contains(u"0 failed, 1 warnings"_s)) << dialog.status()->text().toStdString();
}

}  // namespace
}  // namespace velka::test
