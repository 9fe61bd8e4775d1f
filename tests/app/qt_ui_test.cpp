// The Qt side of the Ui: message boxes and the question as the user sees them, the wait panel
// on the main window, the splash text, the orderly close, and the return to the window after
// a dialog.
#include "app/qt_ui.h"
#include "app/main_window.h"
#include "app/splash.h"
#include "tests/app/gui_test_support.h"
#include "tests/app/window_parts.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace velka::test {
namespace {

using namespace Qt::Literals::StringLiterals;
using app::QtUi;

// Waits for the next modal message box, hands it to `answer` (which must close it) and
// records what it showed.
struct BoxSeen {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QMessageBox::StandardButton> buttons;
    // Stays NoButton when the box has no default button.
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    // Stays false when no box appeared. Tests check it first, since the other fields then hold
    // only their initial values.
    bool seen = false;
};

// Has to be called before the code that opens the box, because that call blocks until the box is
// closed. The timer fires inside the box's own event loop. `seen` is held by reference and must
// live until the box has been answered.
void answerNextBox(BoxSeen& seen, QMessageBox::StandardButton choice) {
    // On the heap, because it has to outlive this function; it deletes itself once a box is found.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, &seen, choice] {
        // Null while no modal widget is open, and the cast also gives null for a modal widget of
        // another kind. In both cases the timer simply looks again 10 ms later.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        // Stopped before the click, so that one call answers one box. deleteLater is needed
        // because the timer is still inside its own signal here.
        poll->stop();
        poll->deleteLater();
        seen.seen = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        for (QAbstractButton* b : box->buttons()) seen.buttons << box->standardButton(b);
        if (box->defaultButton()) seen.defaultButton = box->standardButton(box->defaultButton());
        // The click comes last: it closes the box, so everything has to be read from it before.
        // The box must have the chosen button, as button() gives null otherwise.
        box->button(choice)->click();
    });
    poll->start(10);
}

