// The desktop program: splash, main window, data module, splash gone, event loop.
// Command line as the ERP's programs use it: the first argument "u" lets an outdated ERP
// database pass, the seventh names the settings profile. VELKA_HOME names the program folder.
#include "app/close_on_signal.h"
#include "app/connector_link.h"
#include "app/database_links.h"
#include "app/erp_folder_check.h"
#include "app/main_window.h"
#include "app/qt_ui.h"
#include "app/splash.h"
#include "erp/dbs.h"
#include "sync/connector.h"
#include "util/errors.h"

#include <QApplication>
#include <memory>

namespace {

using namespace velka;

// The start-up's errors end the step they occur in; the program goes on with what is set up.
template <typename Body>
void reportingErrors(Ui& ui, Body body) {
    try {
        body();
    } catch (const velka::Error& e) {
        ui.message(Ui::Icon::error, e.message());
    } catch (const std::exception& e) {
        ui.message(Ui::Icon::error, QString::fromUtf8(e.what()));
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    app::closeOnStopSignals();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velkaconnector"));

    // The splash stays up while the main window and the data module are made.
    auto splash = std::make_unique<app::Splash>();
    splash->showAndPaint();
    app::QtUi ui;
    ui.setSplash(splash.get());

    app::MainWindow window;
    app::setWindowToClose(&window);
    // The window hides to the tray while its timers run; the program ends when it closes for good.
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(&window, &app::MainWindow::closed, &app, &QCoreApplication::quit);
    // The session ends (logout, shutdown): the settings are saved before the session manager may end us.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window, [&window] { window.orderlyClose(); });
    ui.setMainWindow(&window);
    window.setUi(&ui);

    erp::StartupContext context = erp::StartupContext::system(ui, QApplication::arguments().mid(1));
    context.mainWindowVisible = [&window] { return window.isVisible(); };
    const QString missingFiles = app::missingErpFiles(context.programFolder);
    if (!missingFiles.isEmpty()) {
        ui.message(Ui::Icon::error, missingFiles);
        ui.setBoxes(app::QtUi::Boxes::logged);  // the steps below meet the same missing files
        window.setStartupProblem(missingFiles);
    }
    erp::Tdbs dbs(std::move(context));
    reportingErrors(ui, [&] { dbs.DataModuleCreate(); });
    ui.setBoxes(app::QtUi::Boxes::shown);
    if (dbs.styleActive) app.setStyleSheet(dbs.styleSheet);

    sync::Connector connector({
        .cur = dbs.cur.isEmpty() ? dbs.context().programFolder : dbs.cur,
        .tempcur = dbs.tempcur,
        .erp = dbs,
        .store = dbs,
        .ui = ui,
        .setSqlMonitor = [&dbs](bool on) { dbs.setSqlMonitorActive(on); },
        .log = [&dbs](const QString& entry) { dbs.LogDisk.Log(dbs.user_ + QLatin1Char('|') + entry); },
    });
    app::ConnectorLinkTo link(connector);
    window.setLink(&link);
    window.setDatabaseLinks([&connector] { return app::databaseLinksOf(connector); });

    splash.reset();

    window.show();
    // A stop signal during the start-up leaves nothing the window would save.
    const int code = app::closeRequested() ? 0 : QApplication::exec();
    app::setWindowToClose(nullptr);

    window.setDatabaseLinks(nullptr);
    window.setLink(nullptr);
    reportingErrors(ui, [&] { dbs.DataModuleDestroy(); });
    return code;
}
