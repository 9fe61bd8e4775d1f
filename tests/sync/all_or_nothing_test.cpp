// A row the ERP refuses (a trigger raises) undoes everything its unit wrote: the whole order,
// or the batch of customers or items it belongs to, with the tax offices and groups the batch
// brought. What the imports hold in memory matches the database again, the run fails without
// writing its stamp, and a run after the fault is fixed imports every row once.
#include "tests/sync/import_fixture.h"

namespace velka::test {
namespace {

using namespace Qt::Literals::StringLiterals;

class AllOrNothingTest : public ImportTest {
protected:
    // Makes the ERP refuse rows of `table` whose `column` equals `value`.
    void refuse(const QString& table, const QString& column, const QString& value) {
        erp.erpDatabase.execute(u"create or alter exception refused_by_test 'refused by a test trigger'"_s);
        erp.erpDatabase.execute(
            u"create trigger refuse_row for \"%1\" before insert or update as begin "
            "if (new.\"%2\" = '%3') then exception refused_by_test; end"_s.arg(table, column, value));
    }
    void allow() { erp.erpDatabase.execute(u"drop trigger refuse_row"_s); }

    // Rows of `dataset` in memory against the rows of its table.
    void expectMemoryMatches(db::Dataset& dataset, const QString& table, const QString& nameColumn,
                             const QString& name) {
        EXPECT_EQ(dataset.recordCount(), erpCount(table)) << table.toStdString();
        EXPECT_FALSE(dataset.locate(nameColumn, name)) << table.toStdString();
    }
};

TEST_F(AllOrNothingTest, ARefusedLineUndoesItsWholeOrderAndTheOrdersBeforeItStay) {
    customer(12, u"ΠΑΠΑΔΟΠΟΥΛΟΣ ΓΙΩΡΓΟΣ"_s);
    category(1, u"Σουβλάκια"_s);
    kind(5, 1, u"Σουβλάκι"_s, 2400, 12.40);
    kind(8, 1, u"Νερό"_s, 1300, 3);
    order(900, 12, QDateTime(QDate(2025, 3, 1), QTime(20, 15)));
    detail(1, 900, 5, 2, 12.40, 2400);
    order(901, 12, QDateTime(QDate(2025, 3, 2), QTime(20, 15)));
    detail(2, 901, 5, 1, 12.40, 2400);
    detail(3, 901, 8, 1, 3, 1300);
    erp.erpDatabase.execute(u"update \"eidhpar\" set \"Ariumos\" = 215 where \"Aa\" = 40"_s);
    ASSERT_TRUE(syncProducts().ok);

    refuse(u"grammes"_s, u"KvdikosEidoys"_s, u"RP8"_s);
    const sync::RunSummary failed = syncDocs();
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.error.contains(u"refused by a test trigger"_s)) << failed.error.toStdString();
    EXPECT_EQ(syncValue("lastupdate_doc").toStdString(), "1/1/201");  // the default, not this run's stamp
    // The order before it is whole; of the refused one nothing is left, not even its number.
    EXPECT_EQ(erpValue(u"select count(*) from \"pvlhseis\" where \"Sxetika\" = '^900'"_s).toInt(), 1);
    EXPECT_EQ(erpValue(u"select count(*) from \"pvlhseis\" where \"Sxetika\" = '^901'"_s).toInt(), 0);
    EXPECT_EQ(erpCount(u"grammes"_s), 1);
    EXPECT_EQ(erpValue(u"select \"Ariumos\" from \"eidhpar\" where \"Aa\" = 40"_s).toInt(), 216);

