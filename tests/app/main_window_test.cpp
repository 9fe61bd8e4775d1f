// The main window over a recording connector link: the activation order and its failures,
// the settings it loads and saves, the minutes fields and timers, the buttons and the runs.
#include "app/main_window.h"
#include "app/spin_edit.h"
#include "tests/app/gui_test_support.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace velka::test {
namespace {

using namespace Qt::Literals::StringLiterals;
using app::Tvelkaconnector;

class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest() {
        window.setLink(&link);
        window.setUi(&ui);
    }

    QString velkaIni() const { return dir.file(u"velka.ini"_s); }
    void setKey(const QString& key, const QString& value) {
        IniReadWrite(velkaIni(), u"General"_s, key, value, grid_col::save);
    }
    // What the window system does when the window becomes the active one again.
    void reactivate() {
        QEvent deactivate(QEvent::WindowDeactivate);
        QCoreApplication::sendEvent(&window, &deactivate);
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&window, &activate);
        QCoreApplication::processEvents();
    }

    ScratchDir dir;
    RecordingLink link{dir.path()};
    ScriptedUi ui;
    Tvelkaconnector window;
};

TEST_F(MainWindowTest, FirstStartWritesEveryKeyWithItsDefaultAndLeavesTheTimersOff) {
    window.FormActivate();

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
    for (const auto& [key, value] : defaults) EXPECT_EQ(iniValue(velkaIni(), key), value) << key.toStdString();

    EXPECT_EQ(link.calls, (QStringList{u"loadErpDefaults"_s, u"switchSqlMonitor"_s, u"connectPos"_s}));
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(window.height2_field->text(), u"ΥΨΟΣ ΦΙΑΠΑΣ"_s);
    EXPECT_EQ(window.customers_prefix->text(), u"RC"_s);
    EXPECT_FALSE(window.docs_timer->isActive());
    EXPECT_FALSE(window.products_timer->isActive());
}

