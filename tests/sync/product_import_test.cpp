#include "pos/pos_reads.h"
#include "tests/sync/import_fixture.h"

#include "sync/sync_state.h"

#include <cstdlib>

namespace velka::test {
namespace {

using namespace Qt::Literals::StringLiterals;

class ProductImportTest : public ImportTest {
protected:
    using ImportTest::ImportTest;
    QVariant itemValue(const QString& code, const char* column) {
        return erpValue(u"select \"%1\" from \"apouhkh\" where \"Kvdikos\" = ?"_s.arg(QString::fromUtf8(column)),
                        {code});
    }
};

// Every test of this suite runs on each ERP flavour.
using ProductImport = OnEveryErp<ProductImportTest>;
INSTANTIATE_TEST_SUITE_P(Erp, ProductImport, everyErp(), erpFlavourName);

TEST_P(ProductImport, WorkedExampleBecomesItemWithNetPrices) {
    category(1, u"Σουβλάκια"_s);
    kind(5, 1, u" Σουβλάκι "_s, 2400, 12.40, 6.20);
    const sync::RunSummary run = syncProducts();
    ASSERT_TRUE(run.ok) << run.error.toStdString();

    EXPECT_EQ(itemValue(u"RP5"_s, "Perigrafh").toString(), u"ΣΟΥΒΛΑΚΙ"_s);
    EXPECT_DOUBLE_EQ(itemValue(u"RP5"_s, "fpaT").toDouble(), 24);
    EXPECT_NEAR(itemValue(u"RP5"_s, "Lianikh").toDouble(), 10, 1e-12);
    EXPECT_NEAR(itemValue(u"RP5"_s, "Timh_s").toDouble(), 5, 1e-12);
    EXPECT_EQ(itemValue(u"RP5"_s, "Monada").toInt(), 1);
    EXPECT_EQ(itemValue(u"RP5"_s, "Omada"), erpValue(u"select \"Aa\" from \"omades\" where \"Omada\" = 'ΣΟΥΒΛΑΚΙΑ'"_s));
    // The POS server's clock as the run read the catalogue, not this machine's.
    const QDateTime stamp = QDateTime::fromString(syncValue("lastupdate"), u"M/d/yy HH:mm:ss"_s).addYears(100);
    EXPECT_LE(std::abs(stamp.secsTo(pos::serverClock(pos))), 60) << syncValue("lastupdate").toStdString();
}

TEST_P(ProductImport, IngredientsAndIncludedPrefixesTakeTheirUnitsGroupAndPrices) {
    ingredient(3, u"Κρεμμύδι"_s, 0.5);
    includedPrefix(2, u"Χωρίς"_s);
    ASSERT_TRUE(syncProducts().ok);

    EXPECT_DOUBLE_EQ(itemValue(u"RA3"_s, "Lianikh").toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(itemValue(u"RA3"_s, "fpaT").toDouble(), 0);
    EXPECT_EQ(itemValue(u"RA3"_s, "Monada").toInt(), 1000);
    EXPECT_DOUBLE_EQ(itemValue(u"RS2"_s, "Lianikh").toDouble(), 0);
    EXPECT_EQ(itemValue(u"RS2"_s, "Omada").toInt(), 99);
}

TEST_P(ProductImport, SecondRunAndRestartCreateNoNewItemsOrGroups) {
    category(1, u"Σαλάτες"_s);
    category(2, u"ΣΑΛΑΤΕΣ"_s);  // differs only by accents and case: one group
    kind(1, 1, u"Χωριάτικη"_s, 1300, 8);
    kind(2, 2, u"Σεζάρ"_s, 1300, 9);
    ASSERT_TRUE(syncProducts().ok);
    const int items = erpCount(u"apouhkh"_s);
    const int groups = erpCount(u"omades"_s);
    EXPECT_EQ(itemValue(u"RP1"_s, "Omada"), itemValue(u"RP2"_s, "Omada"));

    ASSERT_TRUE(syncProducts().ok);
    erp.omades.close();  // as after a restart: the dataset no longer holds the groups it added
    erp.apouhkh.close();
    ASSERT_TRUE(syncProducts().ok);
    EXPECT_EQ(erpCount(u"apouhkh"_s), items);
    EXPECT_EQ(erpCount(u"omades"_s), groups);
}

TEST_P(ProductImport, NonNumericUnitStopsTheRunBeforeAnythingIsWritten) {
    kind(1, 1, u"Χ"_s, 2400, 1);
    setVelka("products_munit", u"τεμάχιο"_s);
    const sync::RunSummary run = syncProducts();
    EXPECT_FALSE(run.ok);
    EXPECT_TRUE(run.error.contains(u"products_munit"_s)) << run.error.toStdString();
    EXPECT_EQ(erpCount(u"apouhkh"_s), 0);
    EXPECT_EQ(syncValue("lastupdate"), u"<none>"_s);
}

TEST_P(ProductImport, EmptyPrefixesMakeIngredientEditTheProductOfTheSameId) {
    // An empty value reads as missing and takes the default: a prefix of one blank is the
    // nearest a user gets to "no prefix" in the file.
    setVelka("products_prefix", u" "_s);
    setVelka("ingredients_prefix", u" "_s);
    kind(6, 1, u"Πίτα"_s, 1300, 1);
    ingredient(6, u"Πίτα ψωμί"_s, 0.3);
    ASSERT_TRUE(syncProducts().ok);
    EXPECT_EQ(erpCount(u"apouhkh"_s), 1);
    EXPECT_EQ(itemValue(u" 6"_s, "Perigrafh").toString(), u"ΠΙΤΑ ΨΩΜΙ"_s);
}

}  // namespace
}  // namespace velka::test
