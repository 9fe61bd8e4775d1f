// Record numbers from the generators, the before-post stamp, and the display fields of
// customers and items.
#include "tests/erp/erp_datasets_fixture.h"

namespace velka::test {
namespace {

// Adds no setup of its own; the tests open the datasets they need and rely on generators that
// start at 0, so that the first appended row gets number 1.
class RecordHooks : public ErpDatasetsTest {};

// The number is drawn at append, not at post, so a caller can refer to the row before it is
// stored. The price is gaps: the cancelled row takes 2 with it, and the table ends up with 1 and
// 3.
TEST_F(RecordHooks, AppendedRowsTakeConsecutiveNumbersReadableAtOnce) {
    erp.pelates.open();
    erp.pelates.append();
    const int first = f(erp.pelates, "Aa").asInteger();
    EXPECT_EQ(first, 1);
    EXPECT_FALSE(erp.pelates.modified());  // the number is the hook's, not a change of the caller
    // The row counts as unmodified, yet the post still inserts it; the row count below includes
    // it.
    erp.pelates.post();
    erp.pelates.append();
    EXPECT_EQ(f(erp.pelates, "Aa").asInteger(), first + 1);
    erp.pelates.cancel();
    // A cancelled row still used its number.
    erp.pelates.append();
    EXPECT_EQ(f(erp.pelates, "Aa").asInteger(), first + 2);
    erp.pelates.post();
    EXPECT_EQ(rowsIn("pelates"), 2);
    EXPECT_EQ(queryValue(R"(select count(*) from "pelates" where "Aa" in (1, 3))").toInt(), 2);
}

// The two generators have similar names and values far apart, so a number from the wrong one would
// be noticed at once: 500 leads to 501, 100 to 101.
TEST_F(RecordHooks, EachDatasetAsksForTheGeneratorOfItsOwnName) {
    sql(R"(set generator "gen_fpam_id" to 500)");
    sql(R"(set generator "gen_fpa_id" to 100)");
    erp.fpa.open();
    erp.fpam.append();
    EXPECT_EQ(f(erp.fpam, "Aa").asInteger(), 501);
    erp.fpam.cancel();
    erp.fpa.append();
    EXPECT_EQ(f(erp.fpa, "Aa").asInteger(), 101);
    erp.fpa.cancel();
    erp.grammes.open();
    erp.grammes.append();
    EXPECT_EQ(f(erp.grammes, "Aa").asInteger(), 1);
}

// The generator is dropped after the dataset is open, so the append itself is what fails. It has
// to undo the insert state too, or the caller would be left with a row without a number.
TEST_F(RecordHooks, AMissingGeneratorFailsTheAppendAndLeavesNoRow) {
    erp.doy.open();
    sql(R"(drop generator "gen_doy_id")");
    EXPECT_THROW(erp.doy.append(), db::DatabaseError);
    EXPECT_EQ(erp.doy.state(), db::DatasetState::browse);
    EXPECT_EQ(erp.doy.recordCount(), 0);
    EXPECT_EQ(rowsIn("doy"), 0);
}

TEST_F(RecordHooks, AppendAndPostCostOneGeneratorRequestAndOneInsert) {
    erp.doy.open();
    erp.doy.append();  // the first row prepares what later rows reuse
    erp.doy.post();
    // Attached only after the first row, so that one-time preparation is not counted. The two
    // statements that remain are the generator step and the insert; the time stamp costs none.
    CountingMonitor monitor;
    erp.erpDatabase.setMonitor(&monitor);
    erp.doy.append();
    set(erp.doy, "Titlos", QStringLiteral("Β ΑΘΗΝΩΝ"));
    erp.doy.post();
    erp.erpDatabase.setMonitor(nullptr);
    ASSERT_EQ(monitor.statements.size(), 2) << monitor.statements.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(monitor.statements[0].contains(QLatin1String("gen_id(\"gen_doy_id\"")));
    // The parameter is the step: a single append advances the generator by 1.
    EXPECT_EQ(monitor.params[0], db::Params{1});
    EXPECT_TRUE(monitor.statements[1].startsWith(QLatin1String("insert"), Qt::CaseInsensitive));
}

// The generator is followed through the whole test, so the expected numbers build on each other: a
// statement added in between that takes a line number shifts the later ones.
TEST_F(RecordHooks, ReservedLineNumbersCostOneGeneratorStepAndAReservationReplacesTheUnusedRest) {
    erp.grammes.open();
    CountingMonitor monitor;
    erp.erpDatabase.setMonitor(&monitor);
    erp.reserveLineNumbers(3);
    std::vector<int> numbers;
    for (int row = 0; row < 4; ++row) {
        // The first three rows draw on the reservation and send nothing. Cancelling does not give
        // a number back, so the fourth row finds the reservation used up and steps the generator
        // by itself.
        erp.grammes.append();
        numbers.push_back(f(erp.grammes, "Aa").asInteger());
        erp.grammes.cancel();
    }
    erp.erpDatabase.setMonitor(nullptr);
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4}));
    ASSERT_EQ(monitor.statements.size(), 2) << monitor.statements.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(monitor.statements[0].contains(QLatin1String("gen_id(\"gen_grammes_id\"")));
    // One step of 3 moves the generator from 0 to 3, which covers the numbers 1, 2 and 3.
    EXPECT_EQ(monitor.params[0], db::Params{3});
    EXPECT_EQ(monitor.params[1], db::Params{1}) << "the fourth row takes its own step";

    // Two numbers reserved, then two more before any was used: the first two are skipped.
    erp.reserveLineNumbers(2);
    // The generator stood at 4. The first reservation covers 5 and 6, this one 7 and 8, and the
    // later one replaces the earlier, so the next row gets 7.
    erp.reserveLineNumbers(2);
    erp.grammes.append();
    EXPECT_EQ(f(erp.grammes, "Aa").asInteger(), 7);
    erp.grammes.cancel();

    // A new document and its lines: one statement finds the document absent, reads the customer
    // and steps both generators; an existing document takes no number.
    sql(R"(insert into "pelates" ("Aa", "Kvdikos") values (5, 'RC5'))");
    erp.pvlhseis.setCachedUpdates(false);  // as the import opens it
    erp.pvlhseis.open();
    erp.erpDatabase.setMonitor(&monitor);
    // The arguments are the document type, the text looked for in Sxetika, the customer's code and
    // the number of lines to reserve. The reservation of 2 replaces the unused 8 and covers 9 and
    // 10.
    const erp::DocumentStart start = erp.startDocument(40, QStringLiteral("^1"), QStringLiteral("RC5"), 2);
    erp.erpDatabase.setMonitor(nullptr);
    // The monitor was not cleared, so the two statements counted earlier are included and
    // startDocument accounts for one.
    ASSERT_EQ(monitor.statements.size(), 3);
    EXPECT_FALSE(start.exists);
    EXPECT_EQ(start.customer.value_or(QVariant()).toInt(), 5);
    erp.pvlhseis.append();
    set(erp.pvlhseis, "Parastatiko", 40);
    set(erp.pvlhseis, "Sxetika", QStringLiteral("^1"));
    // The document's number was drawn by startDocument and is used here, without another step.
    EXPECT_EQ(f(erp.pvlhseis, "Aa").asInteger(), 1);
    erp.pvlhseis.post();
    for (const int expected : {9, 10}) {
        erp.grammes.append();
        EXPECT_EQ(f(erp.grammes, "Aa").asInteger(), expected);
        erp.grammes.cancel();
    }

    // The document is now found, so its lines need no reservation, and the customer stays empty
    // whatever code is passed.
    const erp::DocumentStart again = erp.startDocument(40, QStringLiteral("^1"), QStringLiteral("RC6"), 2);
    EXPECT_TRUE(again.exists);
    EXPECT_FALSE(again.customer);
    EXPECT_EQ(f(erp.pvlhseis, "Sxetika").asString(), QStringLiteral("^1")) << "the document is read";
    erp.grammes.append();
    // The generator still stands at 10, so this row gets 11; a reservation of 2 for the existing
    // document would have left this row with the same 11 but reserved, which is why the number
    // alone is checked against the end of the previous reservation.
    EXPECT_EQ(f(erp.grammes, "Aa").asInteger(), 11) << "no line number was taken";
    erp.grammes.cancel();
}

