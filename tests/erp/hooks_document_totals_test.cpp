// Document totals over the lines `grammes` holds, and the party names and phones of a document.
#include "tests/erp/erp_datasets_fixture.h"

namespace velka::test {
namespace {

using TotalsUpdate = erp::ErpDatasets::TotalsUpdate;

// Checks the totals that computeDocumentTotals() forms from the lines held in `grammes` and sets
// on the current row of `pvlhseis`. A test opens the datasets on a document type, posts a document
// and then its lines, and asks for the totals; the document is left in edit, and the caller's post
// stores them. linesChangedSinceTotals_ links the line posts to the next call, which may skip its
// work when nothing has changed. Held documents, written later as a whole, and the comparison with
// stored totals build on the same computation.
class DocumentTotals : public ErpDatasetsTest {
protected:
    // Document types that differ in their price display ("Emf_timvn") and combined-product mode
    // ("related_products"). The default type 40 is already in the fresh database.
    void SetUp() override {
        sql(R"(insert into "eidhpar" ("Aa", "Parastatiko", "Emf_timvn", "related_products") values (50, 'ΔΕΛΤΙΟ', 0, 0))");
        sql(R"(insert into "eidhpar" ("Aa", "Parastatiko", "Emf_timvn", "related_products") values (51, 'ΦΠΑ', 3, 0))");
        sql(R"(insert into "eidhpar" ("Aa", "Parastatiko", "Emf_timvn", "related_products") values (52, 'Σ2', 1, 2))");
        sql(R"(insert into "eidhpar" ("Aa", "Parastatiko", "Emf_timvn", "related_products") values (53, 'Σ3', 1, 3))");
    }

    // The worked example: 3 x 10 at 10 % discount and 1 x 5, both at 24 % VAT.
    void postExampleLines(int secondUnit = 1) {
        // Net: 3 x 10 less 10 % is 27, plus 5 gives 32. VAT at 24 % is 7.68, so the total is
        // 39.68; before discount the lines add up to 35. With secondUnit 1000 the second line
        // counts as one in an extra unit.
        postLine({3, 10, 10, 24});
        postLine({1, 5, 0, 24, secondUnit});
    }

