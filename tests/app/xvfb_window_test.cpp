// The main window on a real X server with a window manager and a tray: switching to another
// application and back keeps the edits, the return from a dialog of the program reloads them;
// closing hides to the tray while a timer is on, Quit in the tray menu ends it in order.
#include "app/main_window.h"
#include "app/tray_icon.h"
#include "tests/app/gui_test_support.h"
#include "tests/app/window_parts.h"
#include "tests/app/xvfb_environment.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTimer>

#include "app/spin_edit.h"

namespace velka::test {
namespace {

using namespace Qt::Literals::StringLiterals;
using app::MainWindow;

class XvfbWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        VELKA_REQUIRE_XVFB();
        window = std::make_unique<MainWindow>();
        window->setLink(&link);
        window->setUi(&ui);
    }
    void TearDown() override { window.reset(); }

    QLineEdit* prefix() const { return window->settingEdit(u"customers_prefix"); }
    void showActive() {
        window->show();
        ASSERT_TRUE(waitUntil([&] { return link.calls.contains(u"connectPos"_s); }, 5000));
        window->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return window->isActiveWindow(); }, 5000));
    }

    ScratchDir dir;
    RecordingLink link{dir.path()};
    ScriptedUi ui;
    std::unique_ptr<MainWindow> window;
};

TEST_F(XvfbWindowTest, AnotherApplicationTakingTheFocusAndGivingItBackKeepsTheEdits) {
    showActive();
    prefix()->setText(u"ZZ"_s);

    // Another program's window takes the focus; when it goes, the window manager gives the
    // focus back to ours.
    QProcess other;
    other.start(QStandardPaths::findExecutable(u"xlogo"_s), {});
    ASSERT_TRUE(other.waitForStarted(5000)) << "xlogo (x11-apps) is needed";
    ASSERT_TRUE(waitUntil([&] { return !window->isActiveWindow(); }, 5000));
    other.terminate();
    other.waitForFinished(3000);
    window->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return window->isActiveWindow(); }, 5000));
    waitUntil([] { return false; }, 300);

    EXPECT_EQ(prefix()->text(), u"ZZ"_s);
    EXPECT_EQ(link.calls.count(u"loadErpDefaults"_s), 1);
    EXPECT_EQ(link.calls.count(u"connectPos"_s), 1);

    // A box of the program that closes gives the activation back: the stored settings return.
    QTimer::singleShot(200, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
    });
    QMessageBox box(QMessageBox::Information, u"Information"_s, u"Ένα μήνυμα"_s, QMessageBox::Ok, window.get());
    box.exec();
    EXPECT_TRUE(waitUntil([&] { return prefix()->text() == u"RC"_s; }, 5000));
    EXPECT_EQ(link.calls.count(u"loadErpDefaults"_s), 2);
}

TEST_F(XvfbWindowTest, CloseHidesToTheTrayWhileATimerIsOnAndQuitEndsInOrder) {
    ASSERT_TRUE(waitUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 5000));
    window = std::make_unique<MainWindow>();  // made again now that the tray is known to be there
    window->setLink(&link);
    window->setUi(&ui);
    ASSERT_NE(parts(*window).tray, nullptr);
    QStringList actions;
    for (const QAction* action : parts(*window).tray->menu->actions())
        if (!action->isSeparator()) actions << action->text();
    EXPECT_EQ(actions, (QStringList{u"Sync docs"_s, u"Sync products"_s, u"Show window"_s, u"Quit"_s}));

    bool closed = false;
    QObject::connect(window.get(), &MainWindow::closed, [&] { closed = true; });
    showActive();
    parts(*window).docsMinutes->setText(u"5"_s);
    prefix()->setText(u"XC"_s);

    window->close();
    EXPECT_TRUE(waitUntil([&] { return !window->isVisible(); }));
    EXPECT_FALSE(closed);
    EXPECT_TRUE(parts(*window).docsTimer->isActive());

    parts(*window).tray->syncDocsAction->trigger();
    EXPECT_EQ(link.calls.count(u"syncDocuments"_s), 1);
    parts(*window).tray->showWindowAction->trigger();
    EXPECT_TRUE(waitUntil([&] { return window->isVisible(); }));

    parts(*window).tray->quitAction->trigger();
    EXPECT_TRUE(waitUntil([&] { return closed; }));
    EXPECT_EQ(iniValue(dir.file(u"velka.ini"_s), u"customers_prefix"_s), u"XC"_s);
}

TEST_F(XvfbWindowTest, WithTheTimersOffTheCloseButtonEndsTheProgram) {
    bool closed = false;
    QObject::connect(window.get(), &MainWindow::closed, [&] { closed = true; });
    showActive();
    window->close();
    EXPECT_TRUE(closed);
}

}  // namespace
}  // namespace velka::test