TEST_F(MainWindowTest, MinutesFromTheFileArmTheTimer) {
    struct Case {
        QString text;
        bool armed;
        int intervalMs;
    };
    const Case cases[] = {
        {u"5"_s, true, 300000}, {u"0"_s, false, 0}, {u"-3"_s, false, 0}, {u"x"_s, false, 0}, {u"45"_s, true, 2700000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // From an armed timer, so that "off" is an effect of the value.
        setKey(u"docs_time"_s, u"7"_s);
        setKey(u"products_time"_s, u"7"_s);
        window.FormActivate();
        ASSERT_TRUE(window.docs_timer->isActive());

        setKey(u"docs_time"_s, c.text);
        setKey(u"products_time"_s, c.text);
        window.FormActivate();
        EXPECT_EQ(window.docs_time->text(), c.text);
        EXPECT_EQ(window.docs_timer->isActive(), c.armed);
        EXPECT_EQ(window.products_timer->isActive(), c.armed);
        if (c.armed) {
            EXPECT_EQ(window.docs_timer->interval(), c.intervalMs);
            EXPECT_EQ(window.products_timer->interval(), c.intervalMs);
        }
    }
}

TEST_F(MainWindowTest, SpinButtonsKeepToTheRangeButTheTextFromTheFileStays) {
    setKey(u"docs_time"_s, u"45"_s);
    window.FormActivate();
    EXPECT_EQ(window.docs_time->text(), u"45"_s);
    window.docs_time->stepBy(1);
    EXPECT_EQ(window.docs_time->text(), u"30"_s);
    EXPECT_EQ(window.docs_timer->interval(), 30 * 60000);
    window.docs_time->stepBy(-40);
    EXPECT_EQ(window.docs_time->text(), u"0"_s);
    EXPECT_FALSE(window.docs_timer->isActive());
}

TEST_F(MainWindowTest, MinimumQuantityChangeRearmsTheProductsTimerFromProductsTime) {
    setKey(u"products_time"_s, u"3"_s);
    window.FormActivate();
    window.products_timer->stop();
    window.minquantity->setText(u"12"_s);
    EXPECT_TRUE(window.products_timer->isActive());
    EXPECT_EQ(window.products_timer->interval(), 180000);
    EXPECT_FALSE(window.docs_timer->isActive());
}

TEST_F(MainWindowTest, HiddenSettingsAreLoadedAndSaved) {
    EXPECT_TRUE(window.sync_images->isHidden());
    EXPECT_TRUE(window.minquantity->isHidden());
    EXPECT_TRUE(window.minquantity_label->isHidden());

    setKey(u"sync_images"_s, u"true"_s);
    window.FormActivate();
    EXPECT_FALSE(window.sync_images->isChecked());
    setKey(u"sync_images"_s, u"1"_s);
    setKey(u"minquantity"_s, u"4"_s);
    window.FormActivate();
    EXPECT_TRUE(window.sync_images->isChecked());
    EXPECT_EQ(window.minquantity->text(), u"4"_s);

    window.sync_images->setChecked(false);
    window.FormClose();
    EXPECT_EQ(iniValue(velkaIni(), u"sync_images"_s), u"0"_s);
    EXPECT_EQ(iniValue(velkaIni(), u"minquantity"_s), u"4"_s);
}

TEST_F(MainWindowTest, CloseSavesTheWindowKeysAndNeverTheConnectionKeys) {
    setKey(u"dbserver"_s, u"pos-host"_s);
    window.FormActivate();
    window.customers_prefix->setText(u" ΠΕΛ "_s);
    window.products_time->setText(u"12"_s);
    link.settings().dbserver = u"changed in memory"_s;

    window.close();

    EXPECT_EQ(iniValue(velkaIni(), u"customers_prefix"_s), u" ΠΕΛ "_s);
    EXPECT_EQ(iniValue(velkaIni(), u"products_time"_s), u"12"_s);
    EXPECT_EQ(iniValue(velkaIni(), u"dbserver"_s), u"pos-host"_s);
}

TEST_F(MainWindowTest, CloseBeforeTheSettingsWereEverLoadedLeavesTheFileAlone) {
    setKey(u"customers_prefix"_s, u"XC"_s);
    link.failAt = u"loadErpDefaults"_s;
    window.FormActivate();
    window.close();
    EXPECT_EQ(iniValue(velkaIni(), u"customers_prefix"_s), u"XC"_s);
    EXPECT_EQ(iniValue(velkaIni(), u"orders_doc"_s), u"<missing>"_s);
}

TEST_F(MainWindowTest, ButtonsAndTimerTicksRunTheirImportsWithTheEditedSettings) {
    window.FormActivate();
    window.products_prefix->setText(u"XP"_s);

    window.BitBtn1->click();
    EXPECT_EQ(link.atRun.products_prefix, u"XP"_s);
    window.BitBtn3->click();

    setKey(u"docs_time"_s, u"1"_s);
    setKey(u"products_time"_s, u"1"_s);
    window.FormActivate();
    link.calls.clear();
    // The timers as armed, only faster.
    window.docs_timer->setInterval(1);
    ASSERT_TRUE(waitUntil([&] { return link.calls.contains(u"get_documents"_s); }));
    window.docs_timer->stop();
    window.products_timer->setInterval(1);
    ASSERT_TRUE(waitUntil([&] { return link.calls.contains(u"get_products"_s); }));
    window.products_timer->stop();

    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(window.BitBtn1->property(Tvelkaconnector::tagProperty).toInt(), 1);
    EXPECT_EQ(window.BitBtn3->property(Tvelkaconnector::tagProperty).toInt(), 2);
    EXPECT_EQ(window.BitBtn2->property(Tvelkaconnector::tagProperty).toInt(), 0);
}

TEST_F(MainWindowTest, ClickWithTheSyncDocsTagRunsDocumentsAndAnyOtherTagProducts) {
    window.FormActivate();
    link.calls.clear();
    QObject sender;
    for (const int tag : {1, 2, 0, 7}) {
        sender.setProperty(Tvelkaconnector::tagProperty, tag);
        window.BitBtn1Click(&sender);
    }
    EXPECT_EQ(link.calls, (QStringList{u"get_documents"_s, u"get_products"_s, u"get_products"_s, u"get_products"_s}));
}

TEST_F(MainWindowTest, ASecondClickOrTickDuringARunStartsNoSecondRun) {
    window.FormActivate();
    link.calls.clear();
    link.duringRun = [this] {
        window.BitBtn1Click(window.BitBtn1);
        window.BitBtn1Click(window.BitBtn3);
        window.docs_timerTimer();
        window.products_timerTimer();
        EXPECT_FALSE(window.BitBtn1->isEnabled());
        EXPECT_FALSE(window.BitBtn2->isEnabled());
    };
    window.BitBtn1->click();
    EXPECT_EQ(link.calls, QStringList{u"get_documents"_s});
    using history::RunTrigger;
    EXPECT_EQ(link.refused, (QList{RunTrigger::button, RunTrigger::button, RunTrigger::timer, RunTrigger::timer}));
    EXPECT_TRUE(window.BitBtn1->isEnabled());
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(MainWindowTest, ACloseDuringARunWaitsForItsEndAndThenSaves) {
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.customers_prefix->text() == u"RC"_s; }));
    link.duringRun = [this] {
        window.customers_prefix->setText(u"RX"_s);
        window.close();
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(iniValue(velkaIni(), u"customers_prefix"_s), u"RC"_s);
    };
    window.BitBtn1->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(iniValue(velkaIni(), u"customers_prefix"_s), u"RX"_s);
}

