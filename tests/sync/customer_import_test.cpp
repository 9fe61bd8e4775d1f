/*
 * Checks how POS customers turn into ERP customers when the documents sync runs. Each test puts
 * rows into the POS database through the fixture, calls syncDocs() and then looks at the ERP row
 * found by its code, which is the prefix followed by the POS ID. Some tests also check the run
 * summary or the stamp in velka_sync.ini, which decides which customers a later run takes again.
 */
#include "pos/pos_reads.h"
#include "tests/sync/import_fixture.h"

#include "sync/sync_state.h"

namespace velka::test {
namespace {

using namespace Qt::Literals::StringLiterals;

class CustomerImportTest : public ImportTest {
protected:
    using ImportTest::ImportTest;
    // The stamp of the customer half: the POS server's date as it read the customers.
    QString posDateStamp() { return sync::customerStamp(pos::serverClock(pos)); }
    // The code is bound as a parameter, so it may contain quotes. A column name cannot be bound
    // and is put into the statement text, so pass only fixed names.
    QVariant customerValue(const char* code, const char* column) {
        return erpValue(u"select \"%1\" from \"pelates\" where \"Kvdikos\" = ?"_s.arg(QString::fromUtf8(column)),
                        {QString::fromUtf8(code)});
    }
};

// Every test of this suite runs on each ERP flavour.
using CustomerImport = OnEveryErp<CustomerImportTest>;
INSTANTIATE_TEST_SUITE_P(Erp, CustomerImport, everyErp(), erpFlavourName);

TEST_P(CustomerImport, WorkedExampleBecomesCustomerWithNamesAddressAndPhones) {
    customer(12, u"ΠΑΠΑΔΟΠΟΥΛΟΣ ΓΙΩΡΓΟΣ ΝΙΚΟΛΑΟΣ"_s, QDate(2025, 1, 10), u"Παπαδόπουλος"_s);
    phone(1, 12, u"697"_s);
    phone(2, 12, u"210"_s);
    phone(3, 12, u"698"_s);

    const sync::RunSummary run = syncDocs();
    ASSERT_TRUE(run.ok) << run.error.toStdString();

    // The first word of NAME becomes the surname, and the remaining words are joined without a
    // blank as the first name. Of the three phones, 210 goes to the landline column, while 697 and
    // 698 share the mobile column, separated by a comma.
    EXPECT_EQ(customerValue("RC12", "Epiueto").toString(), u"ΠΑΠΑΔΟΠΟΥΛΟΣ"_s);
    EXPECT_EQ(customerValue("RC12", "Onoma").toString(), u"ΓΙΩΡΓΟΣΝΙΚΟΛΑΟΣ"_s);
    EXPECT_EQ(customerValue("RC12", "Epvnymia").toString(), u"ΠΑΠΑΔΟΠΟΥΛΟΣ"_s);
    EXPECT_EQ(customerValue("RC12", "Dieyuynsh").toString(), u"ΕΡΜΟΥ 5"_s);
    EXPECT_EQ(customerValue("RC12", "Thlefvno").toString(), u"210"_s);
    EXPECT_EQ(customerValue("RC12", "Kinhto").toString(), u"697,698"_s);
    EXPECT_EQ(customerValue("RC12", "Eidosp").toInt(), 5);
    EXPECT_EQ(customerValue("RC12", "taxob").toInt(), 1);
    EXPECT_EQ(customerValue("RC12", "Perioxh").toString(), QString());  // region 0 does not exist
    EXPECT_EQ(syncValue("lastupdate_cust"), posDateStamp());
    EXPECT_EQ(run.imports.at(0).created, 1);
}

TEST_P(CustomerImport, ReimportUpdatesTheSameCustomerAndKeepsCodeDateAndBalance) {
    // Registered on the POS server's current date, the same day the first run writes as its stamp,
    // so the second run reads this customer again.
    customer(7, u"ΚΩΣΤΑΣ"_s, pos::serverClock(pos).date());
    ASSERT_TRUE(syncDocs().ok);
    // Changes one column that a second import must leave alone, the balance, and one it must
    // overwrite, the first name.
    erp.erpDatabase.execute(u"update \"pelates\" set \"Ypoloipo\" = 12.5, \"Onoma\" = 'X' where \"Kvdikos\" = 'RC7'"_s);

    const sync::RunSummary again = syncDocs();  // registered on the stamp day: taken again
    ASSERT_TRUE(again.ok) << again.error.toStdString();
    EXPECT_EQ(erpCount(u"pelates"_s), 1);
    EXPECT_EQ(again.imports.at(0).updated, 1);
    EXPECT_DOUBLE_EQ(customerValue("RC7", "Ypoloipo").toDouble(), 12.5);
    EXPECT_EQ(customerValue("RC7", "Onoma").toString(), QString());  // one-word NAME: empty first name
}

// Outer blanks, case and accents do not count when tax offices are matched, but inner blanks do.
// Customers 1 and 2 therefore share a row and customer 3 gets its own: two new rows for three
// spellings.
TEST_P(CustomerImport, TaxOfficesWithAndWithoutAccentsShareOneRow) {
    customer(1, u"Α"_s, QDate(2025, 1, 10), {}, u"Δ.Ο.Υ. Καλαμαριάς"_s);
    customer(2, u"Β"_s, QDate(2025, 1, 10), {}, u" Δ.Ο.Υ. ΚΑΛΑΜΑΡΙΑΣ "_s);
    customer(3, u"Γ"_s, QDate(2025, 1, 10), {}, u"Δ.Ο.Υ.  ΚΑΛΑΜΑΡΙΑΣ"_s);  // an extra inner blank
    const int before = erpCount(u"doy"_s);

    ASSERT_TRUE(syncDocs().ok);
    EXPECT_EQ(erpCount(u"doy"_s), before + 2);
    EXPECT_EQ(customerValue("RC1", "Doy"), customerValue("RC2", "Doy"));
    EXPECT_NE(customerValue("RC1", "Doy"), customerValue("RC3", "Doy"));
}

TEST_P(CustomerImport, RegionNameIsNormalisedAndNullRegisterDateIsNeverImported) {
    region(4, u" Καλαμαριά"_s);
    customer(1, u"Α"_s, QDate(2025, 1, 10), {}, {}, 4);
    // The empty QVariant stands for a missing register date; of the two customers only the first
    // arrives.
    customer(2, u"Β"_s, QVariant());

    ASSERT_TRUE(syncDocs().ok);
    EXPECT_EQ(customerValue("RC1", "Perioxh").toString(), u"ΚΑΛΑΜΑΡΙΑ"_s);
    EXPECT_EQ(erpCount(u"pelates"_s), 1);
}

// Prefix and name hold an apostrophe, and the prefix a whole SQL statement as well. The customer
// must be found under exactly that code, and the table must still be there to look in.
TEST_P(CustomerImport, ApostrophesAndSqlWordsInPrefixAndTextsAreStoredAsTheyAre) {
    setVelka("customers_prefix", u"R'C; drop table \"pelates\"--"_s);
    customer(3, u"Ο'ΝΙΛ ΤΖΟΝ"_s);
    ASSERT_TRUE(syncDocs().ok);
    EXPECT_EQ(customerValue("R'C; drop table \"pelates\"--3", "Epiueto").toString(), u"Ο'ΝΙΛ"_s);
}

TEST_P(CustomerImport, GreekAccentsAndFinalSigmaArriveAsImported) {
    // Inserted directly to fill BELL, FLOOR and AFM with accented text. BELL arrives in Epvnymia,
    // FLOOR in Tu and AFM in Afm.
    posSql(
        u"insert into CUSTOMERS (ID, NAME, ADDRESS, ADDRESSNUM, REGION, REGISTERDATE, BELL, FLOOR, AFM) "
        "values (7, 'Ευαγγέλου Ξενοφών', 'Οδός Ήρας', '5α', 0, '2025-01-10', 'Ψησταριά «Ο Άρης»', '3ος όροφ.', "
        "'ΐΰϊϋ ς')"_s,
        {});
    ASSERT_TRUE(syncDocs().ok);
    // Copied as they are.
    EXPECT_EQ(customerValue("RC7", "Tu").toString(), u"3ος όροφ."_s);
    EXPECT_EQ(customerValue("RC7", "Afm").toString(), u"ΐΰϊϋ ς"_s);
    // Names in accent-free capitals.
    EXPECT_EQ(customerValue("RC7", "Epiueto").toString(), u"ΕΥΑΓΓΕΛΟΥ"_s);
    EXPECT_EQ(customerValue("RC7", "Onoma").toString(), u"ΞΕΝΟΦΩΝ"_s);
    EXPECT_EQ(customerValue("RC7", "Epvnymia").toString(), u"ΨΗΣΤΑΡΙΑ «Ο ΑΡΗΣ»"_s);
    // Street and number are joined with one blank before the change to capitals, so the letter in
    // 5α is raised too and the final sigma becomes Σ.
    EXPECT_EQ(customerValue("RC7", "Dieyuynsh").toString(), u"ΟΔΟΣ ΗΡΑΣ 5Α"_s);
}

// The stamp is written even when there was nothing to import.
TEST_P(CustomerImport, NoCustomersStillWritesTheStamp) {
    ASSERT_TRUE(syncDocs().ok);
    EXPECT_EQ(syncValue("lastupdate_cust"), posDateStamp());
}

// An unreadable stamp is reported through the summary, not replaced by a default: no customer is
// imported, the old text stays in the file, and the panel is hidden again despite the failure.
TEST_P(CustomerImport, StampThatIsNotADateFailsTheRunAndStaysAsItWas) {
    IniReadWrite(dataFolder + u"velka_sync.ini"_s, u"General"_s, u"lastupdate_cust"_s, u"last Tuesday"_s,
                 SettingMode::save);
    customer(1, u"Α"_s);
    const sync::RunSummary run = syncDocs();
    EXPECT_FALSE(run.ok);
    EXPECT_FALSE(run.error.isEmpty());
    EXPECT_EQ(syncValue("lastupdate_cust"), u"last Tuesday"_s);
    EXPECT_EQ(erpCount(u"pelates"_s), 0);
    EXPECT_FALSE(ui.panelVisible);
}

}  // namespace
}  // namespace velka::test