// The documents an import is about to write are asked for in one statement, which answers each
// as a statement of its own would, record numbers in the same order; a lock forgets the answers.
TEST_F(RecordHooks, ExpectedDocumentsAreAnsweredTogetherAsEachAloneUntilTheNextLock) {
    sql(R"(insert into "pelates" ("Aa", "Kvdikos") values (5, 'RC5'))");
    // Stored directly with number 100, so the generator for documents has not moved and the first
    // new document still gets 1.
    sql(R"(insert into "pvlhseis" ("Aa", "Parastatiko", "Sxetika") values (100, 40, '^2'))");
    erp.pvlhseis.setCachedUpdates(false);  // as the import opens it
    erp.pvlhseis.open();
    erp.grammes.open();
    // Shows which number the next row would get and uses it up, since the cancelled row does not
    // return it. While a reservation lasts, this sends no statement.
    const auto nextNumber = [&](db::Dataset& dataset) {
        dataset.append();
        const int number = f(dataset, "Aa").asInteger();
        dataset.cancel();
        return number;
    };
    erp.erpDatabase.startTransaction();  // the import's: the lock is held in it
    erp.lockDocumentType(40);
    // Each entry holds the text for Sxetika, the customer's code and the number of lines. The
    // query itself goes out with the first startDocument, which is why the monitor can be attached
    // after this call.
    erp.expectDocuments(40, {{QStringLiteral("^1"), QStringLiteral("RC5"), 2},
                             {QStringLiteral("^2"), QStringLiteral("RC5"), 1},
                             {QStringLiteral("^3"), QStringLiteral("RC9"), 3}});
    CountingMonitor monitor;
    erp.erpDatabase.setMonitor(&monitor);
    const erp::DocumentStart first = erp.startDocument(40, QStringLiteral("^1"), QStringLiteral("RC5"), 2);
    EXPECT_EQ(monitor.statements.size(), 1) << "one statement answers the three";
    EXPECT_FALSE(first.exists);
    EXPECT_EQ(first.customer.value_or(QVariant()).toInt(), 5);
    EXPECT_EQ(nextNumber(erp.pvlhseis), 1);
    EXPECT_EQ(nextNumber(erp.grammes), 1);
    EXPECT_EQ(nextNumber(erp.grammes), 2);
    // The answer that the document exists is already at hand, but its row is not, so this call
    // sends one statement to read it.
    const erp::DocumentStart second = erp.startDocument(40, QStringLiteral("^2"), QStringLiteral("RC5"), 1);
    EXPECT_TRUE(second.exists);
    EXPECT_EQ(f(erp.pvlhseis, "Aa").asInteger(), 100) << "the existing document is read";
    const erp::DocumentStart third = erp.startDocument(40, QStringLiteral("^3"), QStringLiteral("RC9"), 3);
    erp.erpDatabase.setMonitor(nullptr);
    EXPECT_FALSE(third.exists);
    EXPECT_FALSE(third.customer) << "no customer has the code";
    EXPECT_EQ(monitor.statements.size(), 2) << "only the existing document's read follows";
    EXPECT_EQ(nextNumber(erp.pvlhseis), 2) << "the existing document took no number";
    // The first document used 1 and 2, and the existing one reserved nothing for its single line,
    // so the third document's lines start at 3.
    EXPECT_EQ(nextNumber(erp.grammes), 3);

    // Under a new lock the answers asked under the old one count no more.
    erp.expectDocuments(
        40, {{QStringLiteral("^4"), QStringLiteral("RC5"), 1}, {QStringLiteral("^5"), QStringLiteral("RC5"), 1}});
    // This call fetches the answers for both documents. Without it there would be no answer for
    // the second one to forget, and the count below would prove nothing.
    erp.startDocument(40, QStringLiteral("^4"), QStringLiteral("RC5"), 1);
    // Locking again, even the same type in the same transaction, drops the held answers: what was
    // read before the lock may no longer be true after it.
    erp.lockDocumentType(40);
    erp.erpDatabase.setMonitor(&monitor);
    monitor.statements.clear();
    const erp::DocumentStart fifth = erp.startDocument(40, QStringLiteral("^5"), QStringLiteral("RC5"), 1);
    erp.erpDatabase.setMonitor(nullptr);
    EXPECT_EQ(monitor.statements.size(), 1) << "asked again";
    EXPECT_FALSE(fifth.exists);
    erp.erpDatabase.rollback();
}

