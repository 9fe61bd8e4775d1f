// The main window driving the real connector over a fresh ERP database and POS database on the
// embedded engine: the first start, a port that is no number, an unreachable POS server, an
// ERP database that is not open, and the two runs started from the buttons.
#include "app/connector_link.h"
#include "app/held_window.h"
#include "app/main_window.h"
#include "app/qt_ui.h"
#include "app/status_area.h"
#include "erp/settings_access.h"
#include "history/run_history.h"
#include "schema/schema.h"
#include "sync/connector.h"
#include "sync/held_rows.h"
#include "tests/app/gui_test_support.h"
#include "tests/app/window_parts.h"
#include "tests/support/erp_datasets_test_access.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/test_database.h"
#include "tools/pos_generator.h"
#include "util/format_settings.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace velka::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// The settings store's file back end as the activation reads it: "#" is the personal file.
class PersonalIniStore : public erp::SettingsAccess {
public:
    explicit PersonalIniStore(QString personalFolder) : tempcur_(std::move(personalFolder)) {}
    QString accessSetting(const QString& file, const QString& section, const QString& key, const QString& value,
                          SettingMode mode) override {
        // Only the exact name "#" is redirected; any other file name passes through unchanged. The
        // folder and the name are joined without a separator, so the folder has to end in a slash.
        return IniReadWrite(file == u"#"_s ? tempcur_ + u"settings.ini"_s : file, section, key, value, mode);
    }

private:
    QString tempcur_;
};

// Everything a test touches lives in one scratch folder: both databases, velka.ini and the
// personal settings. The window is never shown by this fixture; tests call activate() and the
// timer ticks directly, and read what happened from the scripted Ui, the files and the connector.
class WindowConnectorTest : public ::testing::Test {
protected:
    // Only the ERP database is made and opened here. The POS database is left to usePosDatabase(),
    // so that a test can start without one.
    WindowConnectorTest() {
        formatSettings() = FormatSettings::greek();
        QDir().mkpath(personalFolder);
        schema::createErpDatabase(embeddedParams(erpPath));
        erp.erpDatabase.params() = embeddedParams(erpPath);
        erp.erpDatabase.open();
        window.setLink(&link);
        window.setUi(&ui);
    }
    // The body of the destructor runs before the members are destroyed, so the POS connection is
    // closed while the scratch folder with its file still exists.
    ~WindowConnectorTest() override { connector.posDatabase.close(); }

    // Writes straight to the file that the activation reads, so a change takes effect at the next
    // activate() and not before.
    void setKey(const QString& key, const QString& value) {
        IniReadWrite(dataFolder + u"velka.ini"_s, u"General"_s, key, value, SettingMode::save);
    }
    // Has to come before the activate() that should connect: it creates the database file and then
    // enters its path and user in the settings.
    void usePosDatabase() {
        schema::createPosDatabase(embeddedParams(posPath));
        setKey(u"dbdatabase"_s, posPath);
        setKey(u"dbusername"_s, u"SYSDBA"_s);
    }

    ScratchDir dir;
    QString dataFolder = dir.path();
    QString personalFolder = dataFolder + u"personal/tester/"_s;
    QString erpPath = dataFolder + u"erp.fdb"_s;
    QString posPath = dataFolder + u"pos.fdb"_s;
    PersonalIniStore store{personalFolder};
    ScriptedUi ui;
    erp::ErpDatasetsTestAccess erp{store};
    // Built from members declared above it, and the link and the window build on it in turn, so
    // the order of these declarations matters. Destruction runs the other way: the window goes
    // first and the folder last.
    sync::Connector connector{sync::ConnectorEnvironment{dataFolder, personalFolder, erp, store, ui, {}}};
    app::ConnectorLinkTo link{connector};
    app::MainWindow window;
};

