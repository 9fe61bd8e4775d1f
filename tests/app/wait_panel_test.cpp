// The "Please wait" box: caption fit, size, placement over the form, bar layout and range,
// the hourglass; and the form-class probe.
#include "app/wait_panel.h"
#include "app/main_window.h"
#include "app/splash.h"
#include "tests/app/window_parts.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>

namespace velka::app {
namespace {

using namespace Qt::Literals::StringLiterals;
using test::parts;

// Checks the wait box through the free functions its callers use: one shortens a caption, one puts
// the panel on a form or takes it off, and one looks for an open window by class. The fixture
// holds a form and a parentless panel with a bar inside. A show makes the panel a child of the
// form, lays out the bar and sets the application's override cursor; a hide takes the panel and
// the cursor away again. The fixture never shows its form, so visibility is asked relative to the
// parent.
TEST(FitCaptionTest, KeepsWhatFitsAndCutsWhatDoesNot) {
    struct Case {
        const char* name;
        QString caption;
        int captionWidth;
        int panelWidth;
        QString expected;
    };
    // Forty letters, so the kept lengths can be worked out: 600 over 300 gives half of 40, 20,
    // less five is 15; 900 over 300 gives a third, 13 rounded down, less five is 8.
    const QString forty = u"ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩαβγδεζηθικλμνξοπ"_s;
    const Case cases[] = {
        {"narrower than the panel", u"Please wait"_s, 70, 300, u"Please wait"_s},
        {"exactly the panel width", u"Please wait"_s, 300, 300, u"Please wait"_s},
        {"twice as wide: half less five", forty, 600, 300, forty.left(15) + u"..."_s},
        {"three times as wide: floor of a third", forty, 900, 300, forty.left(8) + u"..."_s},
        {"so narrow a panel that nothing is kept", u"abcdefgh"_s, 800, 100, u"..."_s},
        {"empty caption", QString(), 0, 300, QString()},
    };
    for (const Case& c : cases) EXPECT_EQ(fitCaption(c.caption, c.captionWidth, c.panelWidth), c.expected) << c.name;
}

class WaitPanelTest : public ::testing::Test {
protected:
    WaitPanelTest() {
        form.resize(600, 500);
        // Made without a parent, so a test that never shows it on the form has to delete it
        // itself; the bar goes with it as its child.
        panel = new QLabel(u"Please wait"_s);
        panel->resize(300, 100);
        bar = new QProgressBar(panel);
    }
    // The override cursor is a stack shared by the whole application. It is emptied here, which
    // also happens after a failed assertion, or the next test would start with a leftover
    // hourglass.
    ~WaitPanelTest() override {
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    }
    bool hourglass() const {
        return QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    }

