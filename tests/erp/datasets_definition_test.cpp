// The datasets as the imports meet them: field lists that match the ERP tables, the opening
// rule, update modes, the group statement and exact searches.
#include "tests/erp/erp_datasets_fixture.h"

#include <set>

namespace velka::test {
namespace {

using db::Dataset;

// Checks the ERP datasets as they are declared and as they behave together. Opening or executing a
// dataset also opens those it looks values up in, and lookup fields then read from the rows these
// sources hold in memory, not from the tables. Several tests therefore change the tables with
// plain SQL beside the datasets and compare what a dataset shows with what is stored. The suite
// for every ERP flavour only opens the datasets; the other tests run on the fixture's default
// database.
class DatasetsDefinition : public ErpDatasetsTest {
protected:
    using ErpDatasetsTest::ErpDatasetsTest;
    // openNames() and the tests that open or close everything see only what is listed here, so a
    // dataset added to the module needs an entry.
    std::vector<Dataset*> all() {
        return {&erp.pelates,       &erp.doy,     &erp.sxeseis,    &erp.poleis,        &erp.epaggelmata, &erp.apouhkh,
                &erp.apouhkh_pedia, &erp.omades,  &erp.kathgories, &erp.monades,       &erp.fpa,         &erp.fpam,
                &erp.pvlhseis,      &erp.grammes, &erp.eidhpar,    &erp.diakanonismos, &erp.tropos,      &erp.skopos,
                &erp.tameia,        &erp.tameiam, &erp.naioxi};
    }
    // A set, because the order in which datasets are opened is not part of the comparison.
    std::set<QString> openNames() {
        std::set<QString> names;
        for (Dataset* ds : all())
            if (ds->isActive()) names.insert(ds->name());
        return names;
    }
};

// On each ERP flavour: the minimal schema holds every column the datasets declare.
using DatasetsOnEveryErp = OnEveryErp<DatasetsDefinition>;
INSTANTIATE_TEST_SUITE_P(Erp, DatasetsOnEveryErp, everyErp(), erpFlavourName);

// Opening one dataset may already have opened others further down the list, so open() also has to
// accept a dataset that is active.
TEST_P(DatasetsOnEveryErp, EveryDatasetOpensOnTheErpTables) {
    for (Dataset* ds : all()) {
        SCOPED_TRACE(ds->name().toStdString());
        EXPECT_NO_THROW(ds->open());
        EXPECT_TRUE(ds->isActive());
    }
    // These rows come with the fresh database; the test inserts nothing itself.
    EXPECT_EQ(erp.fpa.recordCount(), 7);
    EXPECT_EQ(erp.monades.recordCount(), 3);
    EXPECT_EQ(erp.pelates.recordCount(), 0);  // the design-time statement returns no row
    EXPECT_EQ(erp.grammes.recordCount(), 0);
}

// Each case names one dataset and the complete set that must be open afterwards. The rule reaches
// through several levels: "pvlhseis" needs "pelates", which in turn brings "doy", "poleis" and its
// other sources.
TEST_F(DatasetsDefinition, OpeningADatasetOpensItsLookupSourcesFirst) {
    using Names = std::set<QString>;
    const struct {
        const char* name;
        Names opened;
    } cases[] = {
        {"pelates", {"pelates", "sxeseis", "poleis", "epaggelmata", "doy", "naioxi"}},
        {"apouhkh", {"apouhkh", "omades", "kathgories", "monades", "naioxi"}},
        {"pvlhseis",
         {"pvlhseis", "eidhpar", "tameia", "tameiam", "naioxi", "diakanonismos", "pelates", "sxeseis", "poleis",
          "epaggelmata", "doy", "tropos", "skopos"}},
        {"grammes", {"grammes", "monades"}},
        {"fpa", {"fpa", "fpam"}},
        {"apouhkh_pedia", {"apouhkh_pedia", "naioxi"}},
        {"diakanonismos", {"diakanonismos", "naioxi"}},
        {"doy", {"doy"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without closing everything first, sources opened by the previous case would still be
        // active and appear in the result.
        for (Dataset* ds : all()) ds->close();
        for (Dataset* ds : all())
            if (ds->name() == QLatin1String(c.name)) ds->open();
        Names expected;
        for (const QString& n : c.opened) expected.insert(n);
        EXPECT_EQ(openNames(), expected);
    }
}

TEST_F(DatasetsDefinition, AnOpenSourceKeepsItsRowsWhenADatasetThatNeedsItOpens) {
    erp.doy.open();
    erp.doy.append();
    set(erp.doy, "Titlos", QStringLiteral("ΝΕΑ ΔΟΥ"));
    erp.doy.post();
    // Removes the posted row from the table behind the dataset's back. From here on it exists only
    // among the rows that "doy" holds.
    sql(R"(delete from "doy")");
    erp.pelates.open();
    // Finding the row proves that opening "pelates" left the open source alone; a reread would
    // have lost it.
    EXPECT_TRUE(erp.doy.locate(QStringLiteral("Titlos"), QStringLiteral("ΝΕΑ ΔΟΥ")));
}

// The fields are checked without opening any dataset, so their order, labels and formats come from
// the declarations.
TEST_F(DatasetsDefinition, FieldListsCarryTheirLabelsFormatsAndOrder) {
    EXPECT_EQ(erp.pelates.fields().front()->name(), QStringLiteral("Aa"));
    EXPECT_EQ(erp.pelates.fields()[1]->name(), QStringLiteral("Kvdikos"));
    // Labels and formats are compared letter by letter, so "dd/mm/yyyy" and "DD/MM/YY HH:MM" are
    // different on purpose. An empty text means that none is set.
    const struct {
        Dataset* ds;
        const char* field;
        const char* label;
        const char* format;
    } cases[] = {
        {&erp.pelates, "Aa", "Κωδικός γραμμής", ""},
        {&erp.pelates, "Hmeromhnia", "Εγγραφή", "dd/mm/yyyy"},
        {&erp.pelates, "custom7", "Προσαρμοσμένο πεδίο 7", ""},
        {&erp.pelates, "kentriko_", "Τύπος", ""},
        {&erp.apouhkh, "fpaT", "ΦΠΑ", "0.00"},
        {&erp.apouhkh, "posostokerdous_", "", "0.##"},
        {&erp.pvlhseis, "synolofpa_", "synolon_", ""},
        {&erp.pvlhseis, "Hmeromhnia", "Ημερομηνία", "DD/MM/YY HH:MM"},
        {&erp.grammes, "Aapar", "Παραστατικό (Κωδικός γραμμής)", ""},
        {&erp.grammes, "monada_", "Μονάδα μέτρησης", ""},
        {&erp.grammes, "ajiafpa_", "Αξία ΦΠΑ", ""},
        {&erp.eidhpar, "emptyexpirationtext", "Όταν λήξη < 2001", ""},
        {&erp.fpa, "meivmeno_", "Δευτερεύον", ""},
        {&erp.fpam, "Fpa", "", "0.##"},
        {&erp.omades, "titloskathgoria", "Κατηγορία", ""},
        {&erp.apouhkh_pedia, "indexkey_", "Τύπος", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        const db::Field& field = f(*c.ds, c.field);
        EXPECT_EQ(field.displayLabel, QString::fromUtf8(c.label));
        EXPECT_EQ(field.displayFormat, QString::fromUtf8(c.format));
    }
}

// Only the documents and their lines start out cached; the other datasets checked here write on
// post. Tests that need immediate posts switch the two over through openDocuments().
TEST_F(DatasetsDefinition, DocumentsAndLinesCacheTheirUpdatesUntilTheImportsSwitchThem) {
    EXPECT_TRUE(erp.pvlhseis.cachedUpdates());
    EXPECT_TRUE(erp.grammes.cachedUpdates());
    for (Dataset* ds : {&erp.pelates, &erp.apouhkh, &erp.doy, &erp.omades, &erp.eidhpar, &erp.fpa})
        EXPECT_FALSE(ds->cachedUpdates()) << ds->name().toStdString();

    // Cached: a posted line reaches the database only when applied.
    erp.grammes.open();
    erp.grammes.append();
    set(erp.grammes, "Aapar", 1);
    erp.grammes.post();
    // The post has changed only the rows in memory; applyUpdates() below is what inserts the line.
    EXPECT_EQ(rowsIn("grammes"), 0);
    erp.grammes.applyUpdates();
    EXPECT_EQ(rowsIn("grammes"), 1);
}

// No customer RC1 is inserted in this test, so the tax offices open even though the customer query
// returns no row.
TEST_F(DatasetsDefinition, ExecutingTheCustomerQueryOpensTheTaxOffices) {
    sql(R"(insert into "doy" ("Aa", "Titlos") values (7, 'Α ΑΘΗΝΩΝ'))");
    erp.pelates.execute(QStringLiteral("select * from \"pelates\" where \"Kvdikos\" = ?"), {QStringLiteral("RC1")});
    ASSERT_TRUE(erp.doy.isActive());
    EXPECT_TRUE(erp.doy.locate(QStringLiteral("Titlos"), QStringLiteral("Α ΑΘΗΝΩΝ")));
    // Searches are exact: a trailing blank finds nothing.
    EXPECT_FALSE(erp.doy.locate(QStringLiteral("Titlos"), QStringLiteral("Α ΑΘΗΝΩΝ ")));
    // Lower case does not match either: the search ignores neither case nor blanks.
    EXPECT_FALSE(erp.doy.locate(QStringLiteral("Titlos"), QStringLiteral("α αθηνων")));
}

TEST_F(DatasetsDefinition, CustomerLookupsShowTheirSourceRows) {
    sql(R"(insert into "doy" ("Aa", "kvdikos", "Titlos") values (7, 1101, 'Α ΑΘΗΝΩΝ'))");
    sql(R"(insert into "pelates" ("Aa", "Kvdikos", "Doy", "Polh", "Eidosp") values (1, 'RC1', 7, 2, 5))");
    erp.pelates.execute(QStringLiteral("select * from \"pelates\" where \"Kvdikos\" = ?"), {QStringLiteral("RC1")});
    EXPECT_EQ(text(erp.pelates, "titlosdoy"), QStringLiteral("Α ΑΘΗΝΩΝ"));
    // The lookup shows the office's own code, 1101, and not the key 7 by which the customer refers
    // to it.
    EXPECT_EQ(f(erp.pelates, "aadoy").asInteger(), 1101);
    // The city and the customer kind come from reference rows of the fresh database, found by the
    // keys 2 and 5.
    EXPECT_EQ(text(erp.pelates, "titlospolh"), QStringLiteral("ΘΕΣΣΑΛΟΝΙΚΗ"));
    EXPECT_EQ(text(erp.pelates, "titloseidoysp"), QStringLiteral("ΠΕΛΑΤΗΣ ΛΙΑΝΙΚΗΣ"));
    EXPECT_TRUE(f(erp.pelates, "kentriko_").isNull());
}

// Of the three groups inserted, one has a titled category, one a category with an empty title and
// one no category at all. Only the first may load.
TEST_F(DatasetsDefinition, GroupsLoadOnlyWithACategoryTitle) {
    sql(R"(insert into "kathgories" ("Aa", "Kathgoria") values (4, ''))");
    sql(R"(insert into "omades" ("Aa", "Kathgoria", "Omada") values (200, 1, 'ΣΑΛΑΤΕΣ'))");
    sql(R"(insert into "omades" ("Aa", "Kathgoria", "Omada") values (201, 4, 'ΧΩΡΙΣ ΤΙΤΛΟ'))");
    sql(R"(insert into "omades" ("Aa", "Omada") values (202, 'ΧΩΡΙΣ ΚΑΤΗΓΟΡΙΑ'))");
    erp.apouhkh.open();  // opens the groups through the opening rule
    ASSERT_TRUE(erp.omades.isActive());
    // Group 200 and one group that comes with the fresh database; 201 and 202 are left out.
    EXPECT_EQ(erp.omades.recordCount(), 2);
    ASSERT_TRUE(erp.omades.locate(QStringLiteral("Omada"), QStringLiteral("ΣΑΛΑΤΕΣ")));
    EXPECT_EQ(text(erp.omades, "kathgoria_ypokathgoria"), QStringLiteral("ΦΑΓΗΤΟ / ΣΑΛΑΤΕΣ"));
    EXPECT_EQ(text(erp.omades, "titloskathgoria"), QStringLiteral("ΦΑΓΗΤΟ"));
    EXPECT_FALSE(erp.omades.locate(QStringLiteral("Omada"), QStringLiteral("ΧΩΡΙΣ ΤΙΤΛΟ")));

    // A group appended without a category stays for the run but is gone after a reopen.
    erp.omades.append();
    set(erp.omades, "Omada", QStringLiteral("ΝΕΑ"));
    erp.omades.post();
    // The field name is given as "omada" and still found, so names ignore case although searched
    // values do not.
    EXPECT_TRUE(erp.omades.locate(QStringLiteral("omada"), QStringLiteral("ΝΕΑ")));
    EXPECT_EQ(queryValue(R"(select count(*) from "omades" where "Omada" = 'ΝΕΑ')").toInt(), 1);
    // Only a close and a new open run the group statement again; while the dataset stays open it
    // keeps the appended row, which is in the table all along.
    erp.omades.close();
    erp.omades.open();
    EXPECT_FALSE(erp.omades.locate(QStringLiteral("Omada"), QStringLiteral("ΝΕΑ")));
}

// The customer is in the table, but executing the documents opens "pelates" with its design-time
// statement, which returns no row. The lookup therefore finds nothing: the field is null and reads
// as 0.
TEST_F(DatasetsDefinition, ADocumentWhoseCustomerIsNotHeldShowsNoCustomerValues) {
    sql(R"(insert into "pelates" ("Aa", "Kvdikos", "foros", "Epvnymia") values (1, 'RC1', 2, 'ΤΑΒΕΡΝΑ'))");
    sql(R"(insert into "pvlhseis" ("Aa", "Parastatiko", "Kvdikospelath") values (1, 40, 1))");
    erp.pvlhseis.execute(QStringLiteral("select * from \"pvlhseis\""));
    EXPECT_TRUE(f(erp.pvlhseis, "_foros").isNull());
    EXPECT_EQ(f(erp.pvlhseis, "_foros").asInteger(), 0);
    EXPECT_EQ(text(erp.pvlhseis, "parastatikoT"), QStringLiteral("ΑΠΟΔΕΙΞΗ ΛΙΑΝΙΚΗΣ ΠΩΛΗΣΗΣ"));

    // Now the dataset holds customer RC1, and the lookups of the document can find it.
    erp.pelates.execute(QStringLiteral("select * from \"pelates\" where \"Kvdikos\" = ?"), {QStringLiteral("RC1")});
    erp.pvlhseis.first();  // recalculates the current document
    EXPECT_EQ(f(erp.pvlhseis, "_foros").asInteger(), 2);
    EXPECT_EQ(text(erp.pvlhseis, "_epvnymia"), QStringLiteral("ΤΑΒΕΡΝΑ"));
}

// The new city has the highest key of the test but the first title in the alphabet, so it comes
// first only when sorted by title. The orders are applied before the dataset is opened.
TEST_F(DatasetsDefinition, LookupSortOrdersFollowTheirTitles) {
    sql(R"(insert into "poleis" ("Aa", "Onomasia") values (3, 'ΑΓΡΙΝΙΟ'))");
    erp.applyLookupSortOrders();
    erp.poleis.open();
    erp.poleis.first();
    EXPECT_EQ(text(erp.poleis, "Onomasia"), QStringLiteral("ΑΓΡΙΝΙΟ"));
    erp.eidhpar.open();
    EXPECT_EQ(erp.eidhpar.indexFieldNames(), QStringLiteral("Tameio"));
}

// text() is the displayed form and is cut to 50 characters, so the 60 stored here do not all
// appear.
TEST_F(DatasetsDefinition, AStatementOfTheDocumentTypeShowsItsBeginning) {
    const QString statement = QString(60, QLatin1Char('x'));
    sql(R"(update "eidhpar" set "customsql" = ? where "Aa" = 40)", {statement.toUtf8()});
    erp.eidhpar.open();
    ASSERT_TRUE(erp.eidhpar.locate(QStringLiteral("Aa"), 40));
    EXPECT_EQ(f(erp.eidhpar, "customsql").text(), QString(50, QLatin1Char('x')));
}

}  // namespace
}  // namespace velka::test