    allow();
    const sync::RunSummary again = syncDocs();
    ASSERT_TRUE(again.ok) << again.error.toStdString();
    EXPECT_EQ(erpCount(u"pvlhseis"_s), 2);
    EXPECT_EQ(erpCount(u"grammes"_s), 3);
    EXPECT_EQ(erpValue(u"select \"synolo_\" from \"pvlhseis\" where \"Sxetika\" = '^901'"_s).toDouble(),
              erpValue(u"select sum(\"Posothta\" * \"Timh\" * (1 + \"fpa_\" / 100)) from \"grammes\" g "
                       "join \"pvlhseis\" p on p.\"Aa\" = g.\"Aapar\" where p.\"Sxetika\" = '^901'"_s)
                  .toDouble());
}

TEST_F(AllOrNothingTest, ARefusedCustomerUndoesItsBatchWithTheTaxOfficeItBrought) {
    customer(12, u"ΠΑΠΑΔΟΠΟΥΛΟΣ ΓΙΩΡΓΟΣ"_s, QDate(2025, 1, 10), {}, u"Δ.Ο.Υ. ΚΑΛΑΜΑΡΙΑΣ"_s);
    customer(13, u"ΚΩΣΤΑΣ ΝΙΚΟΣ"_s, QDate(2025, 1, 11));
    const int taxOffices = erpCount(u"doy"_s);

    refuse(u"pelates"_s, u"Kvdikos"_s, u"RC13"_s);
    const sync::RunSummary failed = syncDocs();
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(syncValue("lastupdate_cust").toStdString(), "1/1/2013");
    EXPECT_EQ(erpCount(u"pelates"_s), 0);
    EXPECT_EQ(erpCount(u"doy"_s), taxOffices);
    expectMemoryMatches(erp.doy, u"doy"_s, u"Titlos"_s, u"Δ.Ο.Υ. ΚΑΛΑΜΑΡΙΑΣ"_s);

    allow();
    ASSERT_TRUE(syncDocs().ok);
    EXPECT_EQ(erpCount(u"pelates"_s), 2);
    EXPECT_EQ(erpValue(u"select count(*) from \"doy\" where \"Titlos\" = 'Δ.Ο.Υ. ΚΑΛΑΜΑΡΙΑΣ'"_s).toInt(), 1);
    EXPECT_EQ(erp.doy.recordCount(), erpCount(u"doy"_s));
}

TEST_F(AllOrNothingTest, ARefusedItemUndoesItsBatchWithTheGroupItBrought) {
    category(1, u"Σουβλάκια"_s);
    kind(5, 1, u"Σουβλάκι"_s, 2400, 12.40);
    kind(6, 1, u"Πίτα"_s, 2400, 2);
    const int groups = erpCount(u"omades"_s);
    if (!erp.omades.isActive()) erp.omades.open();

    refuse(u"apouhkh"_s, u"Kvdikos"_s, u"RP6"_s);
    const sync::RunSummary failed = syncProducts();
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(syncValue("lastupdate").toStdString(), "1/1/2013");
    EXPECT_EQ(erpValue(u"select count(*) from \"apouhkh\" where \"Kvdikos\" starting with 'RP'"_s).toInt(), 0);
    EXPECT_EQ(erpCount(u"omades"_s), groups);
    EXPECT_FALSE(erp.omades.locate(u"Omada"_s, u"ΣΟΥΒΛΑΚΙΑ"_s));

    allow();
    ASSERT_TRUE(syncProducts().ok);
    EXPECT_EQ(erpValue(u"select count(*) from \"omades\" where \"Omada\" = 'ΣΟΥΒΛΑΚΙΑ'"_s).toInt(), 1);
    EXPECT_EQ(erpValue(u"select count(*) from \"apouhkh\" where \"Kvdikos\" starting with 'RP'"_s).toInt(), 2);
}

// A failed run's summary counts only what committed: the row written before the refused one
// went back with its batch, so nothing counts as created, and the summary still adds up.
TEST_F(AllOrNothingTest, AFailedRunCountsOnlyTheRowsThatCommitted) {
    customer(12, u"ΠΑΠΑΔΟΠΟΥΛΟΣ ΓΙΩΡΓΟΣ"_s);
    customer(13, u"ΚΩΣΤΑΣ ΝΙΚΟΣ"_s, QDate(2025, 1, 11));
    refuse(u"pelates"_s, u"Kvdikos"_s, u"RC13"_s);
    const sync::RunSummary docs = syncDocs();
    ASSERT_FALSE(docs.ok);
    ASSERT_FALSE(docs.imports.empty());
    EXPECT_EQ(docs.imports[0].created, 0);
    EXPECT_EQ(erpCount(u"pelates"_s), 0);
    allow();

    category(1, u"Σουβλάκια"_s);
    kind(5, 1, u"Σουβλάκι"_s, 2400, 12.40);
    kind(6, 1, u"Πίτα"_s, 2400, 2);
    refuse(u"apouhkh"_s, u"Kvdikos"_s, u"RP6"_s);
    const sync::RunSummary products = syncProducts();
    ASSERT_FALSE(products.ok);
    ASSERT_FALSE(products.imports.empty());
    EXPECT_EQ(products.imports[0].created, 0);
    for (const sync::ImportSummary& summary : products.imports)
        EXPECT_EQ(summary.read,
                  summary.created + summary.updated + summary.unchanged + summary.skipped + summary.heldRows())
            << summary.name.toStdString();
}

}  // namespace
}  // namespace velka::test
