// The main window over a recording connector link: the activation order and its failures,
// the settings it loads and saves, the minutes fields and timers, the buttons and the runs.
#include "app/main_window.h"
#include "app/spin_edit.h"
#include "tests/app/gui_test_support.h"
#include "tests/app/window_parts.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace velka::test {
namespace {

using namespace Qt::Literals::StringLiterals;
using app::MainWindow;

// The window gets its link and its ui before the test body starts, and the fixture is built anew
// for each test, so call lists, timers and settings file start fresh. Most tests call activate()
// directly and never show the window; those that show it must wait for the activation to arrive
// through the event loop.
class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest() {
        window.setLink(&link);
        window.setUi(&ui);
    }

    QString velkaIni() const { return dir.file(u"velka.ini"_s); }
    // Presets a key on disk. The window notices it only at its next activation, so tests call this
    // before activate(), and a running window keeps its old value until then.
    void setKey(const QString& key, const QString& value) {
        IniReadWrite(velkaIni(), u"General"_s, key, value, SettingMode::save);
    }
    // A dialog of the program opens and closes, and the window becomes the active one again.
    void returnFromDialog() {
        // The dialog has to be really shown and hidden: reactivate() alone counts as a switch from
        // another application, which neither reloads the fields nor reconnects.
        QDialog dialog(&window);
        dialog.setModal(true);
        dialog.show();
        dialog.hide();
        reactivate();
    }
    // What the window system does when the window becomes the active one again.
    void reactivate() {
        // The deactivate event goes first so that the activate is a true change from inactive to
        // active. sendEvent delivers both at once; processEvents then runs whatever the window has
        // posted to the event loop in answer.
        QEvent deactivate(QEvent::WindowDeactivate);
        QCoreApplication::sendEvent(&window, &deactivate);
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&window, &activate);
        QCoreApplication::processEvents();
    }

    // The order of these members matters. The link is built from the path of dir, and the window,
    // declared last, is destroyed first, while the link and the ui it points to still exist.
    ScratchDir dir;
    RecordingLink link{dir.path()};
    ScriptedUi ui;
    MainWindow window;
};

TEST_F(MainWindowTest, FirstStartWritesEveryKeyWithItsDefaultAndLeavesTheTimersOff) {
    window.activate();

    // The order of this table is part of the test: it is compared below with the order of the keys
    // in the file, so a new setting has to be entered at the place where it is read.
    const std::pair<QString, QString> defaults[] = {
        {u"manufacturer_field"_s, u"ΜΑΡΚΑ"_s},
        {u"size_field"_s, u"ΜΕΓΕΘΟΣ"_s},
        {u"color_field"_s, u"ΧΡΩΜΑ"_s},
        {u"orders_doc"_s, u"40"_s},
        {u"customers_id"_s, u"5"_s},
        {u"material_field"_s, u"ΥΛΙΚΟ"_s},
        {u"height1_field"_s, u"ΥΨΟΣ ΤΑΚΟΥΝΙΟΥ"_s},
        {u"height2_field"_s, u"ΥΨΟΣ ΦΙΑΠΑΣ"_s},
        {u"docs_time"_s, u"0"_s},
        {u"products_time"_s, u"0"_s},
        {u"sync_images"_s, u"0"_s},
        {u"minquantity"_s, u"0"_s},
        {u"addons_munit"_s, u"1000"_s},
        {u"products_munit"_s, u"1"_s},
        {u"ingredients_subcat"_s, u"99"_s},
        {u"customers_prefix"_s, u"RC"_s},
        {u"products_prefix"_s, u"RP"_s},
        {u"ingredients_prefix"_s, u"RA"_s},
        {u"included_prefix"_s, u"RS"_s},
        {u"dbport"_s, u"3050"_s},
        {u"dbserver"_s, u""_s},
        {u"dbusername"_s, u""_s},
        {u"dbpassword"_s, u""_s},
        {u"dbdatabase"_s, u""_s},
        {u"dblibrary"_s, u""_s},
    };
    // iniValue gives "<missing>" for an absent key, so the rows with an empty default also prove
    // that the key was written, with nothing after its equals sign.
    for (const auto& [key, value] : defaults) EXPECT_EQ(iniValue(velkaIni(), key), value) << key.toStdString();
    // The keys stand in the file in the order of reading, each on its own line.
    QFile file(velkaIni());
    // The file is read as raw text because looking up keys one by one would not show their order.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList order;
    // Lines without an equals sign, such as the section header, are skipped. From "orders_doc=40"
    // the part before the first sign is kept, "orders_doc".
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n'))
        if (line.contains(u'=')) order << line.section(u'=', 0, 0);
    QStringList expected;
    for (const auto& [key, value] : defaults) expected << key;
    // These two keys follow the connection keys. Only their place is checked here, not their
    // values.
    expected << u"sync_window_minutes"_s << u"catch_up_days"_s;
    EXPECT_EQ(order, expected);

    // The three steps of an activation that succeeds, in their fixed order. The failure tests
    // below cut this list short at the step that fails.
    EXPECT_EQ(link.calls, (QStringList{u"loadErpDefaults"_s, u"switchSqlMonitor"_s, u"connectPos"_s}));
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(window.settingEdit(u"height2_field")->text(), u"ΥΨΟΣ ΦΙΑΠΑΣ"_s);
    EXPECT_EQ(window.settingEdit(u"customers_prefix")->text(), u"RC"_s);
    EXPECT_FALSE(parts(window).docsTimer->isActive());
    EXPECT_FALSE(parts(window).productsTimer->isActive());
}