// The stamp is set before the row is written, so the dataset and the table agree on it. It
// replaces a value the caller has set, which means an old date cannot be carried over through a
// post.
TEST_F(RecordHooks, EveryPostStampsTheCurrentTimeOverTheCallersValue) {
    erp.pelates.open();
    erp.pelates.append();
    set(erp.pelates, "modified", QDateTime(QDate(2001, 1, 1), QTime(0, 0)));
    erp.pelates.post();
    EXPECT_EQ(f(erp.pelates, "modified").asDateTime(), now);
    EXPECT_EQ(queryValue(R"(select "modified" from "pelates")").toDateTime(), now);

    // Also a post that changes nothing else.
    now = now.addSecs(60);
    // Nothing is changed between edit and post, and the row is written nevertheless, with the
    // later time.
    erp.pelates.edit();
    erp.pelates.post();
    EXPECT_EQ(queryValue(R"(select "modified" from "pelates")").toDateTime(), now);
}

TEST_F(RecordHooks, ARefusedPostRaisesAndLeavesTheRowInInsertState) {
    erp.doy.open();
    sql(R"(insert into "doy" ("Aa", "Titlos") values (1, 'ΥΠΑΡΧΕΙ'))");
    erp.doy.append();  // the generator hands out 1, which the table holds already
    set(erp.doy, "Titlos", QStringLiteral("ΝΕΑ"));
    EXPECT_THROW(erp.doy.post(), db::DatabaseError);
    // The refused row stays in the dataset, so the caller has to correct it or cancel it before
    // going on; the stored row with the same number is unchanged.
    EXPECT_EQ(erp.doy.state(), db::DatasetState::insert);
    EXPECT_EQ(rowsIn("doy"), 1);
    EXPECT_EQ(queryValue(R"(select "Titlos" from "doy")").toString(), QStringLiteral("ΥΠΑΡΧΕΙ"));
}