TEST_F(WindowConnectorTest, AFirstStartOnAnEmptyFolderWritesEveryKeyAndConnectsNothing) {
    window.activate();

    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(u"\n"_s).toStdString();
    const IniDocument ini = loadIniFile(dataFolder + u"velka.ini"_s);
    // Asks only whether each key is present, not what it holds, so a default that is empty passes
    // as well.
    for (const char* key :
         {"manufacturer_field", "size_field",      "color_field",        "orders_doc",      "customers_id",
          "material_field",     "height1_field",   "height2_field",      "docs_time",       "products_time",
          "sync_images",        "minquantity",     "addons_munit",       "products_munit",  "ingredients_subcat",
          "customers_prefix",   "products_prefix", "ingredients_prefix", "included_prefix", "dbport",
          "dbserver",           "dbusername",      "dbpassword",         "dbdatabase",      "dblibrary"})
        EXPECT_TRUE(ini.value(u"General"_s, QString::fromLatin1(key)).has_value()) << key;
    EXPECT_FALSE(connector.posDatabase.isConnected());
    // This dataset opens only in an activation that gets as far as the POS connection, while fpa
    // is already open without one. The pair shows how far the activation came.
    EXPECT_FALSE(erp.eidhpar.isActive());
    EXPECT_TRUE(erp.fpa.isActive());
    EXPECT_EQ(connector.defaultVatRate, u"0"_s);
    EXPECT_FALSE(parts(window).docsTimer->isActive());
}

TEST_F(WindowConnectorTest, APortThatIsNoNumberStopsBeforeThePosConnectionUntilItIsCorrected) {
    usePosDatabase();
    setKey(u"dbport"_s, u"port"_s);
    // A marker for a step that comes before the port is read: the value has to turn up in the
    // window although the activation stops later.
    setKey(u"orders_doc"_s, u"41"_s);

    window.activate();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].contains(u"dbport"_s)) << ui.messages[0].toStdString();
    EXPECT_EQ(window.settingEdit(u"orders_doc")->text(), u"41"_s);  // the steps before keep their effect
    EXPECT_FALSE(connector.posDatabase.isConnected());
    EXPECT_FALSE(erp.eidhpar.isActive());

    // Only the file is corrected; the same window and connector must pick up the new port without
    // being built again.
    setKey(u"dbport"_s, u"3050"_s);
    window.activate();
    // The messages pile up over the whole test, so a count that stays at 1 means that the second
    // activation reported nothing.
    EXPECT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(connector.posDatabase.isConnected());
    EXPECT_TRUE(erp.eidhpar.isActive());
    EXPECT_TRUE(erp.apouhkh_pedia.isActive());
}

TEST_F(WindowConnectorTest, AnUnreachablePosServerEndsTheActivationAndTheNextOneTriesAgain) {
    setKey(u"dbserver"_s, u"127.0.0.1"_s);
    setKey(u"dbport"_s, u"1"_s);  // nothing listens there
    setKey(u"dbdatabase"_s, u"/srv/pos/pos.fdb"_s);
    setKey(u"dbusername"_s, u"SYSDBA"_s);

    window.activate();
    ASSERT_EQ(ui.messages.size(), 1);
    // Only the fixed beginning is compared; the reason that follows the two carriage returns is
    // left open.
    EXPECT_TRUE(ui.messages[0].startsWith(u"Connecting to the POS database failed:\r\r"_s))
        << ui.messages[0].toStdString();
    EXPECT_FALSE(connector.posDatabase.isConnected());
    EXPECT_FALSE(erp.eidhpar.isActive());

    window.activate();
    // A second message proves a second attempt: the failure is not remembered in a way that skips
    // the connection next time.
    EXPECT_EQ(ui.messages.size(), 2);
}

TEST_F(WindowConnectorTest, AnErpErrorEndsTheActivationBeforeTheWindowKeys) {
    erp.erpDatabase.close();
    window.activate();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].startsWith(u"Reading the ERP defaults failed:\r\r"_s)) << ui.messages[0].toStdString();
    // The file is still missing because the activation ended at the ERP step, before it wrote the
    // window's keys.
    EXPECT_FALSE(QFile::exists(dataFolder + u"velka.ini"_s));
    // The customer defaults read before the failing step stay written.
    EXPECT_EQ(loadIniFile(personalFolder + u"settings.ini"_s).value(u"Pelates"_s, u"tax_obl"_s), u"1"_s);

    // Opening the database again is all it takes: the next activation runs through, adds no
    // message and writes the file that was missing.
    erp.erpDatabase.open();
    window.activate();
    EXPECT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(QFile::exists(dataFolder + u"velka.ini"_s));
}