TEST_F(MainWindowTest, ARunErrorIsShownAsAMessage) {
    window.FormActivate();
    link.runError = u"The POS database is not connected"_s;
    window.BitBtn3->click();
    EXPECT_EQ(ui.messages, QStringList{link.runError});
}

TEST_F(MainWindowTest, ActivationDuringARunWaitsForItsEnd) {
    window.FormActivate();
    link.calls.clear();
    link.duringRun = [this] { reactivate(); };
    window.BitBtn1->click();
    EXPECT_EQ(link.calls,
              (QStringList{u"get_documents"_s, u"loadErpDefaults"_s, u"switchSqlMonitor"_s, u"connectPos"_s}));
}

TEST_F(MainWindowTest, ResetSyncAsksWithNoAsTheDefaultAndNoKeepsTheFile) {
    writeFileBytes(dir.file(u"velka_sync.ini"_s), "[General]\nlastupdate=1/2/25 10:00:00\n");

    ui.answer = Ui::Answer::no;
    window.BitBtn2->click();
    EXPECT_EQ(ui.questions, QStringList{u"Reset synchronization dates?"_s});
    EXPECT_EQ(ui.defaults, QList<Ui::Answer>{Ui::Answer::no});
    EXPECT_TRUE(QFile::exists(dir.file(u"velka_sync.ini"_s)));

    ui.answer = Ui::Answer::yes;
    window.BitBtn2->click();
    EXPECT_FALSE(QFile::exists(dir.file(u"velka_sync.ini"_s)));

    // With no file there is nothing to delete and nothing to say.
    window.BitBtn2->click();
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(MainWindowTest, AnEditIsLostWhenTheWindowIsActivatedAgainAfterADialog) {
    window.FormActivate();
    window.customers_prefix->setText(u"ZZ"_s);
    window.BitBtn2->click();  // answered No
    reactivate();
    EXPECT_EQ(window.customers_prefix->text(), u"RC"_s);
}

TEST_F(MainWindowTest, OnlyAChangeFromInactiveToActiveReloads) {
    window.FormActivate();
    window.customers_prefix->setText(u"ZZ"_s);
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&window, &activate);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.customers_prefix->text(), u"ZZ"_s);
    EXPECT_EQ(link.calls.count(u"loadErpDefaults"_s), 1);
}

TEST_F(MainWindowTest, AFailedStepEndsTheActivationAndTheNextActivationTriesAgain) {
    struct Case {
        QString failAt;
        QStringList steps;
        bool windowKeysRead;
        bool connectionKeysRead;
    };
    const Case cases[] = {
        {u"loadErpDefaults"_s, {u"loadErpDefaults"_s}, false, false},
        {u"switchSqlMonitor"_s, {u"loadErpDefaults"_s, u"switchSqlMonitor"_s}, true, false},
        {u"connectPos"_s, {u"loadErpDefaults"_s, u"switchSqlMonitor"_s, u"connectPos"_s}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failAt.toStdString());
        QFile::remove(velkaIni());
        window.customers_prefix->clear();
        link.calls.clear();
        ui.messages.clear();
        link.failAt = c.failAt;

        window.FormActivate();
        EXPECT_EQ(link.calls, c.steps);
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_TRUE(ui.messages[0].endsWith(u":\r\r"_s + c.failAt + u" failed"_s)) << ui.messages[0].toStdString();
        EXPECT_EQ(window.customers_prefix->text(), c.windowKeysRead ? u"RC"_s : QString());
        EXPECT_EQ(iniValue(velkaIni(), u"dbport"_s), c.connectionKeysRead ? u"3050"_s : u"<missing>"_s);

        link.failAt.clear();
        link.calls.clear();
        window.FormActivate();
        EXPECT_EQ(link.calls, (QStringList{u"loadErpDefaults"_s, u"switchSqlMonitor"_s, u"connectPos"_s}));
        EXPECT_EQ(ui.messages.size(), 1);
    }
}