TEST_F(MainWindowTest, MinutesFromTheFileArmTheTimer) {
    struct Case {
        QString text;
        bool armed;
        // Compared only when armed is true; for the other cases the 0 is a filler.
        int intervalMs;
    };
    // One minute is 60000 ms, so 5 gives 300000. 45 gives 2700000 although the spin buttons stop
    // at 30: a value from the file is not clamped. Zero, a negative number and text that is no
    // number all switch the timer off.
    const Case cases[] = {
        {u"5"_s, true, 300000}, {u"0"_s, false, 0}, {u"-3"_s, false, 0}, {u"x"_s, false, 0}, {u"45"_s, true, 2700000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // From an armed timer, so that "off" is an effect of the value.
        setKey(u"docs_time"_s, u"7"_s);
        setKey(u"products_time"_s, u"7"_s);
        window.activate();
        // Without this check the "off" cases could pass on a timer that had never been started.
        ASSERT_TRUE(parts(window).docsTimer->isActive());

        setKey(u"docs_time"_s, c.text);
        setKey(u"products_time"_s, c.text);
        window.activate();
        // The field shows the text just as the file has it, even "x" or "-3"; only the timer
        // treats such a value as off.
        EXPECT_EQ(parts(window).docsMinutes->text(), c.text);
        EXPECT_EQ(parts(window).docsTimer->isActive(), c.armed);
        EXPECT_EQ(parts(window).productsTimer->isActive(), c.armed);
        if (c.armed) {
            EXPECT_EQ(parts(window).docsTimer->interval(), c.intervalMs);
            EXPECT_EQ(parts(window).productsTimer->interval(), c.intervalMs);
        }
    }
}

TEST_F(MainWindowTest, SpinButtonsKeepToTheRangeButTheTextFromTheFileStays) {
    setKey(u"docs_time"_s, u"45"_s);
    window.activate();
    EXPECT_EQ(parts(window).docsMinutes->text(), u"45"_s);
    // One step up from 45 would be 46, which is cut to the maximum of 30, so the text goes down.
    // The step also re-arms the timer with the new value.
    parts(window).docsMinutes->stepBy(1);
    EXPECT_EQ(parts(window).docsMinutes->text(), u"30"_s);
    EXPECT_EQ(parts(window).docsTimer->interval(), 30 * 60000);
    // 30 less 40 would be -10, which is cut to 0, and 0 minutes stops the timer.
    parts(window).docsMinutes->stepBy(-40);
    EXPECT_EQ(parts(window).docsMinutes->text(), u"0"_s);
    EXPECT_FALSE(parts(window).docsTimer->isActive());
}

TEST_F(MainWindowTest, MinimumQuantityChangeRearmsTheProductsTimerFromProductsTime) {
    setKey(u"products_time"_s, u"3"_s);
    window.activate();
    // Stopped by hand, so that a running timer afterwards can only come from the change of the
    // quantity.
    parts(window).productsTimer->stop();
    parts(window).minimumQuantity->setText(u"12"_s);
    EXPECT_TRUE(parts(window).productsTimer->isActive());
    // Three minutes from products_time. Had the quantity of 12 been taken for minutes, the
    // interval would be 720000.
    EXPECT_EQ(parts(window).productsTimer->interval(), 180000);
    EXPECT_FALSE(parts(window).docsTimer->isActive());
}

TEST_F(MainWindowTest, HiddenSettingsAreLoadedAndSaved) {
    EXPECT_TRUE(parts(window).syncImagesBox->isHidden());
    EXPECT_TRUE(parts(window).minimumQuantity->isHidden());
    EXPECT_TRUE(parts(window).minimumQuantityLabel->isHidden());

    // The word "true" does not check the box, while "1" below does. The file uses 0 and 1 for this
    // setting.
    setKey(u"sync_images"_s, u"true"_s);
    window.activate();
    EXPECT_FALSE(parts(window).syncImagesBox->isChecked());
    setKey(u"sync_images"_s, u"1"_s);
    setKey(u"minquantity"_s, u"4"_s);
    window.activate();
    EXPECT_TRUE(parts(window).syncImagesBox->isChecked());
    EXPECT_EQ(parts(window).minimumQuantity->text(), u"4"_s);

    // The box is changed and the quantity is not, so saving has to write the new 0 and also write
    // the loaded 4 back unharmed.
    parts(window).syncImagesBox->setChecked(false);
    window.saveSettings();
    EXPECT_EQ(iniValue(velkaIni(), u"sync_images"_s), u"0"_s);
    EXPECT_EQ(iniValue(velkaIni(), u"minquantity"_s), u"4"_s);
}

TEST_F(MainWindowTest, CloseSavesTheWindowKeysAndNeverTheConnectionKeys) {
    // Connection settings have no part in saving. They are read from the file at activation, and a
    // user who edits them there must not find them overwritten when the window closes.
    setKey(u"dbserver"_s, u"pos-host"_s);
    window.activate();
    // The blanks around the text are deliberate: saving and reading back must not trim a prefix.
    window.settingEdit(u"customers_prefix")->setText(u" ΠΕΛ "_s);
    parts(window).productsMinutes->setText(u"12"_s);
    // The value in memory now differs from the file, so a save that wrote the connection keys too
    // would show up in the last check.
    link.settings().posServer = u"changed in memory"_s;

    window.close();

    EXPECT_EQ(iniValue(velkaIni(), u"customers_prefix"_s), u" ΠΕΛ "_s);
    EXPECT_EQ(iniValue(velkaIni(), u"products_time"_s), u"12"_s);
    EXPECT_EQ(iniValue(velkaIni(), u"dbserver"_s), u"pos-host"_s);
}

TEST_F(MainWindowTest, CloseBeforeTheSettingsWereEverLoadedLeavesTheFileAlone) {
    setKey(u"customers_prefix"_s, u"XC"_s);
    // The activation stops at its first step, before the window keys are read, so the fields are
    // still empty. A save on closing would put those empty texts over the user's "XC".
    link.failAt = u"loadErpDefaults"_s;
    window.activate();
    window.close();
    EXPECT_EQ(iniValue(velkaIni(), u"customers_prefix"_s), u"XC"_s);
    // The absent key shows that nothing at all was written, neither defaults nor empty fields.
    EXPECT_EQ(iniValue(velkaIni(), u"orders_doc"_s), u"<missing>"_s);
}

TEST_F(MainWindowTest, ButtonsAndTimerTicksRunTheirImportsWithTheEditedSettings) {
    window.activate();
    // Typed into the field only, not written to the file by the test. The link must still get it,
    // so the click has to carry the fields into the settings before the run begins.
    window.settingEdit(u"products_prefix")->setText(u"XP"_s);

    parts(window).syncDocsButton->click();
    EXPECT_EQ(link.atRun.productsPrefix, u"XP"_s);
    parts(window).syncProductsButton->click();

    // One minute is the shortest interval that arms the timers; the ticks are then hurried along
    // below instead of waiting a minute for each.
    setKey(u"docs_time"_s, u"1"_s);
    setKey(u"products_time"_s, u"1"_s);
    window.activate();
    link.calls.clear();
    // The timers as armed, only faster.
    parts(window).docsTimer->setInterval(1);
    ASSERT_TRUE(waitUntil([&] { return link.calls.contains(u"syncDocuments"_s); }));
    // Stopped after its first tick, because at 1 ms it would go on starting runs while the
    // products timer is being tested.
    parts(window).docsTimer->stop();
    parts(window).productsTimer->setInterval(1);
    ASSERT_TRUE(waitUntil([&] { return link.calls.contains(u"syncProducts"_s); }));
    parts(window).productsTimer->stop();

    EXPECT_TRUE(ui.messages.isEmpty());
    // syncClicked chooses the import by this tag, so the two sync buttons must carry different
    // numbers, with 1 for documents.
    EXPECT_EQ(parts(window).syncDocsButton->property(MainWindow::tagProperty).toInt(), 1);
    EXPECT_EQ(parts(window).syncProductsButton->property(MainWindow::tagProperty).toInt(), 2);
    EXPECT_EQ(parts(window).resetSyncButton->property(MainWindow::tagProperty).toInt(), 0);
}

TEST_F(MainWindowTest, ClickWithTheSyncDocsTagRunsDocumentsAndAnyOtherTagProducts) {
    window.activate();
    link.calls.clear();
    // A bare QObject is enough as the sender: the choice rests on the tag property alone and not
    // on which button was clicked.
    QObject sender;
    for (const int tag : {1, 2, 0, 7}) {
        sender.setProperty(MainWindow::tagProperty, tag);
        window.syncClicked(&sender);
    }
    // Tag 1 gives documents; 2, 0 and 7 all fall through to products, so a sender without a known
    // tag starts the products import.
    EXPECT_EQ(link.calls, (QStringList{u"syncDocuments"_s, u"syncProducts"_s, u"syncProducts"_s, u"syncProducts"_s}));
}

TEST_F(MainWindowTest, ASecondClickOrTickDuringARunStartsNoSecondRun) {
    window.activate();
    link.calls.clear();
    // The link calls this in the middle of its run, which is the moment when a nested click or
    // tick would arrive from the event loop.
    link.duringRun = [this] {
        // The slots are called directly because a disabled button ignores click(), and the guard
        // behind the buttons is what has to be tested.
        window.syncClicked(parts(window).syncDocsButton);
        window.syncClicked(parts(window).syncProductsButton);
        window.docsTimerTick();
        window.productsTimerTick();
        EXPECT_FALSE(parts(window).syncDocsButton->isEnabled());
        EXPECT_FALSE(parts(window).resetSyncButton->isEnabled());
    };
    parts(window).syncDocsButton->click();
    EXPECT_EQ(link.calls, QStringList{u"syncDocuments"_s});
    using history::RunTrigger;
    // Each refused attempt keeps its trigger, in the order of the four calls above: two clicks,
    // then two ticks. None of them shows a message.
    EXPECT_EQ(link.refused, (QList{RunTrigger::button, RunTrigger::button, RunTrigger::timer, RunTrigger::timer}));
    EXPECT_TRUE(parts(window).syncDocsButton->isEnabled());
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(MainWindowTest, ACloseDuringARunWaitsForItsEndAndThenSaves) {
    window.show();
    // Showing activates the window through the event loop, so the test waits until the default
    // prefix has arrived. Otherwise that late load could overwrite the edit made during the run.
    ASSERT_TRUE(waitUntil([&] { return window.settingEdit(u"customers_prefix")->text() == u"RC"_s; }));
    link.duringRun = [this] {
        window.settingEdit(u"customers_prefix")->setText(u"RX"_s);
        // The close is put off, not dropped. The window stays visible and the file keeps "RC"
        // until the run returns; then the window closes by itself and saves "RX", the text edited
        // during the run.
        window.close();
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(iniValue(velkaIni(), u"customers_prefix"_s), u"RC"_s);
    };
    parts(window).syncDocsButton->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(iniValue(velkaIni(), u"customers_prefix"_s), u"RX"_s);
}

TEST_F(MainWindowTest, ARunErrorIsShownAsAMessage) {
    window.activate();
    link.runError = u"The POS database is not connected"_s;
    parts(window).syncProductsButton->click();
    // The run's text is shown unchanged, whereas an activation error gets a leading sentence
    // before its text.
    EXPECT_EQ(ui.messages, QStringList{link.runError});
}

TEST_F(MainWindowTest, ActivationDuringARunWaitsForItsEnd) {
    window.activate();
    link.calls.clear();
    // Reloading in the middle of a run would change the settings and the connection under it. The
    // activation is therefore kept, and its three steps follow the run in the list of calls.
    link.duringRun = [this] { returnFromDialog(); };
    parts(window).syncDocsButton->click();
    EXPECT_EQ(link.calls,
              (QStringList{u"syncDocuments"_s, u"loadErpDefaults"_s, u"switchSqlMonitor"_s, u"connectPos"_s}));
}

TEST_F(MainWindowTest, ResetSyncAsksWithNoAsTheDefaultAndNoKeepsTheFile) {
    // Written directly, without an activation, since the reset needs only the file in the link's
    // directory.
    writeFileBytes(dir.file(u"velka_sync.ini"_s), "[General]\nlastupdate=1/2/25 10:00:00\n");

    ui.answer = Ui::Answer::no;
    parts(window).resetSyncButton->click();
    EXPECT_EQ(ui.questions, QStringList{u"Reset synchronization dates?"_s});
    // The default is No, so that pressing Enter by reflex does not delete the dates.
    EXPECT_EQ(ui.defaults, QList<Ui::Answer>{Ui::Answer::no});
    EXPECT_TRUE(QFile::exists(dir.file(u"velka_sync.ini"_s)));

    ui.answer = Ui::Answer::yes;
    parts(window).resetSyncButton->click();
    EXPECT_FALSE(QFile::exists(dir.file(u"velka_sync.ini"_s)));

    // With no file there is nothing to delete and nothing to say.
    parts(window).resetSyncButton->click();
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(MainWindowTest, AnEditIsLostWhenTheWindowIsActivatedAgainAfterADialog) {
    window.activate();
    window.settingEdit(u"customers_prefix")->setText(u"ZZ"_s);
    // The scripted ui opens no real dialog, so this click alone activates nothing. The next line
    // plays the return to the window, which reads the file again and puts "RC" over the unsaved
    // "ZZ".
    parts(window).resetSyncButton->click();  // answered No
    returnFromDialog();
    EXPECT_EQ(window.settingEdit(u"customers_prefix")->text(), u"RC"_s);
}

TEST_F(MainWindowTest, OnlyAChangeFromInactiveToActiveReloads) {
    window.activate();
    window.settingEdit(u"customers_prefix")->setText(u"ZZ"_s);
    // No deactivate event comes before this one, so the window was active already and must not
    // reload. The single loadErpDefaults counted below is from the direct call to activate().
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&window, &activate);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.settingEdit(u"customers_prefix")->text(), u"ZZ"_s);
    EXPECT_EQ(link.calls.count(u"loadErpDefaults"_s), 1);
}

TEST_F(MainWindowTest, AFailedStepEndsTheActivationAndTheNextActivationTriesAgain) {
    // failAt names the step that fails, steps lists the calls up to and including it, and the two
    // flags tell which keys were read by then.
    struct Case {
        QString failAt;
        QStringList steps;
        bool windowKeysRead;
        bool connectionKeysRead;
    };
    // The flags follow from the order of the work: window keys are read after loadErpDefaults,
    // connection keys after switchSqlMonitor. A failure of switchSqlMonitor thus leaves the fields
    // filled and dbport still absent.
    const Case cases[] = {
        {u"loadErpDefaults"_s, {u"loadErpDefaults"_s}, false, false},
        {u"switchSqlMonitor"_s, {u"loadErpDefaults"_s, u"switchSqlMonitor"_s}, true, false},
        {u"connectPos"_s, {u"loadErpDefaults"_s, u"switchSqlMonitor"_s, u"connectPos"_s}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failAt.toStdString());
        // File, field and lists are cleared for each case; otherwise "RC" or dbport could be left
        // over from the successful activation that ended the case before.
        QFile::remove(velkaIni());
        window.settingEdit(u"customers_prefix")->clear();
        link.calls.clear();
        ui.messages.clear();
        link.failAt = c.failAt;

        window.activate();
        EXPECT_EQ(link.calls, c.steps);
        ASSERT_EQ(ui.messages.size(), 1);
        // The message is a leading sentence, a colon, two carriage returns and then the error, for
        // example ":\r\rconnectPos failed".
        EXPECT_TRUE(ui.messages[0].endsWith(u":\r\r"_s + c.failAt + u" failed"_s)) << ui.messages[0].toStdString();
        EXPECT_EQ(window.settingEdit(u"customers_prefix")->text(), c.windowKeysRead ? u"RC"_s : QString());
        // A key is written with its default when it is read and not found, so dbport standing in
        // the file means that the connection keys were reached.
        EXPECT_EQ(iniValue(velkaIni(), u"dbport"_s), c.connectionKeysRead ? u"3050"_s : u"<missing>"_s);

        link.failAt.clear();
        link.calls.clear();
        // The failure leaves no lasting state: the next activation starts again from the first
        // step, and the message count stays at one.
        window.activate();
        EXPECT_EQ(link.calls, (QStringList{u"loadErpDefaults"_s, u"switchSqlMonitor"_s, u"connectPos"_s}));
        EXPECT_EQ(ui.messages.size(), 1);
    }
}

TEST_F(MainWindowTest, APortThatIsNoNumberEndsTheActivationBeforeThePosConnection) {
    // The port is the first of the connection keys to be read. The activation ends there, so
    // dbserver is never read and never written with its default, while orders_doc, a window key,
    // already shows 41.
    setKey(u"dbport"_s, u"30x50"_s);
    setKey(u"orders_doc"_s, u"41"_s);
    window.activate();
    EXPECT_EQ(link.calls, (QStringList{u"loadErpDefaults"_s, u"switchSqlMonitor"_s}));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].contains(u"dbport"_s)) << ui.messages[0].toStdString();
    EXPECT_EQ(window.settingEdit(u"orders_doc")->text(), u"41"_s);
    EXPECT_EQ(iniValue(velkaIni(), u"dbserver"_s), u"<missing>"_s);
}

