// Document lines: their money values per price-display mode, completion on post, the VAT rate
// by the customer's VAT status, typed quantities.
#include "tests/erp/erp_datasets_fixture.h"

namespace velka::test {
namespace {

// Tests of what the hooks of erp.grammes do to a line: the calculated money fields, the completion
// when an unlinked line is posted, and the cleaning of typed numbers. The results depend on the
// current rows of eidhpar, fpa, monades and pelates, so a test has to place those cursors before
// it appends or posts.
class LineValues : public ErpDatasetsTest {
protected:
    void SetUp() override {
        // Type 50 shows no line values, 51 only their VAT.
        sql(R"(insert into "eidhpar" ("Aa", "Parastatiko", "Emf_timvn", "Paradosh") values (50, 'ΔΕΛΤΙΟ', 0, 0))");
        // Emf_timvn is what separates the two added types: 0 leaves the money fields null, while 3
        // fills them with 0 except for the VAT amount.
        sql(R"(insert into "eidhpar" ("Aa", "Parastatiko", "Emf_timvn", "Paradosh") values (51, 'ΦΠΑ', 3, 0))");
        settings.set("fpa_sel", QStringLiteral("1"));      // 24 %
        settings.set("monades_sel", QStringLiteral("2"));  // ΚΙΛΟ
    }

    // A line of the current document, not posted, with the values given.
    void appendLine(double quantity, double price, double discount, double vatRate) {
        // The line is left in insert state, which is enough for the calculated fields to be
        // filled. The caller has to cancel or post it before it starts an independent line.
        erp.grammes.append();
        set(erp.grammes, "Posothta", quantity);
        set(erp.grammes, "Timh", price);
        set(erp.grammes, "Ekptvsh", discount);
        set(erp.grammes, "fpa_", vatRate);
    }

    // A line with only a description, posted without a document link.
    void postUnlinkedLine(const QVariant& document = {}) {
        erp.grammes.append();
        set(erp.grammes, "Aapar", document);
        set(erp.grammes, "PerigrafhEidoys", QStringLiteral("ΣΗΜΕΙΩΣΗ"));
        // The post does the completing: with Aapar blank or negative the hook links the line to
        // the current document and fills in rate, unit and quantity. A valid link in the argument
        // would bypass all of that.
        erp.grammes.post();
    }
};

// The calculated fields are read from a line that is never posted, so these cases cover
// calculation alone, apart from the completion on post.
TEST_F(LineValues, MoneyValuesFollowThePriceDisplayOfTheDocumentType) {
    const struct {
        int type;
        double quantity, price, discount, vatRate;
        // For 3 pieces at 10 with 10 % discount and 24 % VAT: mefpa is the undiscounted unit price
        // with VAT, 10 * 1.24 = 12.4; monadameekptvsh is 10 * 0.9 = 9; synolo is 3 * 9 = 27;
        // synolomefpa is 27 * 1.24 = 33.48; ajiafpa is the difference, 6.48. Under type 51
        // synolomefpa carries the VAT amount instead of the total.
        double mefpa, monadameekptvsh, synolo, synolomefpa, ajiafpa;
    } cases[] = {
        {40, 3, 10, 10, 24, 12.4, 9, 27, 33.48, 6.48},    // full values
        {51, 3, 10, 10, 24, 0, 0, 0, 6.48, 6.48},         // only the VAT amount
        {40, 2, 10, 100, 24, 12.4, 0, 0, 0, 0},           // a discount of 100
        {40, 1, 10, -10, 24, 12.4, 11, 11, 13.64, 2.64},  // a negative discount raises the price
        {40, 0, 10, 0, 24, 12.4, 10, 0, 0, 0},
    };
    openDocuments();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " discount " << c.discount);
        // The type has to be current before the line is filled, because the calculation takes the
        // display mode from the row of eidhpar in view.
        ASSERT_TRUE(erp.eidhpar.locate(QStringLiteral("Aa"), c.type));
        appendLine(c.quantity, c.price, c.discount, c.vatRate);
        EXPECT_TRUE(sameDouble(num(erp.grammes, "mefpa_"), c.mefpa));
        EXPECT_TRUE(sameDouble(num(erp.grammes, "monadameekptvsh_"), c.monadameekptvsh));
        EXPECT_TRUE(sameDouble(num(erp.grammes, "synolo_"), c.synolo));
        EXPECT_TRUE(sameDouble(num(erp.grammes, "synolomefpa_"), c.synolomefpa));
        EXPECT_TRUE(sameDouble(num(erp.grammes, "ajiafpa_"), c.ajiafpa));
        EXPECT_TRUE(sameDouble(num(erp.grammes, "ogkos_pos"), 0));
        // These lines name no item, yet volume and weight are filled rather than null, also under
        // the type that shows only VAT.
        EXPECT_FALSE(f(erp.grammes, "baros_pos").isNull());
        erp.grammes.cancel();
    }
}

