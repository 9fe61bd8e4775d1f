// Stamps from the POS server's clock and the safety window: orders committed after a run read
// its rows, and orders dated by a POS clock behind this machine's, are taken by the next run;
// an order read again and unchanged in the POS is left exactly as the ERP holds it.
#include "history/run_history.h"
#include "pos/pos_reads.h"
#include "sync/sync_state.h"
#include "tests/sync/import_fixture.h"

namespace velka::test {
namespace {

using namespace Qt::Literals::StringLiterals;

class SafetyWindowTest : public ImportTest {
protected:
    QDateTime posNow() { return pos::serverClock(pos); }

    // Customer 12 and product 5 in the ERP; order `id` placed at `placed` with one line.
    void catalogue() {
        customer(12, u"ΠΑΠΑΔΟΠΟΥΛΟΣ ΓΙΩΡΓΟΣ"_s);
        category(1, u"Σουβλάκια"_s);
        kind(5, 1, u"Σουβλάκι"_s, 2400, 12.40);
        kind(8, 1, u"Νερό"_s, 1300, 3);
        ingredient(3, u"Κρεμμύδι"_s, 0);
        erp.erpDatabase.execute(u"update \"eidhpar\" set \"Ariumos\" = 215, \"Seira\" = 'A' where \"Aa\" = 40"_s);
        ASSERT_TRUE(syncProducts().ok);
    }
    void orderWithLines(int id, const QDateTime& placed) {
        order(id, 12, placed, u"  χωρίς σάλτσα "_s);
        detail(id * 10 + 1, id, 5, 2, 12.40, 2400);
        included(id, id * 10 + 1, 3, u"χωρίς"_s, 1, 0);
        detail(id * 10 + 2, id, 8, 1, 3, 1300);
    }
    bool imported(int id) {
        return erpValue(u"select count(*) from \"pvlhseis\" where \"Sxetika\" = ?"_s, {u"^%1"_s.arg(id)}).toInt() == 1;
    }
    QVariant documentValue(int id, const char* column) {
        return erpValue(u"select \"%1\" from \"pvlhseis\" where \"Sxetika\" = ?"_s.arg(QString::fromUtf8(column)),
                        {u"^%1"_s.arg(id)});
    }
    int counter() { return erpValue(u"select \"Ariumos\" from \"eidhpar\" where \"Aa\" = 40"_s).toInt(); }
};

TEST_F(SafetyWindowTest, AnOrderCommittedAfterARunReadItsRowsIsTakenByTheWindowNotByTheBareStamp) {
    catalogue();
    setVelka("sync_window_minutes", u"0"_s);
    setVelka("catch_up_days", u"0"_s);  // the window alone
    ASSERT_TRUE(syncDocs().ok);
    // Placed five minutes before that run started (a table kept open), committed only now.
    orderWithLines(900, posNow().addSecs(-300));

    const sync::RunSummary bare = syncDocs();
    ASSERT_TRUE(bare.ok) << bare.error.toStdString();
    EXPECT_FALSE(imported(900)) << "with no window the stamp alone passes over it";

    setVelka("sync_window_minutes", u"60"_s);
    const sync::RunSummary windowed = syncDocs();
    ASSERT_TRUE(windowed.ok) << windowed.error.toStdString();
    EXPECT_TRUE(imported(900));
    EXPECT_EQ(windowed.imports.at(1).created, 1);
}

TEST_F(SafetyWindowTest, APosClockBehindThisMachinesLosesNoOrder) {
    catalogue();
    setVelka("sync_window_minutes", u"0"_s);  // the stamp alone must be right
    now = posNow().addSecs(60 * 60);          // this machine's clock an hour ahead of the POS server's
    ASSERT_TRUE(syncDocs().ok);
    const QDateTime stamp = QDateTime::fromString(syncValue("lastupdate_doc"), u"M/d/yy HH:mm:ss"_s).addYears(100);
    EXPECT_LE(std::abs(stamp.secsTo(posNow())), 60) << syncValue("lastupdate_doc").toStdString();

    orderWithLines(900, posNow());  // placed on the POS clock after the run
    const sync::RunSummary run = syncDocs();
    ASSERT_TRUE(run.ok) << run.error.toStdString();
    EXPECT_TRUE(imported(900));
}

TEST_F(SafetyWindowTest, AnOrderReadAgainUnchangedKeepsItsDocumentAndErpEditsAChangedOneIsRewritten) {
    catalogue();
    orderWithLines(900, posNow().addSecs(-120));
    ASSERT_TRUE(syncDocs().ok);
    const QVariant document = documentValue(900, "Aa");
    const QVariant modified = documentValue(900, "modified");
    ASSERT_EQ(documentValue(900, "Ariumospar").toInt(), 215);
    ASSERT_EQ(counter(), 216);

    const sync::RunSummary again = syncDocs();  // within the window: read again
    ASSERT_TRUE(again.ok) << again.error.toStdString();
    EXPECT_EQ(again.imports.at(1).read, 1);
    EXPECT_EQ(again.imports.at(1).unchanged, 1);
    EXPECT_EQ(again.imports.at(1).created + again.imports.at(1).updated, 0);
    EXPECT_EQ(documentValue(900, "Aa"), document);
    EXPECT_EQ(documentValue(900, "Ariumospar").toInt(), 215);
    EXPECT_EQ(documentValue(900, "modified"), modified);
    EXPECT_EQ(counter(), 216);
    EXPECT_EQ(erpCount(u"pelates"_s), 1);  // the customer read again is updated, not doubled
    EXPECT_EQ(erpCount(u"grammes"_s), 3);

    // Totals changed in the ERP by hand: an ERP user's edit of an order the POS did not change is kept.
    erp.erpDatabase.execute(u"update \"pvlhseis\" set \"synolo_\" = 1 where \"Aa\" = ?"_s, {document});
    const sync::RunSummary edited = syncDocs();
    ASSERT_TRUE(edited.ok) << edited.error.toStdString();
    EXPECT_EQ(edited.imports.at(1).unchanged, 1);
    EXPECT_DOUBLE_EQ(documentValue(900, "synolo_").toDouble(), 1);
    EXPECT_EQ(counter(), 216);

    // Then the order changed in the POS: the POS wins, and the run names the ERP edit it replaced.
    posSql(u"update ORDERS set COMMENTS = 'με σάλτσα' where ID = 900"_s, {});
    const sync::RunSummary changed = syncDocs();
    ASSERT_TRUE(changed.ok) << changed.error.toStdString();
    EXPECT_EQ(changed.imports.at(1).updated, 1);
    EXPECT_EQ(changed.imports.at(1).editsReplaced, QStringList{u"^900"_s});
    EXPECT_TRUE(changed.toText().contains(u"ERP edits replaced"_s)) << changed.toText().toStdString();
    const auto recorded =
        history::RunHistory(history::RunHistory::fileIn(dataFolder), history::RunHistory::Access::readOnly)
            .runs(history::RunQuery{1});
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].imports.at(1).editsReplaced, QStringList{u"^900"_s});
    EXPECT_EQ(documentValue(900, "Sxolio").toString(), u"ΜΕ ΣΑΛΤΣΑ"_s);
    EXPECT_NEAR(documentValue(900, "synolo_").toDouble(), 27.8, 1e-9);
    EXPECT_EQ(documentValue(900, "Ariumospar").toInt(), 216);
    EXPECT_EQ(counter(), 217);
    EXPECT_EQ(erpCount(u"grammes"_s), 3);
}

TEST_F(SafetyWindowTest, AStampThePosCannotReadNamesTheKeyAndTheFile) {
    IniReadWrite(dataFolder + u"velka_sync.ini"_s, u"General"_s, u"lastupdate_doc"_s, u"yesterday-ish"_s,
                 SettingMode::save);
    const sync::RunSummary run = syncDocs();
    EXPECT_FALSE(run.ok);
    EXPECT_TRUE(run.error.contains(u"lastupdate_doc"_s) && run.error.contains(u"velka_sync.ini"_s))
        << run.error.toStdString();
    EXPECT_EQ(syncValue("lastupdate_doc"), u"yesterday-ish"_s);
}

}  // namespace
}  // namespace velka::test
