// Dry runs: the run as it would be, rolled back. Both databases (generators aside), the stamps
// and the held rows stay exactly as they were, and the summary equals that of the real run
// that follows, for new rows, rewritten rows and held rows alike.
#include "tests/sync/database_snapshot.h"
#include "tests/sync/import_fixture.h"

#include <QFile>

namespace velka::test {
namespace {

using namespace Qt::Literals::StringLiterals;

class DryRunTest : public ImportTest {
protected:
    // What must not change: both databases and the stamp and held-row files.
    QString everything() {
        return databaseSnapshot(erp.erpDatabase, Generators::leftOut) + databaseSnapshot(pos) +
               fileBytes(dataFolder + u"velka_sync.ini"_s) + fileBytes(dataFolder + u"velka_held.json"_s);
    }
    static QString fileBytes(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().toHex()) : u"<no file>"_s;
    }
    // The summary without the run's name and duration.
    static QString counts(const sync::RunSummary& summary) {
        QStringList lines = summary.toText().split(u'\n');
        lines.removeFirst();
        return (summary.ok ? u"ok\n"_s : u"failed: "_s + summary.error + u'\n') + lines.join(u'\n');
    }

    // Dry run then real run; expects the dry run to change nothing and to say what the real run did.
    template <typename Preview, typename Real>
    void expectSameAsRealRun(Preview preview, Real real) {
        activate();
        const QString before = everything();
        QStringList changes;
        const sync::RunSummary dry = preview([&](const QString& line) { changes << line; });
        ASSERT_TRUE(dry.ok) << dry.error.toStdString();
        EXPECT_EQ(everything(), before);
        const sync::RunSummary done = real();
        ASSERT_TRUE(done.ok) << done.error.toStdString();
        EXPECT_EQ(counts(dry), counts(done));
        int written = 0;
        for (const sync::ImportSummary& import : done.imports) written += import.created + import.updated;
        EXPECT_EQ(changes.size(), written) << changes.join(u'\n').toStdString();
    }

    void ordersOf(int first, int count) {
        for (int id = first; id < first + count; ++id) {
            order(id, 12, QDateTime(QDate(2025, 3, 6), QTime(12, 0)).addSecs(id), u"χωρίς σάλτσα"_s);
            detail(id * 10 + 1, id, 5, 2, 12.40, 2400);
            included(id, id * 10 + 1, 3, u"χωρίς"_s, 1, 0.5);
            detail(id * 10 + 2, id, 8, 1, 3, 1300);
        }
    }
};

TEST_F(DryRunTest, ProductsThenDocsNewRewrittenAndHeldChangeNothingAndSayWhatTheRealRunDoes) {
    customer(12, u"ΠΑΠΑΔΟΠΟΥΛΟΣ ΓΙΩΡΓΟΣ"_s, QDate(2025, 1, 10), {}, u"Α' ΑΘΗΝΩΝ"_s);
    customer(13, u"ΝΙΚΟΛΑΟΥ ΜΑΡΙΑ"_s, QDate(2025, 1, 10), {}, u"Β' ΠΕΙΡΑΙΑ"_s);
    category(1, u"Σουβλάκια"_s);
    kind(5, 1, u"Σουβλάκι"_s, 2400, 12.40);
    kind(8, 1, u"Νερό"_s, 1300, 3);
    ingredient(3, u"Κρεμμύδι"_s, 0.5);
    expectSameAsRealRun([&](const auto& describe) { return connector.previewProducts(describe); },
                        [&] { return connector.syncProducts(); });

    ordersOf(900, 5);
    posSql(
        u"insert into ORDERS (ID, CUSTOMER, COMMENTS, SHIFTDATE, SHIFT) values (950, 12, 'χωρίς ημερομηνία', '2025-03-06', 'A')"_s,
        {});  // held: no date
    const auto documentNumbers = [&] {
        return erpValue(u"select gen_id(\"gen_pvlhseis_id\", 0) from rdb$database"_s).toInt();
    };
    const int numbersBefore = documentNumbers();
    expectSameAsRealRun([&](const auto& describe) { return connector.previewDocuments(describe); },
                        [&] { return connector.syncDocuments(); });
    // Generators are outside transactions: the dry run takes a number per document at most, as
    // the real run does.
    EXPECT_LE(documentNumbers() - numbersBefore, 2 * 5);

    // Read again in the safety window: four unchanged, one changed and rewritten, one still held.
    posSql(u"update ORDERDETAILS set PRICE = 13.10 where ID = 9011"_s, {});
    expectSameAsRealRun([&](const auto& describe) { return connector.previewDocuments(describe); },
                        [&] { return connector.syncDocuments(); });
}

TEST_F(DryRunTest, IsNotRecordedInTheHistoryAndWritesNoStampFile) {
    activate();
    const sync::RunSummary dry = connector.previewProducts();
    ASSERT_TRUE(dry.ok) << dry.error.toStdString();
    EXPECT_EQ(dry.run, u"Sync products (dry run)"_s);
    EXPECT_FALSE(QFile::exists(dataFolder + u"velka_sync.ini"_s));
    EXPECT_FALSE(QFile::exists(dataFolder + u"velka_history.db"_s));
}

}  // namespace
}  // namespace velka::test