TEST_F(WindowConnectorTest, TheButtonsRunTheImportsAndShowWhatFails) {
    window.activate();
    // The activation without a POS database was silent, as on a first start; it is the run that
    // complains about the missing connection.
    parts(window).syncDocsButton->click();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].contains(u"not connected"_s)) << ui.messages[0].toStdString();

    usePosDatabase();
    window.activate();
    parts(window).syncProductsButton->click();
    parts(window).syncDocsButton->click();
    // Still the one message from the first click, so neither of the two later runs reported
    // anything.
    EXPECT_EQ(ui.messages.size(), 1) << ui.messages.join(u"\n"_s).toStdString();
    const IniDocument stamps = loadIniFile(dataFolder + u"velka_sync.ini"_s);
    EXPECT_TRUE(stamps.value(u"General"_s, u"lastupdate"_s).has_value());
    EXPECT_TRUE(stamps.value(u"General"_s, u"lastupdate_doc"_s).has_value());
    // One hide for each of the three clicks, the failed one included: a run that cannot start its
    // work must not leave the wait panel standing.
    EXPECT_EQ(ui.calls.count(u"hide"_s), 3);
}

TEST_F(WindowConnectorTest, EveryRunIsRecordedWithTheButtonOrTimerThatStartedIt) {
    usePosDatabase();
    window.activate();
    parts(window).syncDocsButton->click();
    // The ticks are called directly, so the test does not wait for real timers and still records
    // the timer as the trigger.
    window.productsTimerTick();
    window.docsTimerTick();
    // Set before the click, because the reset asks for confirmation while the click is still being
    // handled.
    ui.answer = Ui::Answer::yes;
    parts(window).resetSyncButton->click();

    using history::RunKind;
    using history::RunTrigger;
    // With last = 0 the number of runs is not limited: all four come back, the newest first, which
    // is why the reset started last heads the expected list.
    const auto runs = history::RunHistory(history::RunHistory::fileIn(dataFolder)).runs({.last = 0});
    const std::vector<std::pair<RunKind, RunTrigger>> expected{{RunKind::reset, RunTrigger::button},
                                                               {RunKind::syncDocs, RunTrigger::timer},
                                                               {RunKind::syncProducts, RunTrigger::timer},
                                                               {RunKind::syncDocs, RunTrigger::button}};
    // Has to stop the test on a mismatch, since the loop below uses the index of one list in the
    // other.
    ASSERT_EQ(runs.size(), expected.size());
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(std::pair(runs[i].kind, runs[i].trigger), expected[i]) << i;
        EXPECT_EQ(runs[i].outcome, history::RunOutcome::succeeded) << runs[i].error.toStdString();
    }
}

TEST_F(WindowConnectorTest, ATimedRunThatFailsIsShownInTheStatusAreaAndTheHistoryWithoutABox) {
    setKey(u"dbdatabase"_s, dataFolder + u"missing-pos.fdb"_s);
    window.activate();
    // The activation may already have reported the missing database; from here on the list holds
    // only what the timed runs add.
    ui.messages.clear();
    QStringList alerts;
    QObject::connect(parts(window).statusArea, &app::StatusArea::alerted,
                     [&alerts](const QString& title, const QString&, bool) { alerts << title; });
    window.docsTimerTick();
    window.docsTimerTick();
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(u"\n"_s).toStdString();
    ASSERT_EQ(alerts.size(), 1) << "told once on entering failing, not at the second failed tick";
    EXPECT_TRUE(alerts[0].contains(u"failing"_s)) << alerts[0].toStdString();
    EXPECT_TRUE(parts(window).statusArea->banner->isVisibleTo(&window));
    EXPECT_TRUE(parts(window).statusArea->banner->text().contains(u"Sync docs failing"_s))
        << parts(window).statusArea->banner->text().toStdString();

    const auto runs = history::RunHistory(history::RunHistory::fileIn(dataFolder)).runs({.last = 0});
    // The alert is given once, but the history records both failed ticks.
    ASSERT_EQ(runs.size(), 2u);
    for (const history::RunRecord& run : runs) {
        EXPECT_EQ(run.outcome, history::RunOutcome::failed);
        EXPECT_EQ(run.trigger, history::RunTrigger::timer);
    }
    const QString shown = parts(window).statusArea->docsLine->text();
    EXPECT_TRUE(shown.contains(u"failed"_s)) << shown.toStdString();
    EXPECT_TRUE(shown.contains(u"POS"_s)) << shown.toStdString();
}