TEST_F(MainWindowTest, TheReturnFromTheActivationsOwnErrorMessageIsNoNewActivation) {
    link.failAt = u"connectPos"_s;
    // This is the first activation of the window, reached through a dialog. Its failure opens a
    // message, which is a dialog of the program itself.
    returnFromDialog();
    ASSERT_EQ(ui.messages.size(), 1);
    // The window comes back when the message closes: the error is not shown again ...
    reactivate();
    EXPECT_EQ(ui.messages.size(), 1);
    // ... but the next return from a dialog tries again.
    returnFromDialog();
    EXPECT_EQ(ui.messages.size(), 2);
}

TEST_F(MainWindowTest, SwitchingToAnotherApplicationAndBackKeepsTheEditsAndDoesNotReconnect) {
    window.activate();
    window.settingEdit(u"customers_prefix")->setText(u"ZZ"_s);
    // Three rounds without a dialog in between. The edit survives, and the one connectPos is that
    // of the first activate().
    for (int i = 0; i < 3; ++i) reactivate();
    EXPECT_EQ(window.settingEdit(u"customers_prefix")->text(), u"ZZ"_s);
    EXPECT_EQ(link.calls.count(u"connectPos"_s), 1);
}

TEST_F(MainWindowTest, ATimedRunThatFailsShowsNoBoxAndTheNextTickTriesAgain) {
    window.activate();
    link.runError = u"POS database pos:/x.fdb: connection refused"_s;
    // Nobody may be at the screen when a timer fires, and a modal box would wait for an answer.
    // The error stays silent, and the second tick still reaches the link, which gives the count of
    // two.
    window.docsTimerTick();
    window.docsTimerTick();
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(u"\n"_s).toStdString();
    EXPECT_EQ(link.calls.count(u"syncDocuments"_s), 2);
    // A click still reports its error in a box.
    parts(window).syncDocsButton->click();
    EXPECT_EQ(ui.messages, QStringList{link.runError});
}