// Null is expected here, not 0: type 51 yields zeros for hidden values, whereas type 50 leaves the
// fields without a value. Code that reads them has to tell the two apart.
TEST_F(LineValues, ADocumentTypeWithoutPriceDisplayShowsNoMoneyValues) {
    openDocuments(50);
    appendLine(3, 10, 10, 24);
    for (const char* name : {"mefpa_", "monadameekptvsh_", "synolo_", "synolomefpa_", "ajiafpa_"})
        EXPECT_TRUE(f(erp.grammes, name).isNull()) << name;
    EXPECT_EQ(text(erp.grammes, "aa_"), QStringLiteral("ΝΓ"));  // numbering does not depend on it
}

TEST_F(LineValues, ValuesFollowTheCurrentDocumentTypeAtTheNextRecalculation) {
    openDocuments(40);
    postDocument();
    postLine({3, 10, 10, 24});
    EXPECT_TRUE(sameDouble(num(erp.grammes, "synolo_"), 27));
    // The posted line is untouched; only the type in view changes. The move to the first line then
    // recalculates it, and the total of 27 gives way to 0 with 6.48 left as the VAT amount.
    ASSERT_TRUE(erp.eidhpar.locate(QStringLiteral("Aa"), 51));
    erp.grammes.first();
    EXPECT_TRUE(sameDouble(num(erp.grammes, "synolo_"), 0));
    EXPECT_TRUE(sameDouble(num(erp.grammes, "synolomefpa_"), 6.48));
}

// The text in aa_ is a placeholder while the line is being inserted and becomes the position after
// the post. It is a display value, separate from the stored order field.
TEST_F(LineValues, ALineIsNumberedByItsPositionOncePosted) {
    openDocuments();
    postDocument();
    erp.grammes.append();
    set(erp.grammes, "KvdikosEidoys", QStringLiteral("RP1"));
    EXPECT_EQ(text(erp.grammes, "aa_"), QStringLiteral("ΝΓ"));
    erp.grammes.post();
    EXPECT_EQ(text(erp.grammes, "aa_"), QStringLiteral("1"));
    postLine({1, 5, 0, 24});
    EXPECT_EQ(text(erp.grammes, "aa_"), QStringLiteral("2"));
}

// A valid Aapar means the caller vouches for the line, so the completion stays out: quantity,
// rate, unit and order remain null in the table, and no default is looked up.
TEST_F(LineValues, ALineLinkedByTheCallerIsStoredAsFilled) {
    openDocuments();
    const int document = postDocument();
    erp.grammes.append();
    set(erp.grammes, "Aapar", document);
    set(erp.grammes, "KvdikosEidoys", QStringLiteral("RP1"));
    set(erp.grammes, "Timh", 10.0);
    erp.grammes.post();
    // The flag for stale totals is raised even though the completion was bypassed.
    EXPECT_TRUE(erp.linesChangedSinceTotals_);
    EXPECT_TRUE(settings.reads.isEmpty());
    EXPECT_TRUE(queryValue(R"(select "Posothta" from "grammes")").isNull());
    EXPECT_TRUE(queryValue(R"(select "fpa_" from "grammes")").isNull());
    EXPECT_TRUE(queryValue(R"(select "Monada" from "grammes")").isNull());
    EXPECT_TRUE(queryValue(R"(select "order" from "grammes")").isNull());
    EXPECT_EQ(erp.lastFreeLinePosition_, 0);
}