TEST_F(MainWindowTest, APortThatIsNoNumberEndsTheActivationBeforeThePosConnection) {
    setKey(u"dbport"_s, u"30x50"_s);
    setKey(u"orders_doc"_s, u"41"_s);
    window.FormActivate();
    EXPECT_EQ(link.calls, (QStringList{u"loadErpDefaults"_s, u"switchSqlMonitor"_s}));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].contains(u"dbport"_s)) << ui.messages[0].toStdString();
    EXPECT_EQ(window.orders_doc->text(), u"41"_s);
    EXPECT_EQ(iniValue(velkaIni(), u"dbserver"_s), u"<missing>"_s);
}

TEST_F(MainWindowTest, TheReturnFromTheActivationsOwnErrorMessageIsNoNewActivation) {
    link.failAt = u"connectPos"_s;
    reactivate();
    ASSERT_EQ(ui.messages.size(), 1);
    // The window comes back when the message closes: the error is not shown again ...
    reactivate();
    EXPECT_EQ(ui.messages.size(), 1);
    // ... but the next real activation tries again.
    reactivate();
    EXPECT_EQ(ui.messages.size(), 2);
}

TEST_F(MainWindowTest, AnActivationInsideTheActivationsDialogIsIgnored) {
    link.failAt = u"loadErpDefaults"_s;
    int nested = 0;
    ui.onMessage = [&] {
        if (nested++ == 0) reactivate();
    };
    window.FormActivate();
    EXPECT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(link.calls, QStringList{u"loadErpDefaults"_s});
}

TEST_F(MainWindowTest, TheFormHasItsCaptionFixedClientAreaAndLabelledControls) {
    EXPECT_EQ(window.windowTitle(), u"QWT systens - OKTI SQL sync"_s);
    EXPECT_EQ(window.size(), QSize(483, 295));
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(window.BitBtn1->text(), u"Sync docs"_s);
    EXPECT_EQ(window.BitBtn3->text(), u"Sync products"_s);
    EXPECT_EQ(window.BitBtn2->text(), u"Reset sync"_s);
    EXPECT_EQ(window.docs_time->minimum(), 0);
    EXPECT_EQ(window.docs_time->maximum(), 30);
    EXPECT_EQ(window.docs_time->toolTip(), u"Minutes"_s);
    EXPECT_FALSE(window.docs_timer->isActive());
    EXPECT_TRUE(window.pw->isHidden());
    EXPECT_EQ(window.pw->text(), u"Please wait"_s);
    EXPECT_EQ(window.pw->size(), QSize(300, 100));

    const std::pair<QLineEdit*, QString> labels[] = {
        {window.size_field, u"Size field"_s},
        {window.color_field, u"Color field"_s},
        {window.manufacturer_field, u"Manufacturer field"_s},
        {window.material_field, u"Material field"_s},
        {window.height1_field, u"Height 1 field"_s},
        {window.height2_field, u"Height 2 field"_s},
        {window.addons_munit, u"Addon measur.unit"_s},
        {window.products_munit, u"Product measur.unit"_s},
        {window.ingredients_subcat, u"Ingredients subcat."_s},
        {window.orders_doc, u"Orders document ID"_s},
        {window.customers_id, u"Customers type ID"_s},
        {window.customers_prefix, u"Customer prefix"_s},
        {window.products_prefix, u"Products prefix"_s},
        {window.ingredients_prefix, u"Ingredients prefix"_s},
        {window.included_prefix, u"Included prefix"_s},
    };
    for (const auto& [edit, text] : labels) {
        const auto* label = window.findChild<QLabel*>(edit->objectName() + u"_label"_s);
        ASSERT_NE(label, nullptr) << edit->objectName().toStdString();
        EXPECT_EQ(label->text(), text);
        EXPECT_EQ(label->buddy(), edit);
    }
}

}  // namespace
}  // namespace velka::test
