// The desktop program's first run, in this process: an empty data folder opens the setup view,
// which says what is wrong with a database chosen badly, and once both real databases are
// chosen leads to the installation's checks and a working main window. A broken setting opens
// the setup view again with the reason: the program never ends on its own. Built twice: offscreen
// and on Xvfb with a window manager. With VELKA_SCREENSHOTS_DIR set, the views are saved there.
#include "app/desktop_program.h"
#include "app/doctor_dialog.h"
#include "app/main_window.h"
#include "app/setup_view.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/template_database.h"
#include "util/ini_file.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <functional>

#ifdef VELKA_ON_XVFB
#include "tests/app/xvfb_environment.h"
#define VELKA_REQUIRE_DISPLAY() VELKA_REQUIRE_XVFB()
#else
#define VELKA_REQUIRE_DISPLAY() static_cast<void>(0)
#endif

namespace velka::test {
namespace {

using namespace Qt::Literals::StringLiterals;

template <typename T>
T* visibleTopLevel() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<T*>(widget); found && found->isVisible()) return found;
    return nullptr;
}

void saveScreenshot(QWidget* widget, const QString& name) {
    const QString folder = qEnvironmentVariable("VELKA_SCREENSHOTS_DIR");
    if (folder.isEmpty()) return;
    QApplication::processEvents();
    widget->grab().save(QDir(folder).filePath(name));
}

// Runs the desktop program on `home` while `step` is called every 50 ms with the open views; a
// message box is a failure of the test (its text is shown) and is closed. The step returns
// true when it has ended the program. Gives up after 60 s.
int runDriven(const QString& home, const std::function<bool()>& step, QStringList& boxes) {
    QTimer driver;
    bool ended = false;
    int ticks = 0;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (auto* box = visibleTopLevel<QMessageBox>()) {
            boxes << box->text();
            box->accept();
            return;
        }
        if (QApplication::activeModalWidget() && !visibleTopLevel<app::SetupView>()) return;
        if (ended) return;
        if (++ticks > 1200) {
            // Stuck: whatever is open closes, so the test ends with its failures.
            ADD_FAILURE() << "the program did not reach the expected view within 60 s";
            ended = true;
            if (auto* setup = visibleTopLevel<app::SetupView>()) setup->reject();
            if (auto* window = visibleTopLevel<app::MainWindow>()) window->orderlyClose();
            return;
        }
        ended = step();
    });
    driver.start(50);
    return app::runDesktopProgram({{}, home});
}

struct Databases {
    Databases() {
        QDir().mkpath(dir.file(u"databases"_s));
        copyFreshDatabase(DatabaseKind::erp, erp());
        copyFreshDatabase(DatabaseKind::pos, pos());
        QDir().mkpath(home());
    }
    QString erp() const { return dir.file(u"databases/erp.fdb"_s); }
    QString pos() const { return dir.file(u"databases/pos.fdb"_s); }
    QString home() const { return dir.file(u"home/"_s); }
    ScratchDir dir;
};

TEST(FirstRun, TheSetupViewLeadsFromAnEmptyFolderToAWorkingMainWindow) {
    VELKA_REQUIRE_DISPLAY();
    Databases databases;
    QStringList boxes;
    QString firstProblem, wrongDatabase, emptySave;
    bool checksShown = false;
    int checkRows = 0;
    int stage = 0;
    const int code = runDriven(
        databases.home(),
        [&] {
            if (auto* setup = visibleTopLevel<app::SetupView>()) {
                if (stage != 0) return false;
                stage = 1;
                firstProblem = setup->problem->text();
                saveScreenshot(setup, u"setup-view.png"_s);
                setup->save();  // nothing chosen yet: nothing written
                emptySave = setup->problem->text();
                setup->erp.path->setText(databases.pos());
                setup->erp.test->click();
                wrongDatabase = setup->erp.result->text();
                saveScreenshot(setup, u"setup-view-wrong-database.png"_s);
                setup->erp.path->setText(databases.erp());
                setup->pos.path->setText(databases.pos());
                setup->erp.test->click();
                setup->pos.test->click();
                saveScreenshot(setup, u"setup-view-tested.png"_s);
                setup->saveButton->click();
                return false;
            }
            auto* window = visibleTopLevel<app::MainWindow>();
            if (!window) return false;
            if (auto* checks = window->findChild<app::DoctorDialog*>(); checks && checks->isVisible()) {
                checksShown = true;
                checkRows = checks->checks()->rowCount();
                saveScreenshot(checks, u"setup-installation-checks.png"_s);
                checks->close();
                return false;
            }
            if (!checksShown) return false;
            window->orderlyClose();
            return true;
        },
        boxes);

    EXPECT_EQ(code, 0);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u"\n---\n"_s).toStdString();
    EXPECT_TRUE(firstProblem.contains(u"No ERP database is set"_s)) << firstProblem.toStdString();
    EXPECT_TRUE(emptySave.contains(u"Not saved"_s)) << emptySave.toStdString();
    EXPECT_TRUE(wrongDatabase.contains(u"is the POS database"_s)) << wrongDatabase.toStdString();
    EXPECT_TRUE(checksShown) << "the installation's checks did not show after the setup";
    EXPECT_GT(checkRows, 3);
    const QString velka = databases.home() + u"velka.ini"_s;
    EXPECT_EQ(loadIniFile(velka).value(u"General"_s, u"dbdatabase"_s), databases.pos());
    EXPECT_EQ(loadIniFile(databases.home() + u"settings.ini"_s).value(u"DB"_s, u"path"_s), databases.erp());
    for (const QString& file : {velka, databases.home() + u"settings.ini"_s})
        EXPECT_EQ(QFile(file).permissions().toInt() & 0x0077, 0) << file.toStdString() << " is open to others";
}

TEST(FirstRun, ABrokenSettingOpensTheSetupViewWithTheReasonInsteadOfEnding) {
    VELKA_REQUIRE_DISPLAY();
    Databases databases;
    const QString missing = databases.dir.file(u"databases/moved-away.fdb"_s);
    IniReadWrite(databases.home() + u"settings.ini"_s, u"DB"_s, u"path"_s, missing, SettingMode::save);
    IniReadWrite(databases.home() + u"settings.ini"_s, u"DB"_s, u"charset"_s, u"UTF8"_s, SettingMode::save);
    IniReadWrite(databases.home() + u"velka.ini"_s, u"General"_s, u"dbdatabase"_s, databases.pos(), SettingMode::save);
    QStringList boxes;
    QString problem, shownPath, erpResult;
    const int code = runDriven(
        databases.home(),
        [&] {
            auto* setup = visibleTopLevel<app::SetupView>();
            if (!setup) return false;
            problem = setup->problem->text();
            shownPath = setup->erp.path->text();
            erpResult = setup->erp.result->text();
            saveScreenshot(setup, u"setup-view-broken-setting.png"_s);
            setup->quitButton->click();
            return true;
        },
        boxes);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(problem.contains(u"moved-away.fdb"_s)) << problem.toStdString();
    EXPECT_EQ(shownPath, missing) << "the view shows the setting as it stands, to be corrected";
    EXPECT_TRUE(problem.contains(u"settings.ini"_s)) << "where to correct it: " << problem.toStdString();
    EXPECT_TRUE(erpResult.contains(u"There is no file"_s)) << "the plain reason: " << erpResult.toStdString();
    // The start-up said it once in a box before the view opened; nothing more.
    EXPECT_LE(boxes.size(), 1) << boxes.join(u"\n---\n"_s).toStdString();
}

}  // namespace
}  // namespace velka::test