TEST(QtUiTest, CarriageReturnsBecomeLineBreaks) {
    // Two carriage returns become two line breaks, but the pair "\r\n" becomes one; replacing each
    // "\r" by itself would give "a\n\nb".
    const std::pair<QString, QString> cases[] = {
        {u"Χάθηκε η σύνδεση\r\rΜήνυμα συστήματος: x"_s, u"Χάθηκε η σύνδεση\n\nΜήνυμα συστήματος: x"_s},
        {u"a\r\nb"_s, u"a\nb"_s},
        {u"no break"_s, u"no break"_s},
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(QtUi::displayText(text), shown);
}

TEST(QtUiTest, AMessageIsAModalBoxWithOneOkButtonAndTheGreekText) {
    QtUi ui;
    const std::pair<Ui::Icon, QMessageBox::Icon> kinds[] = {
        {Ui::Icon::information, QMessageBox::Information},
        {Ui::Icon::warning, QMessageBox::Warning},
        {Ui::Icon::error, QMessageBox::Critical},
    };
    for (const auto& [icon, boxIcon] : kinds) {
        // New for each kind, since the buttons are appended to the list and would pile up.
        BoxSeen seen;
        answerNextBox(seen, QMessageBox::Ok);
        // Returns only after the poll timer has clicked OK, so `seen` is complete on the next
        // line.
        ui.message(icon, u"Η εφαρμογή θα κλείσει.\r\rΜήνυμα συστήματος"_s);
        ASSERT_TRUE(seen.seen);
        EXPECT_EQ(seen.text, u"Η εφαρμογή θα κλείσει.\n\nΜήνυμα συστήματος"_s);
        EXPECT_EQ(seen.icon, boxIcon);
        EXPECT_EQ(seen.buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
    }
}

TEST(QtUiTest, TheQuestionHasYesAndNoWithTheAskedDefault) {
    QtUi ui;
    BoxSeen seen;
    // Yes is clicked while No is the default, so the result must be the button clicked and not the
    // default. The second question swaps the two.
    answerNextBox(seen, QMessageBox::Yes);
    EXPECT_EQ(ui.question(u"Reset synchronization dates?"_s, Ui::Answer::no), Ui::Answer::yes);
    EXPECT_EQ(seen.text, u"Reset synchronization dates?"_s);
    EXPECT_EQ(seen.defaultButton, QMessageBox::No);
    // Number and membership are checked, not the order, since the platform style decides how the
    // buttons are arranged.
    EXPECT_EQ(seen.buttons.size(), 2);
    EXPECT_TRUE(seen.buttons.contains(QMessageBox::Yes) && seen.buttons.contains(QMessageBox::No));

    BoxSeen second;
    answerNextBox(second, QMessageBox::No);
    EXPECT_EQ(ui.question(u"?"_s, Ui::Answer::yes), Ui::Answer::no);
    EXPECT_EQ(second.defaultButton, QMessageBox::Yes);
}

TEST(QtUiTest, SplashTextGoesIntoTheUpperLabelWhileTheSplashExists) {
    QtUi ui;
    auto* splash = new app::Splash;
    splash->showAndPaint();
    ui.setSplash(splash);
    EXPECT_EQ(splash->upperLabel->text(), u"Παρακαλώ περιμένετε"_s);
    EXPECT_EQ(splash->lowerLabel->text(), u"Αναμονή για άνοιγμα βάσης δεδομένων"_s);
    EXPECT_EQ(splash->size(), QSize(400, 300));

    ui.splashText(u"/srv/erp/dbs/main.fdb"_s);
    EXPECT_EQ(splash->upperLabel->text(), u"/srv/erp/dbs/main.fdb"_s);
    EXPECT_EQ(splash->lowerLabel->text(), u"Αναμονή για άνοιγμα βάσης δεδομένων"_s);

    // The ui is not told that the splash is gone. It has to notice the deletion by itself, or the
    // next text would go to a dangling pointer.
    delete splash;
    ui.splashText(u"after the splash is gone"_s);  // nothing happens
}

// The real QtUi and the real window together, over the recording link. Activation comes here from
// showing the window and from closing real boxes, so the tests wait for its effects instead of
// calling for it.
class QtUiWindowTest : public ::testing::Test {
protected:
    QtUiWindowTest() {
        // The two know each other: the ui draws the wait panel on the window, and the window asks
        // its questions through the ui.
        ui.setMainWindow(&window);
        window.setUi(&ui);
        window.setLink(&link);
    }
    // Override cursors are a stack of the whole application. A test that ends before hiding the
    // panel would pass its wait cursor on to the next one.
    ~QtUiWindowTest() override {
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    }

    ScratchDir dir;
    RecordingLink link{dir.path()};
    QtUi ui;
    app::MainWindow window;
};

TEST_F(QtUiWindowTest, TheWaitPanelShowsAdvancesAndHidesOnTheMainWindow) {
    window.show();
    // With a total of 0 the panel shows its text alone; the bar appears only in the next call,
    // with a total of 3.
    ui.showWaitPanel(u"Please wait"_s, 0, 0);
    EXPECT_TRUE(parts(window).waitPanel->isVisible());
    EXPECT_FALSE(parts(window).waitBar->isVisible());

    ui.showWaitPanel(u"Please wait"_s, 3, 0);
    EXPECT_TRUE(parts(window).waitBar->isVisible());
    // Five advances on a total of 3 leave the bar at 3, so extra steps do no harm.
    for (int i = 0; i < 5; ++i) ui.advanceWaitPanel();
    EXPECT_EQ(parts(window).waitBar->value(), 3);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);

    // One hide ends both calls of showWaitPanel: no override cursor may be left on the stack.
    ui.hideWaitPanel();
    EXPECT_FALSE(parts(window).waitPanel->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(QtUiWindowTest, TheWindowIsActivatedOnShowingAndAgainWhenTheQuestionCloses) {
    window.show();
    // connectPos is the last step, so the activation on showing has read the fields by now and
    // cannot overwrite the edit made next.
    ASSERT_TRUE(waitUntil([&] { return link.calls.contains(u"connectPos"_s); }));
    window.settingEdit(u"customers_prefix")->setText(u"edited"_s);
    link.calls.clear();

    BoxSeen seen;
    answerNextBox(seen, QMessageBox::No);
    parts(window).resetSyncButton->click();
    ASSERT_TRUE(seen.seen);
    // The edit is replaced because closing a dialog of the program reloads the settings. The count
    // of one shows that the close caused a single activation.
    EXPECT_TRUE(waitUntil([&] { return window.settingEdit(u"customers_prefix")->text() == u"RC"_s; }));
    EXPECT_EQ(link.calls.count(u"loadErpDefaults"_s), 1);
}

TEST_F(QtUiWindowTest, TheFirstShowingLoadsTheSettingsEvenWhenTheDesktopLeavesTheWindowInactive) {
    // The window is shown without becoming active, as some desktops do it, so loading cannot rely
    // on the window being activated.
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    window.show();
    EXPECT_TRUE(waitUntil([&] { return window.settingEdit(u"customers_prefix")->text() == u"RC"_s; }));
    // The condition is never true, so this only lets 100 ms pass, enough for a second activation
    // to show itself in the count.
    waitUntil([] { return false; }, 100);
    EXPECT_EQ(link.calls.count(u"loadErpDefaults"_s), 1);
}

TEST_F(QtUiWindowTest, AnActivationErrorIsShownOnceAndNotAgainWhenItsMessageCloses) {
    link.failAt = u"connectPos"_s;
    int boxes = 0;
    // A repeating timer instead of answerNextBox: a second box must be closed and counted too, or
    // the test would hang in it.
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++boxes;
            box->button(QMessageBox::Ok)->click();
        }
    });
    answerer.start(10);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return boxes == 1; }));
    // Leaves 300 ms for a wrong second box. The window has become active again by then, as the
    // last check shows, and still has not retried.
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(link.calls.count(u"connectPos"_s), 1);
    EXPECT_TRUE(window.isActiveWindow());
}

TEST_F(QtUiWindowTest, AnOrderlyCloseWaitsForTheWindowAndSavesItsSettings) {
    // Writes the defaults, orders_doc=40 among them, and marks the settings as loaded; without one
    // successful load the close would save nothing.
    window.activate();
    // The activation on showing stops before it reloads the edit below.
    ScriptedUi quiet;
    // The activation on showing is made to fail, and its message goes to the scripted ui, since
    // nobody would answer a real box here.
    window.setUi(&quiet);
    link.failAt = u"loadErpDefaults"_s;
    window.settingEdit(u"orders_doc")->setText(u"44"_s);

    // Asked for while the window is still hidden. The request is kept until the window is shown;
    // then it closes by itself and saves the 44.
    ui.requestOrderlyClose();
    QCoreApplication::processEvents();
    waitUntil([] { return false; }, 50);
    EXPECT_EQ(iniValue(dir.file(u"velka.ini"_s), u"orders_doc"_s), u"40"_s);  // not shown yet

    window.show();
    EXPECT_TRUE(waitUntil([&] { return !window.isVisible(); }));
    EXPECT_EQ(iniValue(dir.file(u"velka.ini"_s), u"orders_doc"_s), u"44"_s);
}

}  // namespace
}  // namespace velka::test
