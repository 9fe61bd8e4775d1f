// Takes the screenshots of the desktop window for the README: the main window idle after two
// runs, during a run, after a failed timed run, the history window and the tray menu. Runs on
// an X server with a window manager and a tray (scripts/screenshots.sh starts them) against
// fresh ERP and POS databases on the embedded engine, and writes PNGs into the folder given.
#include "app/connector_link.h"
#include "app/database_links.h"
#include "app/history_window.h"
#include "app/main_window.h"
#include "app/qt_ui.h"
#include "app/spin_edit.h"
#include "app/tray_icon.h"
#include "erp/erp_datasets.h"
#include "erp/settings_access.h"
#include "schema/schema.h"
#include "sync/connector.h"
#include "tests/app/window_parts.h"
#include "tests/support/erp_datasets_test_access.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/test_database.h"
#include "tools/pos_generator.h"
#include "util/format_settings.h"
#include "util/ini_file.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>

using namespace velka;
using namespace Qt::Literals::StringLiterals;
using velka::test::parts;

namespace {

class PersonalIniStore : public erp::SettingsAccess {
public:
    explicit PersonalIniStore(QString personalFolder) : tempcur_(std::move(personalFolder)) {}
    QString accessSetting(const QString& file, const QString& section, const QString& key, const QString& value,
                          SettingMode mode) override {
        return IniReadWrite(file == u"#"_s ? tempcur_ + u"settings.ini"_s : file, section, key, value, mode);
    }

private:
    QString tempcur_;
};

void settle(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The screen around `area` (frame and shadow included), as the X server shows it.
bool grab(const QString& file, QRect area) {
    const QRect shot = area.adjusted(-6, -6, 6, 6).intersected(QGuiApplication::primaryScreen()->geometry());
    const QPixmap pixels =
        QGuiApplication::primaryScreen()->grabWindow(0, shot.x(), shot.y(), shot.width(), shot.height());
    const bool saved = pixels.save(file);
    std::fprintf(stderr, "%s %s\n", saved ? "wrote" : "could not write", qPrintable(file));
    return saved;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const QString out = argc > 1 ? QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + u'/' : u"./"_s;
    formatSettings() = FormatSettings::greek();

    test::ScratchDir dir;
    const QString dataFolder = dir.path();
    const QString personalFolder = dataFolder + u"personal/bookkeeper/"_s;
    QDir().mkpath(personalFolder);
    const QString erpPath = dataFolder + u"main.fdb"_s;
    const QString posPath = dataFolder + u"pos.fdb"_s;
    schema::createErpDatabase(test::embeddedParams(erpPath));
    schema::createPosDatabase(test::embeddedParams(posPath));
    {
        db::Connection pos;
        pos.params() = test::embeddedParams(posPath);
        pos.open();
        tools::PosDataOptions data;
        data.customers = 40;
        data.orders = 400;
        data.products = 30;
        tools::generatePosData(pos, data);
    }
    auto setKey = [&](const QString& key, const QString& value) {
        IniReadWrite(dataFolder + u"velka.ini"_s, u"General"_s, key, value, SettingMode::save);
    };
    setKey(u"dbdatabase"_s, posPath);
    setKey(u"dbusername"_s, u"SYSDBA"_s);
    setKey(u"docs_time"_s, u"5"_s);
    setKey(u"products_time"_s, u"30"_s);

    PersonalIniStore store{personalFolder};
    erp::ErpDatasets erp{store};
    erp::ErpDatasetsTestAccess::connectionOf(erp).params() = test::embeddedParams(erpPath);
    erp::ErpDatasetsTestAccess::connectionOf(erp).open();
    app::QtUi ui;
    sync::Connector connector{sync::ConnectorEnvironment{dataFolder, personalFolder, erp, store, ui, {}}};
    app::ConnectorLinkTo link{connector};
    app::MainWindow window;
    ui.setMainWindow(&window);
    window.setUi(&ui);
    window.setLink(&link);
    window.setDatabaseLinks([&connector] { return app::databaseLinksOf(connector); });
    window.move(60, 60);
    window.show();
    settle(1500);
    bool ok = true;

    // Idle after both runs.
    window.productsTimerTick();
    window.docsTimerTick();
    window.refreshStatus();
    settle(500);
    ok &= grab(out + u"main-window-idle.png"_s, window.frameGeometry());

    // During a run: the orders again from the start, the shot taken while they are imported.
    QFile::remove(dataFolder + u"velka_sync.ini"_s);
    bool during = false;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (during || !parts(window).waitStep->text().startsWith(u"orders: "_s)) return;
        during = true;
        window.repaint();
        QCoreApplication::processEvents();
        QThread::msleep(300);
        ok &= grab(out + u"main-window-running.png"_s, window.frameGeometry());
    });
    watcher.start(0);
    parts(window).syncDocsButton->click();
    watcher.stop();
    ok &= during;

    // A timed run that fails: the POS database has gone.
    setKey(u"dbdatabase"_s, dataFolder + u"moved-away.fdb"_s);
    connector.posDatabase.close();
    connector.settings.posDatabasePath = dataFolder + u"moved-away.fdb"_s;
    window.docsTimerTick();
    window.refreshStatus();
    settle(800);
    ok &= grab(out + u"main-window-failed-timed-run.png"_s, window.frameGeometry());

    // The history window with the failed run chosen.
    window.showHistory();
    app::HistoryWindow* history = window.historyWindow();
    // Left of the tray's notification bubble of the failed run.
    history->move(20, 160);
    history->resize(640, 420);
    settle(800);
    ok &= grab(out + u"history-window.png"_s, history->frameGeometry());
    history->close();

    // The tray menu, opened beside the tray icon.
    if (parts(window).tray) {
        const QRect icon = parts(window).tray->icon->geometry();
        parts(window).tray->menu->popup(icon.isValid() ? icon.bottomLeft() : QPoint(800, 30));
        settle(800);
        QRect area = parts(window).tray->menu->geometry();
        if (icon.isValid()) area = area.united(icon);
        ok &= grab(out + u"tray-menu.png"_s, area);
        parts(window).tray->menu->hide();
    } else {
        std::fprintf(stderr, "no system tray: no tray menu shot\n");
        ok = false;
    }

    window.orderlyClose();
    connector.posDatabase.close();
    return ok ? 0 : 1;
}