// The function is static and works on its arguments alone, so these cases need no fixture and no
// database.
TEST(Neaepvnymia, TradeNameOrPersonName) {
    const struct {
        const char* epv;
        const char* ono;
        const char* epi;
        // Selects the form: true joins trade name and person name with " - ", false shows the
        // trade name alone. In both forms a blank trade name gives way to the person name.
        bool all;
        const char* expected;
    } cases[] = {
        {"", "ΓΙΑΝΝΗΣ", "ΠΑΠΑΣ", false, "ΓΙΑΝΝΗΣ ΠΑΠΑΣ"},
        {"ΤΑΒΕΡΝΑ", "ΓΙΑΝΝΗΣ", "ΠΑΠΑΣ", false, "ΤΑΒΕΡΝΑ"},
        {"ΤΑΒΕΡΝΑ", "ΓΙΑΝΝΗΣ", "ΠΑΠΑΣ", true, "ΤΑΒΕΡΝΑ - ΓΙΑΝΝΗΣ ΠΑΠΑΣ"},
        {"   ", "ΓΙΑΝΝΗΣ", "ΠΑΠΑΣ", true, "ΓΙΑΝΝΗΣ ΠΑΠΑΣ"},  // blanks count as no trade name
        {"", "", "ΠΑΠΑΣ", false, "ΠΑΠΑΣ"},
        {"", "  ", "ΠΑΠΑΣ", false, "ΠΑΠΑΣ"},
        {"", "ΓΙΑΝΝΗΣ", "", false, "ΓΙΑΝΝΗΣ "},  // no trimming
        {"ΤΑΒΕΡΝΑ", "", "ΠΑΠΑΣ", true, "ΤΑΒΕΡΝΑ - ΠΑΠΑΣ"},
        {"", "", "", false, ""},
    };
    // The person name is first name, blank, surname. A blank first name takes the separator with
    // it, but an empty surname does not, hence the trailing blank in "ΓΙΑΝΝΗΣ ".
    for (const auto& c : cases)
        EXPECT_EQ(erp::ErpDatasets::displayName(
                      QString::fromUtf8(c.epv), QString::fromUtf8(c.ono), QString::fromUtf8(c.epi),
                      c.all ? erp::ErpDatasets::NameForm::tradeAndPersonName : erp::ErpDatasets::NameForm::tradeName),
                  QString::fromUtf8(c.expected))
            << c.epv << "|" << c.ono << "|" << c.epi;
}