TEST_F(MainWindowTest, AnActivationInsideTheActivationsDialogIsIgnored) {
    link.failAt = u"loadErpDefaults"_s;
    int nested = 0;
    ui.onMessage = [&] {
        // Only the first message reactivates the window. If the nested activation were not
        // ignored, it would fail and show a second message, and without this limit the test would
        // nest without end.
        if (nested++ == 0) reactivate();
    };
    window.activate();
    EXPECT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(link.calls, QStringList{u"loadErpDefaults"_s});
}

TEST_F(MainWindowTest, TheFormHasItsCaptionFixedClientAreaAndLabelledControls) {
    EXPECT_EQ(window.windowTitle(), u"QWT systens - OKTI SQL sync"_s);
    EXPECT_EQ(parts(window).settingsView->size(), QSize(483, 295));
    EXPECT_EQ(window.size(), QSize(483, 295 + MainWindow::statusHeight));
    // Equal minimum and maximum sizes fix the window, so its height is always 295 plus the status
    // area.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(parts(window).syncDocsButton->text(), u"Sync docs"_s);
    EXPECT_EQ(parts(window).syncProductsButton->text(), u"Sync products"_s);
    EXPECT_EQ(parts(window).resetSyncButton->text(), u"Reset sync"_s);
    EXPECT_EQ(parts(window).docsMinutes->minimum(), 0);
    EXPECT_EQ(parts(window).docsMinutes->maximum(), 30);
    EXPECT_EQ(parts(window).docsMinutes->toolTip(), u"Minutes"_s);
    EXPECT_FALSE(parts(window).docsTimer->isActive());
    EXPECT_TRUE(parts(window).waitPanel->isHidden());
    EXPECT_EQ(parts(window).waitPanel->text(), u"Please wait"_s);
    EXPECT_EQ(parts(window).waitPanel->size(), QSize(300, 100));

    // Each edit is paired with the caption expected beside it. The edits are looked up by their
    // key, the labels by name in the loop below.
    const std::pair<QLineEdit*, QString> labels[] = {
        {window.settingEdit(u"size_field"), u"Size field"_s},
        {window.settingEdit(u"color_field"), u"Color field"_s},
        {window.settingEdit(u"manufacturer_field"), u"Manufacturer field"_s},
        {window.settingEdit(u"material_field"), u"Material field"_s},
        {window.settingEdit(u"height1_field"), u"Height 1 field"_s},
        {window.settingEdit(u"height2_field"), u"Height 2 field"_s},
        {window.settingEdit(u"addons_munit"), u"Addon measur.unit"_s},
        {window.settingEdit(u"products_munit"), u"Product measur.unit"_s},
        {window.settingEdit(u"ingredients_subcat"), u"Ingredients subcat."_s},
        {window.settingEdit(u"orders_doc"), u"Orders document ID"_s},
        {window.settingEdit(u"customers_id"), u"Customers type ID"_s},
        {window.settingEdit(u"customers_prefix"), u"Customer prefix"_s},
        {window.settingEdit(u"products_prefix"), u"Products prefix"_s},
        {window.settingEdit(u"ingredients_prefix"), u"Ingredients prefix"_s},
        {window.settingEdit(u"included_prefix"), u"Included prefix"_s},
    };
    // The label is found by the object name of its edit with "_label" added, so the two names have
    // to change together. The buddy check makes sure that the caption belongs to this edit and not
    // to a neighbour.
    for (const auto& [edit, text] : labels) {
        const auto* label = window.findChild<QLabel*>(edit->objectName() + u"_label"_s);
        ASSERT_NE(label, nullptr) << edit->objectName().toStdString();
        EXPECT_EQ(label->text(), text);
        EXPECT_EQ(label->buddy(), edit);
    }
}

}  // namespace
}  // namespace velka::test