// A null link and a negative one both count as no link. Settings fpa_sel 1 and monades_sel 2 then
// give the rate of 24 and the unit ΚΙΛΟ, and a missing quantity becomes 1.
TEST_F(LineValues, AnUnlinkedLineIsCompletedWithTheDocumentAndTheDefaults) {
    const struct {
        const char* name;
        QVariant aapar;
    } cases[] = {{"blank link", QVariant()}, {"negative link", -1}};
    openDocuments();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each pass has a document of its own, so the positions 10 and 20 checked below belong to
        // lines of different documents.
        const int document = postDocument();
        postUnlinkedLine(c.aapar);
        EXPECT_EQ(f(erp.grammes, "Aapar").asInteger(), document);
        EXPECT_TRUE(sameDouble(num(erp.grammes, "fpa_"), 24));
        EXPECT_EQ(f(erp.grammes, "Monada").asInteger(), 2);
        EXPECT_EQ(text(erp.grammes, "monada_"), QStringLiteral("ΚΙΛΟ"));
        EXPECT_TRUE(sameDouble(num(erp.grammes, "Posothta"), 1));
        EXPECT_FALSE(f(erp.grammes, "Ekptvsh").isNull());
        EXPECT_FALSE(f(erp.grammes, "Timh").isNull());
    }
    // Positions grow by 10 across documents and are never reset.
    EXPECT_EQ(erp.lastFreeLinePosition_, 20);
    EXPECT_EQ(queryValue(R"(select min("order") from "grammes")").toInt(), 10);
    EXPECT_EQ(queryValue(R"(select max("order") from "grammes")").toInt(), 20);
}

// Both lines are unlinked, so the completion does run. It hands out a position only to a line that
// has neither an item nor an order value.
TEST_F(LineValues, AnItemLineOrAPositionedLineTakesNoPosition) {
    openDocuments();
    postDocument();
    erp.grammes.append();
    set(erp.grammes, "Eidos", 5);
    erp.grammes.post();
    EXPECT_TRUE(f(erp.grammes, "order").isNull());
    erp.grammes.append();
    set(erp.grammes, "order", 7);
    erp.grammes.post();
    EXPECT_EQ(f(erp.grammes, "order").asInteger(), 7);
    // The given position 7 does not move the counter either, so the next free line would still
    // start at 10.
    EXPECT_EQ(erp.lastFreeLinePosition_, 0);
}

TEST_F(LineValues, WithoutDefaultsTheFirstRateAndUnitAreTaken) {
    settings.values.clear();
    openDocuments();
    // Rates and units are moved to their last rows so that the values below can come only from a
    // deliberate return to the first row, not from a cursor that happened to stand there.
    erp.fpa.last();
    erp.monades.last();
    postDocument();
    postUnlinkedLine();
    EXPECT_TRUE(sameDouble(num(erp.grammes, "fpa_"), 24));  // first rate row
    EXPECT_EQ(f(erp.grammes, "Monada").asInteger(), 1);     // first unit
    EXPECT_TRUE(settings.reads.contains(QStringLiteral("#|main|fpa_sel")));
    EXPECT_TRUE(settings.reads.contains(QStringLiteral("#|main|monades_sel")));
}

// A setting that is present but matches no row, or is no number, behaves differently from an
// absent one: the cursor of fpa stays where it is, and there is no return to the first row.
TEST_F(LineValues, ADefaultRateNamingNoRowKeepsTheRateInView) {
    openDocuments();
    for (const char* sel : {"99", "abc"}) {
        settings.set("fpa_sel", QString::fromUtf8(sel));
        ASSERT_TRUE(erp.fpa.locate(QStringLiteral("Aa"), 2));  // 13 %
        postDocument();
        postUnlinkedLine();
        EXPECT_TRUE(sameDouble(num(erp.grammes, "fpa_"), 13)) << sel;
    }
}