TEST_F(WindowConnectorTest, HeldRowsShowInTheStatusAreaAndTheHeldWindow) {
    window.activate();
    {
        // Writes to the same folder that the window reads. The block ends the object's life before
        // the window looks, so the row must come from what was stored.
        sync::HeldRows held(dataFolder);
        held.hold(u"ORDERS"_s, u"4711"_s, {{u"COMMENTS (sxolia)"_s, u"too long for the ERP: shorten it in the POS"_s}},
                  QDateTime::currentDateTime());
    }
    // No run has taken place that would bring the status area up to date, so the new row is
    // fetched by hand.
    window.refreshStatus();
    EXPECT_EQ(parts(window).statusArea->heldButton->text(), u"Held (1)..."_s);
    parts(window).statusArea->heldButton->click();
    app::HeldWindow* shown = parts(window).statusArea->heldWindow();
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->rowList->topLevelItemCount(), 1);
    const QTreeWidgetItem* row = shown->rowList->topLevelItem(0);
    EXPECT_EQ(row->text(0), u"ORDERS"_s);
    EXPECT_EQ(row->text(1), u"4711"_s);
    EXPECT_TRUE(row->text(4).contains(u"shorten it"_s));
    shown->close();
}

// The window with its real Ui: the wait panel names the step, counts the rows, and its Cancel
// ends the run after the current order without writing the stamp.
class WindowCancelTest : public WindowConnectorTest {
protected:
    // The base constructor has already prepared the ERP side. The rows are generated over a
    // connection of its own, closed again before the connector opens the same file. The base
    // class's window and connector stay idle; this test uses its own set with the real Ui.
    WindowCancelTest() {
        usePosDatabase();
        db::Connection pos;
        pos.params() = embeddedParams(posPath);
        pos.open();
        tools::PosDataOptions data;
        data.customers = 20;
        data.orders = 60;
        data.products = 10;
        data.ingredients = 4;
        data.includedPrefixes = 2;
        tools::generatePosData(pos, data);
        pos.close();
        qtUi.setMainWindow(&cancelWindow);
        cancelWindow.setUi(&qtUi);
        cancelWindow.setLink(&cancelLink);
    }

    app::QtUi qtUi;
    sync::Connector cancelConnector{sync::ConnectorEnvironment{dataFolder, personalFolder, erp, store, qtUi, {}}};
    app::ConnectorLinkTo cancelLink{cancelConnector};
    app::MainWindow cancelWindow{app::MainWindow::Tray::never};
};

TEST_F(WindowCancelTest, CancelEndsTheRunAfterTheCurrentOrderAndWritesNoStamp) {
    // No activate() here: the first showing starts the activation from the event loop, so the test
    // waits up to ten seconds for the connection it makes.
    cancelWindow.show();
    ASSERT_TRUE(waitUntil([&] { return cancelConnector.posDatabase.isConnected(); }, 10000));
    QStringList stepsSeen;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        const QString step = parts(cancelWindow).waitStep->text();
        // Keeps each step once in a row, since the watcher sees the same text many times before it
        // changes.
        if (!step.isEmpty() && (stepsSeen.isEmpty() || stepsSeen.last() != step)) stepsSeen << step;
        if (step.startsWith(u"orders: "_s) && parts(cancelWindow).waitCancel->isEnabled())
            parts(cancelWindow).waitCancel->click();
    });
    // With an interval of 0 the timer fires whenever events are processed. The click below returns
    // only after the run has ended, so the watcher gets its turns from the event handling during
    // the run.
    watcher.start(0);
    parts(cancelWindow).syncDocsButton->click();
    watcher.stop();

    EXPECT_TRUE(std::any_of(stepsSeen.begin(), stepsSeen.end(), [](const QString& s) {
        return s.startsWith(u"customers: 0 of "_s);
    })) << stepsSeen.join(u" | "_s).toStdString();
    // Asks for the newest run only, the one just cancelled; it has to count as stopped, not as
    // failed.
    const auto runs = history::RunHistory(history::RunHistory::fileIn(dataFolder)).runs({.last = 1});
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].outcome, history::RunOutcome::stopped) << runs[0].error.toStdString();
    // The orders' stamp keeps its default: the next run reads every order again.
    EXPECT_EQ(
        loadIniFile(dataFolder + u"velka_sync.ini"_s).value(u"General"_s, u"lastupdate_doc"_s).value_or(u"1/1/201"_s),
        u"1/1/201"_s);
    // This window is really shown, so plain isVisible() is meaningful here.
    EXPECT_FALSE(parts(cancelWindow).waitPanel->isVisible());
    EXPECT_TRUE(parts(cancelWindow).syncDocsButton->isEnabled());
    // The base destructor closes only its own connector's connection, so this one is closed here,
    // before the folder goes.
    cancelConnector.posDatabase.close();
}

}  // namespace
}  // namespace velka::test