    // In order: total with VAT, net total, total before discount, overall discount in percent,
    // quantity, and the net value of lines in extra units. Note that synolofpa is the amount
    // without VAT.
    struct Totals {
        double synolo, synolofpa, synolonpe, synolikopososto, synoloposothtas, loipes;
    };
    void expectTotals(const Totals& t) {
        EXPECT_TRUE(sameDouble(num(erp.pvlhseis, "synolo_"), t.synolo));
        EXPECT_TRUE(sameDouble(num(erp.pvlhseis, "synolofpa_"), t.synolofpa));
        EXPECT_TRUE(sameDouble(num(erp.pvlhseis, "synolonpe_"), t.synolonpe));
        EXPECT_TRUE(sameDouble(num(erp.pvlhseis, "synolikopososto"), t.synolikopososto));
        EXPECT_TRUE(sameDouble(num(erp.pvlhseis, "synoloposothtas_"), t.synoloposothtas));
        EXPECT_TRUE(sameDouble(num(erp.pvlhseis, "loipes_"), t.loipes));
    }
};

TEST_F(DocumentTotals, TheWorkedExampleAddsUp) {
    openDocuments();
    postDocument();
    postExampleLines();
    const std::optional<erp::DocumentTotals> totals = erp.computeDocumentTotals(TotalsUpdate::always);
    ASSERT_TRUE(totals);
    EXPECT_EQ(erp.pvlhseis.state(), db::DatasetState::edit);  // written, not posted
    // The overall discount is 100 - 32 / 35 x 100, about 8.57 %. It is left unrounded, as are the
    // other totals.
    expectTotals({39.68, 32, 35, 100 - 3200.0 / 35, 4, 0});
    EXPECT_TRUE(sameDouble(totals->withVat, 39.68));
    EXPECT_TRUE(sameDouble(totals->net, 32));
    EXPECT_TRUE(sameDouble(totals->quantity, 4));
    EXPECT_FALSE(erp.linesChangedSinceTotals_);
    for (const char* name : {"ogkos_syn", "embado_syn", "baros_syn", "ajia_syn", "pos1", "pos2", "sum1", "sum2"}) {
        // Tested apart from the value, so that a field set to 0 is told from one that was never
        // filled.
        EXPECT_FALSE(f(erp.pvlhseis, name).isNull()) << name;
        EXPECT_TRUE(sameDouble(num(erp.pvlhseis, name), 0)) << name;
    }
    // The document was posted before its totals were computed, so the table has none until the
    // post below.
    EXPECT_TRUE(queryValue(R"(select "synolo_" from "pvlhseis")").isNull());
    erp.pvlhseis.post();
    EXPECT_TRUE(sameDouble(queryValue(R"(select "synolo_" from "pvlhseis")").toDouble(), 39.68));
    // Posting stamps the document with the fixture's pinned clock, which makes an exact comparison
    // possible.
    EXPECT_EQ(queryValue(R"(select "modified" from "pvlhseis")").toDateTime(), now);
}

TEST_F(DocumentTotals, LinesInExtraUnitsAreTotalledApart) {
    openDocuments();
    postDocument();
    postExampleLines(1000);
    ASSERT_TRUE(erp.computeDocumentTotals(TotalsUpdate::always));
    // The line in unit 1000 leaves the quantity, 4 - 1 = 3, and its net value 5 appears as loipes.
    // The money totals still include it.
    expectTotals({39.68, 32, 35, 100 - 3200.0 / 35, 3, 5});
}

TEST_F(DocumentTotals, ThePriceDisplayOfTheTypeShapesTheTotals) {
    // With type 50 the net total is 0, so the discount comes out as 100 - 0 / 35 x 100 = 100. With
    // type 51 the VAT of both lines, 6.48 + 1.20 = 7.68, is the whole total.
    const struct {
        int type;
        Totals expected;
    } cases[] = {
        {50, {0, 0, 35, 100, 3, 0}},     // no line values: only quantities and list prices add up
        {51, {7.68, 0, 35, 100, 3, 0}},  // only the VAT amounts
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Drops the lines of the previous case; if they were still held, they would be added to
        // this document's totals.
        erp.grammes.close();
        openDocuments(c.type);
        postDocument();
        postLine({3, 10, 10, 24});
        postLine({1, 5, 0, 24, 1000});
        ASSERT_TRUE(erp.computeDocumentTotals(TotalsUpdate::always));
        expectTotals(c.expected);
        // The computation left the document in edit; the post finishes it before the next case
        // starts.
        erp.pvlhseis.post();
    }
}

TEST_F(DocumentTotals, EmptyLinesAndLeftOutCombinedKindsDoNotCount) {
    // Each case: the document type's combined-product mode and the line kinds that count.
    const struct {
        int type;
        const char* counted;  // a letter per kind 0..4 and empty: y counts, n does not
    } cases[] = {
        {40, "yyyyyy"},
        {52, "yynnny"},
        {53, "ynynny"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        erp.grammes.close();
        openDocuments(c.type);
        postDocument();
        const QVariant kinds[] = {0, 1, 2, 3, 4, QVariant()};
        double expected = 0;
        for (int i = 0; i < 6; ++i) {
            // Each price is a different power of two, so the sum shows exactly which lines were
            // counted: 63 for type 40, 1 + 2 + 32 = 35 for type 52 and 1 + 4 + 32 = 37 for type
            // 53. Without discount and VAT the net total is the plain sum of prices.
            postLine({1, double(1 << i), 0, 0, 1, "RP1", kinds[i]});
            if (c.counted[i] == 'y') expected += double(1 << i);
        }
        // An empty line (no code, item or description) never counts.
        erp.grammes.append();
        set(erp.grammes, "Aapar", f(erp.pvlhseis, "Aa").value());
        set(erp.grammes, "KvdikosEidoys", QStringLiteral("  "));
        set(erp.grammes, "Posothta", 1.0);
        set(erp.grammes, "Timh", 1000.0);
        // A code of blanks only is as good as none. The price of 1000 is far above the other
        // prices together, so counting this line by mistake could not go unnoticed.
        erp.grammes.post();
        ASSERT_TRUE(erp.computeDocumentTotals(TotalsUpdate::always));
        EXPECT_TRUE(sameDouble(num(erp.pvlhseis, "synolofpa_"), expected));
        erp.pvlhseis.post();
    }
}

// whenLinesChanged computes only after a line has been posted. Posting the document itself does
// not count as a change, and a skipped call returns nothing and leaves the document in browse.
TEST_F(DocumentTotals, ASecondCallWithoutALinePostDoesNothing) {
    openDocuments();
    postDocument();
    postExampleLines();
    ASSERT_TRUE(erp.computeDocumentTotals(TotalsUpdate::whenLinesChanged));
    erp.pvlhseis.post();
    EXPECT_FALSE(erp.computeDocumentTotals(TotalsUpdate::whenLinesChanged));
    EXPECT_EQ(erp.pvlhseis.state(), db::DatasetState::browse);
    postLine({1, 1, 0, 0});
    EXPECT_TRUE(erp.computeDocumentTotals(TotalsUpdate::whenLinesChanged));
}

TEST_F(DocumentTotals, ADocumentWithoutLinesGetsZeroTotals) {
    openDocuments();
    postDocument();
    erp.pvlhseis.edit();
    set(erp.pvlhseis, "synolonpe_", 9.0);
    erp.pvlhseis.post();
    // Lowered by hand to show that a document without lines gets its zeros even when no change is
    // recorded.
    erp.linesChangedSinceTotals_ = false;
    const std::optional<erp::DocumentTotals> totals = erp.computeDocumentTotals(TotalsUpdate::whenLinesChanged);
    ASSERT_TRUE(totals);
    EXPECT_EQ(erp.pvlhseis.state(), db::DatasetState::edit);
    for (const char* name : {"synolo_", "synolofpa_", "synoloposothtas_"}) {
        EXPECT_FALSE(f(erp.pvlhseis, name).isNull()) << name;
        EXPECT_TRUE(sameDouble(num(erp.pvlhseis, name), 0)) << name;
    }
    EXPECT_TRUE(sameDouble(num(erp.pvlhseis, "synolonpe_"), 9));  // the other totals stay
    EXPECT_TRUE(sameDouble(totals->withVat, 0));
    EXPECT_TRUE(sameDouble(totals->net, 0));
    EXPECT_TRUE(sameDouble(totals->quantity, 0));
    EXPECT_FALSE(erp.linesChangedSinceTotals_);
}

// The sum runs over all lines held, whichever document they belong to: 33.48 from the first and
// 6.20 from the second give 39.68. A caller that wants one document's totals has to load only its
// lines.
TEST_F(DocumentTotals, LinesOfAnEarlierDocumentStillHeldAreAddedIn) {
    openDocuments();
    postDocument();
    postLine({3, 10, 10, 24});
    postDocument();
    postLine({1, 5, 0, 24});
    ASSERT_TRUE(erp.computeDocumentTotals(TotalsUpdate::always));
    EXPECT_TRUE(sameDouble(num(erp.pvlhseis, "synolo_"), 39.68));
    // Re-executed with only this document's lines, as the order import does.
    erp.pvlhseis.cancel();
    erp.grammes.execute(QStringLiteral("select * from \"grammes\" where \"Aapar\" = ?"),
                        {f(erp.pvlhseis, "Aa").value()});
    ASSERT_TRUE(erp.computeDocumentTotals(TotalsUpdate::always));
    EXPECT_TRUE(sameDouble(num(erp.pvlhseis, "synolo_"), 6.2));
}

// A computation may meet a line that is still being entered. One with values is posted and
// counted, and a new line is begun in its place; one without input is discarded.
TEST_F(DocumentTotals, APendingNewLineIsPostedOrDroppedAndANewOneStarted) {
    openDocuments();
    postDocument();
    postLine({3, 10, 10, 24});

    // A new line with values: posted by the pass, and a fresh line is started after it.
    erp.grammes.append();
    set(erp.grammes, "Aapar", f(erp.pvlhseis, "Aa").value());
    set(erp.grammes, "KvdikosEidoys", QStringLiteral("RP2"));
    set(erp.grammes, "Posothta", 1.0);
    set(erp.grammes, "Timh", 5.0);
    set(erp.grammes, "fpa_", 24.0);
    ASSERT_TRUE(erp.computeDocumentTotals(TotalsUpdate::always));
    EXPECT_TRUE(sameDouble(num(erp.pvlhseis, "synolo_"), 39.68));
    EXPECT_EQ(erp.grammes.state(), db::DatasetState::insert);
    // The line begun by the computation exists only in the dataset; the table has the two posted
    // ones.
    EXPECT_EQ(rowsIn("grammes"), 2);

    // The fresh line is untouched: the next pass drops it.
    ASSERT_TRUE(erp.computeDocumentTotals(TotalsUpdate::always));
    EXPECT_EQ(erp.grammes.recordCount(), 2);
    EXPECT_EQ(rowsIn("grammes"), 2);
}

TEST_F(DocumentTotals, TheLinesReturnToTheRowTheyWereOn) {
    openDocuments();
    postDocument();
    postExampleLines();
    postLine({2, 1, 0, 0});
    // The middle of three lines, so that ending on the first or the last row would be noticed.
    erp.grammes.moveTo(2);
    ASSERT_TRUE(erp.computeDocumentTotals(TotalsUpdate::always));
    EXPECT_EQ(erp.grammes.recNo(), 2);
}

// The pending line is posted before any total is set. When that post fails, the error reaches the
// caller, the document keeps its empty totals and the line stays in insert with its input.
TEST_F(DocumentTotals, AFailedPendingLineLeavesTheDocumentUnchanged) {
    openDocuments();
    postDocument();
    postLine({3, 10, 10, 24});
    erp.pvlhseis.edit();
    sql(R"(set generator "gen_grammes_id" to 0)");  // the next line takes a number in use
    erp.grammes.append();
    set(erp.grammes, "Aapar", f(erp.pvlhseis, "Aa").value());
    set(erp.grammes, "Posothta", 1.0);
    EXPECT_THROW(erp.computeDocumentTotals(TotalsUpdate::always), db::DatabaseError);
    // The failed line does not count as a change.
    EXPECT_FALSE(erp.linesChangedSinceTotals_);
    EXPECT_TRUE(f(erp.pvlhseis, "synolo_").isNull());
    EXPECT_EQ(erp.grammes.state(), db::DatasetState::insert);
}

TEST_F(DocumentTotals, TheTotalsPassSendsNothingToTheDatabase) {
    openDocuments();
    postDocument();
    postExampleLines();
    CountingMonitor monitor;
    // Attached only now, so that the inserts of the document and its lines are not counted.
    erp.erpDatabase.setMonitor(&monitor);
    ASSERT_TRUE(erp.computeDocumentTotals(TotalsUpdate::always));
    erp.erpDatabase.setMonitor(nullptr);
    EXPECT_TRUE(monitor.statements.isEmpty()) << monitor.statements.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DocumentTotals, AHeldDocumentGoesInWithItsTotalsAndADroppedOneLeavesNothing) {
    openDocuments();
    // Comes after openDocuments(), which switches both datasets to immediate posts.
    erp.holdDocument();
    // The document has its number as soon as it is posted to the dataset, though nothing is in the
    // table yet; the query below uses it.
    const int document = postDocument();
    postExampleLines();
    ASSERT_TRUE(erp.computeDocumentTotals(TotalsUpdate::always));
    erp.pvlhseis.post();
    EXPECT_EQ(rowsIn("pvlhseis") + rowsIn("grammes"), 0) << "nothing is written before writeHeldDocument";
    CountingMonitor monitor;
    erp.erpDatabase.setMonitor(&monitor);
    int severalStatements = 0;
    // The callback is for a write that needs several statements. This small document fits into
    // one, so it must not be called.
    erp.writeHeldDocument([&] { ++severalStatements; });
    erp.erpDatabase.setMonitor(nullptr);
    QStringList writes;  // without the first write's read of the tables' columns
    for (const QString& statement : std::as_const(monitor.statements))
        if (!statement.contains(QLatin1String("rdb$relation_fields"))) writes << statement;
    // The header and its lines in one statement, the header first, with its totals.
    ASSERT_EQ(writes.size(), 1) << writes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(severalStatements, 0);
    EXPECT_TRUE(writes[0].startsWith(QLatin1String("execute block")));
    const qsizetype header = writes[0].indexOf(QLatin1String("insert into \"pvlhseis\""));
    ASSERT_GE(header, 0);
    EXPECT_LT(header, writes[0].indexOf(QLatin1String("insert into \"grammes\"")));
    EXPECT_TRUE(writes[0].contains(QLatin1String("\"synolo_\""))) << "the header goes in with its totals";
    EXPECT_TRUE(sameDouble(
        queryValue(
            QStringLiteral(R"(select "synolo_" from "pvlhseis" where "Aa" = %1)").arg(document).toUtf8().constData())
            .toDouble(),
        num(erp.pvlhseis, "synolo_")));
    EXPECT_EQ(rowsIn("grammes"), 2);

    // An order undone before its write: nothing of it goes in, and the next post writes at once.
    erp.holdDocument();
    postDocument();
    postExampleLines();
    erp.dropHeldDocument();
    // Dropping also ends the holding: both datasets are back to immediate posts.
    EXPECT_FALSE(erp.pvlhseis.cachedUpdates() || erp.grammes.cachedUpdates());
    postDocument();
    // The first held document and the one just posted; the dropped one is missing, and with it its
    // two lines.
    EXPECT_EQ(rowsIn("pvlhseis"), 2);
    EXPECT_EQ(rowsIn("grammes"), 2);
}

// Sixty lines do not fit into one statement. The callback is called once for the whole write, not
// once per statement, and while the tables are still empty, so a caller can prepare before the
// first part goes in.
TEST_F(DocumentTotals, AHeldDocumentTooLargeForOneStatementIsAnnouncedBeforeItsFirstAndGoesInWhole) {
    openDocuments();
    erp.holdDocument();
    postDocument();
    for (int i = 0; i < 60; ++i) postLine({1, 1, 0, 24});
    ASSERT_TRUE(erp.computeDocumentTotals(TotalsUpdate::always));
    erp.pvlhseis.post();
    int severalStatements = 0;
    erp.writeHeldDocument([&] {
        ++severalStatements;
        EXPECT_EQ(rowsIn("pvlhseis") + rowsIn("grammes"), 0) << "told before anything is written";
    });
    EXPECT_EQ(severalStatements, 1);
    EXPECT_EQ(rowsIn("pvlhseis"), 1);
    EXPECT_EQ(rowsIn("grammes"), 60);
}

// compareDocumentTotals() reads the document and its lines from the tables and reports each total
// twice, as stored and as computed.
TEST_F(DocumentTotals, AComparisonSetsTheStoredTotalsBesideThoseOfTheStoredLinesAndWritesNothing) {
    openDocuments();
    const int document = postDocument();
    postExampleLines();
    ASSERT_TRUE(erp.computeDocumentTotals(TotalsUpdate::always));
    erp.pvlhseis.post();
    // Changed beside the dataset, which still holds 39.68, so the comparison has to read the
    // stored row anew.
    sql(R"(update "pvlhseis" set "synolo_" = 1, "loipes_" = null where "Aa" = ?)", {document});
    // Leaves `grammes` without rows; the computed totals can then only come from lines read again.
    erp.grammes.execute(QStringLiteral("select first 0 * from \"grammes\""));  // another document's run

    const std::vector<erp::TotalColumn> totals = erp.compareDocumentTotals(40, document);
    ASSERT_EQ(totals.size(), erp::ErpDatasets::documentTotalColumns().size());
    // The result follows documentTotalColumns() in number and order.
    for (size_t i = 0; i < totals.size(); ++i) EXPECT_EQ(totals[i].column, erp::ErpDatasets::documentTotalColumns()[i]);
    // The name has to be one of the total columns, as the result of the search is used without a
    // check.
    const auto of = [&](const char* column) {
        return *std::find_if(totals.begin(), totals.end(),
                             [&](const erp::TotalColumn& t) { return t.column == QString::fromUtf8(column); });
    };
    EXPECT_TRUE(sameDouble(of("synolo_").stored.toDouble(), 1));
    EXPECT_TRUE(sameDouble(of("synolo_").computed, 39.68));
    EXPECT_TRUE(sameDouble(of("synolofpa_").stored.toDouble(), 32));
    EXPECT_TRUE(sameDouble(of("synolofpa_").computed, 32));
    // A missing stored total is reported as null and not as 0, although the computed value is 0.
    EXPECT_TRUE(of("loipes_").stored.isNull());
    EXPECT_TRUE(sameDouble(of("loipes_").computed, 0));

    // No edit is left open, and the current document shows the stored 1 instead of the computed
    // 39.68.
    EXPECT_EQ(erp.pvlhseis.state(), db::DatasetState::browse);
    EXPECT_TRUE(sameDouble(num(erp.pvlhseis, "synolo_"), 1));
    EXPECT_TRUE(sameDouble(queryValue(R"(select "synolo_" from "pvlhseis" where "Aa" = ?)", {document}).toDouble(), 1));
}

TEST_F(DocumentTotals, DocumentsShowTheNamesAndPhonesOfTheirParties) {
    // The company name wins; without it, first name and surname are joined by a blank. A missing
    // first name leaves no leading blank, but a missing surname leaves the trailing one. Phones
    // are joined by a comma only when both are filled, and one of blanks counts as empty.
    const struct {
        const char* epvnymia;
        const char* onoma;
        const char* epiueto;
        const char* thlefvno;
        const char* kinhto;
        const char* name;
        const char* phones;
    } cases[] = {
        {"", "ΓΙΑΝΝΗΣ", "ΠΑΠΑΣ", "2101234567", "6971234567", "ΓΙΑΝΝΗΣ ΠΑΠΑΣ", "2101234567,6971234567"},
        {"ΤΑΒΕΡΝΑ", "ΓΙΑΝΝΗΣ", "ΠΑΠΑΣ", "", "6971234567", "ΤΑΒΕΡΝΑ", "6971234567"},
        {"", "", "ΠΑΠΑΣ", "2101234567", "", "ΠΑΠΑΣ", "2101234567"},
        {"", "ΓΙΑΝΝΗΣ", "", "   ", "", "ΓΙΑΝΝΗΣ ", ""},
    };
    int aa = 0;
    for (const auto& c : cases) {
        ++aa;
        sql(R"(insert into "pelates" ("Aa", "Kvdikos", "Epvnymia", "Onoma", "Epiueto", "Thlefvno", "Kinhto")
               values (?, ?, ?, ?, ?, ?, ?))",
            {aa, QStringLiteral("RC%1").arg(aa), QString::fromUtf8(c.epvnymia), QString::fromUtf8(c.onoma),
             QString::fromUtf8(c.epiueto), QString::fromUtf8(c.thlefvno), QString::fromUtf8(c.kinhto)});
    }
    // Loads the customers before the documents are opened. Opening a document's sources leaves an
    // open dataset as it is, so these rows stay available to the lookups.
    erp.pelates.execute(QStringLiteral("select * from \"pelates\""));
    openDocuments();
    for (int i = 1; i <= aa; ++i) {
        const auto& c = cases[i - 1];
        SCOPED_TRACE(c.name);
        // The same customer as customer, recipient and assignor.
        erp.pvlhseis.append();
        set(erp.pvlhseis, "Kvdikospelath", i);
        set(erp.pvlhseis, "Paradosh", i);
        set(erp.pvlhseis, "assignor", i);
        // Each prefix belongs to one of the three parties. As all three are the same customer, the
        // same name and phones must appear under each.
        for (const char* prefix : {"_", "p_", "s_"}) {
            const QByteArray p(prefix);
            EXPECT_EQ(text(erp.pvlhseis, (p + "epvnymia").constData()), QString::fromUtf8(c.name)) << prefix;
            EXPECT_EQ(text(erp.pvlhseis, (p + "thlkin").constData()), QString::fromUtf8(c.phones)) << prefix;
        }
        // The document was never posted; cancelling removes it, so that the next case can append
        // its own.
        erp.pvlhseis.cancel();
    }
}

}  // namespace
}  // namespace velka::test