// Status 1 takes the rate that Meivmeno of the default rate leads to, and status 2 the zero rate.
// A negative Meivmeno makes a row unusable and the normal 24 applies, but a null one on the
// default rate gives 0.
TEST_F(LineValues, TheRateFollowsTheVatStatusOfTheCustomer) {
    const struct {
        const char* name;
        int foros;
        const char* fixture;  // a change to the rates, or empty
        double expected;
    } cases[] = {
        {"normal", 0, "", 24},
        {"reduced", 1, "", 17},
        {"zero", 2, "", 0},
        {"unknown status", 7, "", 24},
        {"zero rate without a usable row", 2, R"(update "fpa" set "Meivmeno" = -1 where "Fpa" = 0)", 24},
        {"reduced with an empty secondary rate", 1, R"(update "fpa" set "Meivmeno" = null where "Aa" = 1)", 0},
        {"reduced with a negative secondary rate", 1, R"(update "fpa" set "Meivmeno" = -1 where "Aa" = 1)", 24},
    };
    openDocuments();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rates are changed by direct statements, which an open dataset would not show, so fpa
        // is closed first and opened again after the change.
        erp.fpa.close();
        erp.fpam.close();
        // Rows 1 and 4 get the same values in each pass, before the case's own change, so that no
        // case depends on the one before it.
        sql(R"(update "fpa" set "Meivmeno" = 5 where "Aa" = 1)");
        sql(R"(update "fpa" set "Meivmeno" = 4 where "Aa" = 4)");
        if (*c.fixture) sql(c.fixture);
        erp.fpa.open();
        sql(R"(delete from "pelates")");
        sql(R"(insert into "pelates" ("Aa", "Kvdikos", "foros") values (1, 'RC1', ?))", {c.foros});
        // The customer is read again after the insert, which makes the row with the new status the
        // customer in view.
        erp.pelates.execute(QStringLiteral("select * from \"pelates\" where \"Aa\" = 1"));
        postDocument();
        postUnlinkedLine();
        EXPECT_TRUE(sameDouble(num(erp.grammes, "fpa_"), c.expected));
    }
}

// The two customers have opposite statuses, so the rate tells which one was used: 0 for the
// customer of the document, 24 for the one in view.
TEST_F(LineValues, DocumentTypesWithRecipientsTakeTheStatusOfTheDocumentsCustomer) {
    sql(R"(insert into "pelates" ("Aa", "Kvdikos", "foros") values (1, 'RC1', 2))");  // zero rate
    sql(R"(insert into "pelates" ("Aa", "Kvdikos", "foros") values (2, 'RC2', 0))");  // normal rate
    erp.pelates.execute(QStringLiteral("select * from \"pelates\""));
    ASSERT_TRUE(erp.pelates.locate(QStringLiteral("Aa"), 2));  // the customer in view
    openDocuments(41);                                         // Paradosh 1
    postDocument(1);
    postUnlinkedLine();
    EXPECT_TRUE(sameDouble(num(erp.grammes, "fpa_"), 0));

    ASSERT_TRUE(erp.eidhpar.locate(QStringLiteral("Aa"), 40));  // Paradosh 0: the customer in view
    // The document is still that of customer 1. A rate of 24 therefore shows that the type decides
    // whose status counts, and that the earlier lookup of customer 1 left customer 2 in view.
    postUnlinkedLine();
    EXPECT_TRUE(sameDouble(num(erp.grammes, "fpa_"), 24));
}

// The completion needs an open fpa. Its error reaches the caller of post before anything is
// written, and the line stays in insert state with its values, so the caller must still cancel it
// or post again.
TEST_F(LineValues, AClosedRateTableStopsTheCompletionAndThePost) {
    openDocuments();
    postDocument();
    erp.fpa.close();
    erp.grammes.append();
    set(erp.grammes, "PerigrafhEidoys", QStringLiteral("ΣΗΜΕΙΩΣΗ"));
    EXPECT_THROW(erp.grammes.post(), db::DatabaseError);
    EXPECT_EQ(erp.grammes.state(), db::DatasetState::insert);
    EXPECT_EQ(rowsIn("grammes"), 0);
}