    QWidget form;
    QLabel* panel;  // owned by the form once shown on it
    QProgressBar* bar;
};

TEST_F(WaitPanelTest, ShowPlacesThePanelAboveTheCentreOfTheFormWithItsBar) {
    showWaitPanelOn(panel, &form, bar, WaitPanelMode::show, 150, 0, PanelFocus::leave);

    EXPECT_EQ(panel->parentWidget(), &form);
    // Centred across, (600 - 300) / 2 = 150, but 50 higher than the middle: y is (500 - 200) / 2 =
    // 150, where a panel 100 high would be centred at 200.
    EXPECT_EQ(panel->geometry(), QRect(150, 150, 300, 100));
    EXPECT_EQ(bar->geometry(), QRect(10, 80, 280, 10));
    // isVisible() would be false for everything on a form that is not shown; isVisibleTo() tells
    // what the call itself set.
    EXPECT_TRUE(bar->isVisibleTo(panel));
    EXPECT_EQ(bar->maximum(), 150);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_TRUE(panel->isVisibleTo(&form));
    EXPECT_EQ(panel->text(), u"Please wait"_s);
    EXPECT_TRUE(hourglass());
}

TEST_F(WaitPanelTest, NoBarWhenMaximumAndPositionAreZero) {
    showWaitPanelOn(panel, &form, bar, WaitPanelMode::show, 0, 0, PanelFocus::take);
    EXPECT_TRUE(panel->isVisibleTo(&form));
    EXPECT_FALSE(bar->isVisibleTo(panel));
}

TEST_F(WaitPanelTest, AWideCaptionIsCutAgainstThePanelWidthBeforeResizing) {
    const QString caption = u"Εισαγωγή πελατών από το ταμείο, παρακαλώ περιμένετε λίγο ακόμη"_s;
    panel->setText(caption);
    panel->resize(120, 100);
    const int width = QFontMetrics(form.font()).horizontalAdvance(caption);
    // With a font so narrow that the caption fitted into 120, the checks below would prove nothing
    // about cutting.
    ASSERT_GT(width, 120);

    showWaitPanelOn(panel, &form, bar, WaitPanelMode::show, 10, 0, PanelFocus::leave);
    EXPECT_EQ(panel->text(), fitCaption(caption, width, 120));
    EXPECT_TRUE(panel->text().endsWith(u"..."_s));
    EXPECT_EQ(panel->size(), QSize(300, 100));
}

TEST_F(WaitPanelTest, HideRestoresTheCursorAndKeepsTheBar) {
    showWaitPanelOn(panel, &form, bar, WaitPanelMode::show, 150, 0, PanelFocus::leave);
    bar->setValue(40);
    // A second show lays the panel out again; one hide is enough all the same.
    showWaitPanelOn(panel, &form, bar, WaitPanelMode::show, 150, 0, PanelFocus::leave);
    bar->setValue(40);
    // The zeros passed along with hide must not reach the bar, which keeps 150 and 40.
    showWaitPanelOn(panel, &form, bar, WaitPanelMode::hide, 0, 0, PanelFocus::leave);

    EXPECT_FALSE(panel->isVisibleTo(&form));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(bar->maximum(), 150);
    EXPECT_EQ(bar->value(), 40);
    EXPECT_EQ(bar->geometry(), QRect(10, 80, 280, 10));
}

TEST_F(WaitPanelTest, HideOfAHiddenPanelOnlyResetsTheCursorAndOtherModesDoNothing) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    showWaitPanelOn(panel, &form, bar, WaitPanelMode::hide, 0, 0, PanelFocus::leave);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(panel->parentWidget(), nullptr);

    showWaitPanelOn(panel, &form, bar, static_cast<WaitPanelMode>(2), 150, 0, PanelFocus::leave);
    EXPECT_EQ(panel->parentWidget(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Neither call gave the panel a parent, so the form will not delete it.
    delete panel;
}

TEST_F(WaitPanelTest, OnTheMainWindowThePanelCoversTheMiddleOfTheForm) {
    MainWindow window;
    showWaitPanelOn(parts(window).waitPanel, &window, parts(window).waitBar, WaitPanelMode::show, 5, 0,
                    PanelFocus::take);
    const QSize outer = window.frameGeometry().size();
    EXPECT_EQ(parts(window).waitPanel->pos(), QPoint((outer.width() - 300) / 2, (outer.height() - 200) / 2));
    EXPECT_TRUE(parts(window).waitBar->isVisibleTo(parts(window).waitPanel));
    showWaitPanelOn(parts(window).waitPanel, &window, parts(window).waitBar, WaitPanelMode::hide, 0, 0,
                    PanelFocus::leave);
    delete panel;
}

TEST(FormExistsTest, TrueOnlyForAnOpenFormOfTheProbesClassOrADerivedOne) {
    EXPECT_FALSE(windowOfClassIsOpen(nullptr));

    // Probes that are no forms themselves: children of a plain host window.
    QWidget host;
    QLabel labelProbe(&host);
    QFrame frameProbe(&host);
    QWidget widgetProbe(&host);
    EXPECT_FALSE(windowOfClassIsOpen(&labelProbe));  // the host is a QWidget, a base class: no match

    auto* splash = new Splash;
    splash->show();
    EXPECT_TRUE(windowOfClassIsOpen(splash));
    EXPECT_TRUE(windowOfClassIsOpen(&widgetProbe));  // the splash derives from QWidget
    EXPECT_FALSE(windowOfClassIsOpen(&frameProbe));  // ... but not from QFrame

    delete splash;
    EXPECT_FALSE(windowOfClassIsOpen(&frameProbe));
    // Never shown, yet it counts: a parentless widget of the class is enough.
    QLabel window(u"a label as a window"_s);
    EXPECT_TRUE(windowOfClassIsOpen(&labelProbe));
}

}  // namespace
}  // namespace velka::app
