#include "app/desktop_program.h"

#include "app/close_on_signal.h"
#include "app/connector_link.h"
#include "app/database_links.h"
#include "app/main_window.h"
#include "app/qt_ui.h"
#include "app/setup_view.h"
#include "app/splash.h"
#include "sync/connector_settings.h"
#include "sync/core_session.h"
#include "sync/installation_checks.h"
#include "sync/installation_setup.h"
#include "sync/verification.h"
#include "util/errors.h"
#include "util/fatal_error.h"
#include "util/system.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <memory>

namespace velka::app {

using namespace Qt::Literals::StringLiterals;

namespace {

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
erp::StartupOptions desktopOptions(const DesktopOptions& desktop, Ui& ui) {
    erp::StartupOptions options;
    options.ui = &ui;
    options.dataFolder = desktop.dataFolder;
    options.upgradeCheck =
        desktop.arguments.value(0) == QLatin1String("u") ? erp::UpgradeCheck::off : erp::UpgradeCheck::on;
    options.profile = desktop.arguments.value(6);
    return options;
}

// Which rule chose the data folder, for the setup view.
QString folderRule(const QString& home) {
    const DataFolder folder = chooseDataFolder(
        home, [](const char* name) { return qEnvironmentVariable(name); }, QCoreApplication::applicationDirPath());
    switch (folder.source) {
    case DataFolderSource::commandLine: return u"chosen by the program's caller"_s;
    case DataFolderSource::environment: return u"named by VELKA_HOME"_s;
    case DataFolderSource::serviceState: return u"the service's state folder"_s;
    case DataFolderSource::programFolder: return u"the program's own folder"_s;
    case DataFolderSource::userData: return u"your own data folder; set VELKA_HOME to use another"_s;
    }
    return {};
}

enum class Setup { done, quit };

// Shows the setup view until the user saves working settings or quits.
// `startFailed`: the ERP database did not open with the settings; the view tries it at once, so
// the reason stands plainly beside the fields to correct.
Setup runSetupView(const QString& dataFolder, const QString& home, const QString& problem, bool startFailed,
                   Splash* splash) {
    if (splash) splash->hide();
    SetupView view(dataFolder, folderRule(home), problem);
    if (startFailed) view.testErp();
    const bool saved = view.exec() == QDialog::Accepted;
    if (splash && saved) splash->showAndPaint();
    return saved ? Setup::done : Setup::quit;
}

}  // namespace

int runDesktopProgram(const DesktopOptions& desktop) {
    // The splash stays up while the main window and the data module are made.
    auto splash = std::make_unique<Splash>();
    splash->showAndPaint();
    QtUi ui;
    ui.setSplash(splash.get());

    MainWindow window;
    setWindowToClose(&window);
    // The window hides to the tray while its timers run; the program ends when it closes for good.
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(&window, &MainWindow::closed, qApp, &QCoreApplication::quit);
    // The session ends (logout, shutdown): the settings are saved before the session manager may end us.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, &window, [&window] { window.orderlyClose(); });
    ui.setMainWindow(&window);
    window.setUi(&ui);

    erp::StartupOptions options = desktopOptions(desktop, ui);
    options.mainWindowVisible = [&window] { return window.isVisible(); };

    // Until the ERP database opens with the folder's settings: the setup view, then the start-up.
    std::unique_ptr<sync::CoreSession> core;
    bool firstStart = false;
    bool startFailed = false;
    QString problem;
    for (;;) {
        core = std::make_unique<sync::CoreSession>(options);
        const QString folder = core->erp().context().programFolder;
        // The first start in this folder (no velka.ini yet) shows the installation's checks.
        firstStart |= !QFileInfo::exists(sync::ConnectorSettings::fileIn(folder));
        if (problem.isEmpty()) problem = sync::settingsProblem(folder);
        if (!problem.isEmpty()) {
            if (runSetupView(folder, desktop.dataFolder, problem, startFailed, splash.get()) == Setup::quit ||
                closeRequested()) {
                setWindowToClose(nullptr);
                return exitStatus(ExitCode::success);
            }
            firstStart = true;
            // The setup view has said what the start-up would repeat in boxes.
            ui.setBoxes(QtUi::Boxes::logged);
        }
        try {
            reportingErrors(ui, [&] { core->start(); });
            break;
        } catch (const FatalError& e) {
            // A stop signal that closed the box telling it: the stop was asked for and is orderly.
            if (closeRequested()) {
                setWindowToClose(nullptr);
                return exitStatus(ExitCode::success);
            }
            problem = u"The ERP database did not open with [DB] of %1settings.ini: %2"_s.arg(
                core->erp().context().programFolder, e.message());
            startFailed = true;
            core.reset();
        }
    }
    ui.setBoxes(QtUi::Boxes::shown);
    const erp::SessionSettings& erpSettings = core->erp().sessionSettings();
    if (erpSettings.styleActive) qApp->setStyleSheet(erpSettings.styleSheet);

    ConnectorLinkTo link(core->connector());
    // A condition the core cannot go on after ends the event loop with its code.
    link.setEndProgram([](ExitCode code) { QCoreApplication::exit(exitStatus(code)); });
    window.setLink(&link);
    sync::CoreSession& session = *core;
    window.setDatabaseLinks([&session] { return databaseLinksOf(session.connector()); });
    window.setTrustTools({
        [&session](const QDate& from, const QDate& to) { return sync::reconcileOrders(session.connector(), from, to); },
        [&session] {
            sync::InstallationReport report;
            sync::checkConnector(session.connector(), report);
            return report;
        },
    });

    splash.reset();

    window.show();
    // After the first activation, which writes velka.ini with its defaults.
    if (firstStart) QTimer::singleShot(0, &window, [&window] { window.showInstallationChecks(); });
    // A stop signal during the start-up leaves nothing the window would save.
    const int code = closeRequested() ? 0 : QApplication::exec();
    setWindowToClose(nullptr);

    window.setDatabaseLinks(nullptr);
    window.setTrustTools({});
    window.setLink(nullptr);
    reportingErrors(ui, [&] { core->shutDown(); });
    return code;
}

}  // namespace velka::app