TEST_F(LineValues, ASettingsStoreErrorStopsThePost) {
    openDocuments();
    postDocument();
    // The store fails only from here on, so the document exists and the error can come only from
    // the lookup of the line's defaults.
    settings.failing = true;
    erp.grammes.append();
    set(erp.grammes, "PerigrafhEidoys", QStringLiteral("ΣΗΜΕΙΩΣΗ"));
    EXPECT_THROW(erp.grammes.post(), velka::Error);
    EXPECT_EQ(erp.grammes.state(), db::DatasetState::insert);
    EXPECT_EQ(rowsIn("grammes"), 0);
}

// The line is linked by the caller, so no completion takes part and the error is the database's
// own: the direct insert used number 1 without stepping the generator, which then hands out 1
// again.
TEST_F(LineValues, ALinePostThatTheDatabaseRefusesStaysInInsertState) {
    openDocuments();
    const int document = postDocument();
    sql(R"(insert into "grammes" ("Aa", "Aapar") values (1, 99))");  // takes the next line number
    erp.grammes.append();
    set(erp.grammes, "Aapar", document);
    EXPECT_THROW(erp.grammes.post(), db::DatabaseError);
    EXPECT_EQ(erp.grammes.state(), db::DatasetState::insert);
    EXPECT_EQ(rowsIn("grammes"), 1);
}

// The cleaner drops letters, keeps a minus only at the front and takes the first comma as the
// decimal sign: "1,2,3" loses its second comma and reads 1.23. If nothing or a lone minus remains,
// the value is 0.
TEST_F(LineValues, TypedQuantitiesAreCleanedIntoNumbers) {
    openDocuments();
    erp.grammes.append();
    const struct {
        const char* field;
        const char* typed;
        double expected;
    } cases[] = {
        {"Posothta", "12a,5b", 12.5}, {"Posothta", "1-2", 12}, {"Timh", "--5", -5}, {"fpa_", "1,2,3", 1.23},
        {"Ekptvsh", "abc", 0},        {"Posothta", "-", 0},    {"Timh", "", 0},     {"Posothta", "3x", 3},
    };
    for (const auto& c : cases) {
        f(erp.grammes, c.field).setText(QString::fromUtf8(c.typed));
        EXPECT_TRUE(sameDouble(num(erp.grammes, c.field), c.expected)) << c.field << " " << c.typed;
    }
    // What is kept is still no number: the field keeps its value.
    set(erp.grammes, "Posothta", 4.0);
    // Both characters are allowed where they stand, so the cleaner keeps them and the conversion
    // to a number is what fails.
    EXPECT_THROW(f(erp.grammes, "Posothta").setText(QStringLiteral("-,")), ConvertError);
    EXPECT_TRUE(sameDouble(num(erp.grammes, "Posothta"), 4));
}

// Calculated fields must be worked out from rows already in memory, since they are refreshed on
// each move and change; a query among them would be repeated for each line shown.
TEST_F(LineValues, RecalculationsSendNothingToTheDatabase) {
    openDocuments();
    postDocument();
    postLine({3, 10, 10, 24});
    postLine({1, 5, 0, 24});
    erp.apouhkh.open();
    // The append comes before the monitor is attached, because it asks the generator for a number
    // and that request would be counted.
    erp.apouhkh.append();
    CountingMonitor monitor;
    erp.erpDatabase.setMonitor(&monitor);
    erp.grammes.first();
    erp.grammes.next();
    erp.grammes.edit();
    set(erp.grammes, "Posothta", 2.0);
    f(erp.grammes, "Timh").setText(QStringLiteral("7,5"));
    // A post would send an update, so the edit is dropped instead.
    erp.grammes.cancel();
    set(erp.apouhkh, "Lianikh", 3.0);
    erp.pvlhseis.first();
    erp.erpDatabase.setMonitor(nullptr);
    EXPECT_TRUE(monitor.statements.isEmpty()) << monitor.statements.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace velka::test