// The display name is a calculated field of the dataset, so it is there for rows from a query
// given at run time and follows an edit before the post.
TEST_F(RecordHooks, CustomersShowTheirDisplayName) {
    sql(R"(insert into "pelates" ("Aa", "Kvdikos", "Onoma", "Epiueto") values (1, 'RC1', 'ΓΙΑΝΝΗΣ', 'ΠΑΠΑΣ'))");
    erp.pelates.execute(QStringLiteral("select * from \"pelates\" where \"Kvdikos\" = ?"), {QStringLiteral("RC1")});
    EXPECT_EQ(text(erp.pelates, "epvnymia_nea"), QStringLiteral("ΓΙΑΝΝΗΣ ΠΑΠΑΣ"));
    erp.pelates.edit();
    set(erp.pelates, "Epvnymia", QStringLiteral("ΤΑΒΕΡΝΑ"));  // recalculated on every change
    EXPECT_EQ(text(erp.pelates, "epvnymia_nea"), QStringLiteral("ΤΑΒΕΡΝΑ"));
}

// With VAT of 24, retail price 10 and purchase price 8: 10 * 1.24 = 12.4 with 2.4 of VAT, and 8 *
// 1.24 = 9.92 with 1.92. The margin is taken on the retail price, (10 - 8) / 10 = 20 %, not on the
// purchase price, which would give 25.
TEST_F(RecordHooks, ItemsShowPricesWithVatAndTheirMargin) {
    erp.apouhkh.open();
    erp.apouhkh.append();
    // Nothing set: the price text is blank, so the profit fields read 0.
    EXPECT_TRUE(sameDouble(num(erp.apouhkh, "kerdos_"), 0));
    EXPECT_FALSE(f(erp.apouhkh, "kerdos_").isNull());
    EXPECT_FALSE(f(erp.apouhkh, "posostokerdous_").isNull());
    EXPECT_TRUE(f(erp.apouhkh, "diafora").isNull());

    set(erp.apouhkh, "fpaT", 24.0);
    set(erp.apouhkh, "Lianikh", 10.0);
    set(erp.apouhkh, "Timh_s", 8.0);
    EXPECT_TRUE(sameDouble(num(erp.apouhkh, "mefpa_"), 12.4));
    EXPECT_TRUE(sameDouble(num(erp.apouhkh, "fpa_"), 2.4));
    EXPECT_TRUE(sameDouble(num(erp.apouhkh, "mefpa_s"), 9.92));
    EXPECT_TRUE(sameDouble(num(erp.apouhkh, "fpap_"), 1.92));
    EXPECT_TRUE(sameDouble(num(erp.apouhkh, "diafora"), 20));
    EXPECT_TRUE(f(erp.apouhkh, "kerdos_").isNull());  // a price is set: no profit values
    EXPECT_TRUE(f(erp.apouhkh, "meshtimh").isNull());

    set(erp.apouhkh, "Lianikh", 0.0);  // no margin without a price
    // The retail price is the divisor of the margin, so 0 leaves diafora null. It is still a price
    // that was set, unlike the blank one at the start, so the profit field stays null instead of
    // reading 0.
    EXPECT_TRUE(f(erp.apouhkh, "diafora").isNull());
    EXPECT_TRUE(f(erp.apouhkh, "kerdos_").isNull());
}

// Only text entry passes through the cleaner, with the same rules as the line fields: letters go
// and the comma becomes the decimal sign.
TEST_F(RecordHooks, ItemPricesTypedAsTextGoThroughTheQuantityCleaner) {
    erp.apouhkh.open();
    erp.apouhkh.append();
    f(erp.apouhkh, "Lianikh").setText(QStringLiteral("12a,5b"));
    EXPECT_TRUE(sameDouble(num(erp.apouhkh, "Lianikh"), 12.5));
}

TEST_F(RecordHooks, CashRegistersShowTheirNumberAndRelatedRegister) {
    erp.tameia.open();
    // The last register is chosen because it refers to another one, so both the joined text and
    // the name of the related register have something to show.
    erp.tameia.last();
    EXPECT_EQ(text(erp.tameia, "set_"), QStringLiteral("2|1"));
    EXPECT_EQ(text(erp.tameia, "sxetiko_tameio"), QStringLiteral("ΚΕΝΤΡΙΚΟ ΤΑΜΕΙΟ"));
}

}  // namespace
}  // namespace velka::test
