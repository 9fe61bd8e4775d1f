// The desktop program: splash, main window, core session, splash gone, event loop.
// Command line as the ERP's programs use it: the first argument "u" lets an outdated ERP
// database pass, the seventh names the settings profile. VELKA_HOME names the program folder.
#include "app/close_on_signal.h"
#include "app/connector_link.h"
#include "app/database_links.h"
#include "app/erp_folder_check.h"
#include "app/main_window.h"
#include "app/qt_ui.h"
#include "app/splash.h"
#include "sync/connector_settings.h"
#include "sync/core_session.h"
#include "sync/installation_checks.h"
#include "sync/verification.h"
#include "util/errors.h"
#include "util/fatal_error.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <memory>

namespace {

using namespace velka;

// The start-up's errors end the step they occur in; the program goes on with what is set up.
// A FatalError goes on to the caller.
template <typename Body>
void reportingErrors(Ui& ui, Body body) {
    try {
        body();
    } catch (const FatalError&) {
        throw;
    } catch (const std::exception& e) {
        ui.message(Ui::Icon::error, errorMessage(e));
    }
}

// The ERP's command line: argument 1 "u" turns the upgrade check off, argument 7 is the profile.
erp::StartupOptions desktopOptions(const QStringList& arguments, Ui& ui) {
    erp::StartupOptions options;
    options.ui = &ui;
    options.upgradeCheck = arguments.value(0) == QLatin1String("u") ? erp::UpgradeCheck::off : erp::UpgradeCheck::on;
    options.profile = arguments.value(6);
    return options;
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

    erp::StartupOptions options = desktopOptions(QApplication::arguments().mid(1), ui);
    options.mainWindowVisible = [&window] { return window.isVisible(); };
    sync::CoreSession core(options);
    // The first start in this folder (no velka.ini yet) shows the installation's checks.
    const bool firstStart = !QFileInfo::exists(sync::ConnectorSettings::fileIn(core.erp().context().programFolder));
    const QString missingFiles = app::missingErpFiles(core.erp().context().programFolder);
    if (!missingFiles.isEmpty()) {
        ui.message(Ui::Icon::error, missingFiles);
        ui.setBoxes(app::QtUi::Boxes::logged);  // the steps below meet the same missing files
        window.setStartupProblem(missingFiles);
    }
    try {
        reportingErrors(ui, [&] { core.start(); });
    } catch (const FatalError& e) {
        // The user has been told; the program ends with the code of the cause, unless a stop
        // signal closed the box that told it: then the stop was asked for and is orderly.
        return app::closeRequested() ? exitStatus(ExitCode::success) : exitStatus(e.code());
    }
    ui.setBoxes(app::QtUi::Boxes::shown);
    const erp::SessionSettings& erpSettings = core.erp().sessionSettings();
    if (erpSettings.styleActive) app.setStyleSheet(erpSettings.styleSheet);

    app::ConnectorLinkTo link(core.connector());
    // A condition the core cannot go on after ends the event loop with its code.
    link.setEndProgram([](ExitCode code) { QCoreApplication::exit(exitStatus(code)); });
    window.setLink(&link);
    window.setDatabaseLinks([&core] { return app::databaseLinksOf(core.connector()); });
    window.setTrustTools({
        [&core](const QDate& from, const QDate& to) { return sync::reconcileOrders(core.connector(), from, to); },
        [&core] {
            sync::InstallationReport report;
            sync::checkConnector(core.connector(), report);
            return report;
        },
    });

    splash.reset();

    window.show();
    // After the first activation, which writes velka.ini with its defaults.
    if (firstStart && missingFiles.isEmpty())
        QTimer::singleShot(0, &window, [&window] { window.showInstallationChecks(); });
    // A stop signal during the start-up leaves nothing the window would save.
    const int code = app::closeRequested() ? 0 : QApplication::exec();
    app::setWindowToClose(nullptr);

    window.setDatabaseLinks(nullptr);
    window.setTrustTools({});
    window.setLink(nullptr);
    reportingErrors(ui, [&] { core.shutDown(); });
    return code;
}
