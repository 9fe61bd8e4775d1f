// `doctor`: the checks of an installation, run on the same start-up and settings as the syncs.
// A start-up that would end the process (no client, a database that cannot be opened, a
// missing table) becomes a failed check, and the checks that do not need it still run.
#include "cli/commands.h"
#include "cli/trust_commands.h"
#include "erp/startup_context.h"
#include "sync/connector.h"
#include "sync/core_session.h"
#include "sync/installation_checks.h"
#include "sync/installation_setup.h"
#include "util/errors.h"
#include "util/ini_file.h"

#include <QJsonDocument>
#include <cstdio>

namespace velka::cli {

using namespace Qt::Literals::StringLiterals;

namespace {

// The client library of [DB] "library" (read, never written: the start-up adds missing keys).
void checkFirebird(const erp::StartupContext& context, const QString& dataFolder, sync::InstallationReport& report) {
    QString library;
    try {
        library =
            loadIniFile(dataFolder + u"settings.ini"_s).value(u"DB"_s, u"library"_s).value_or(QString()).trimmed();
    } catch (const velka::Error&) {
        // An unreadable settings file is the ERP connection's failure, reported there.
    }
    const bool server = context.firebirdServerRunning();
    const bool embedded = context.embeddedEngineInstalled(library);
    const QString detail = u"client %1, server %2, embedded engine %3"_s.arg(
        library.isEmpty() ? u"libfbclient.so.2"_s : library, server ? u"running"_s : u"not running"_s,
        embedded ? u"installed"_s : u"not installed"_s);
    if (server || embedded)
        report.add(u"Firebird"_s, sync::CheckLevel::ok, detail);
    else
        report.add(u"Firebird"_s, sync::CheckLevel::fail, detail,
                   u"install the embedded engine (apt install firebird3.0-server-core) or start a Firebird server"_s);
}

// Whether a database of the folder's settings is a local file, opened by the embedded engine.
bool embeddedInUse(const QString& dataFolder) {
    try {
        return sync::erpChoiceIn(dataFolder).server.isEmpty() || sync::posChoiceIn(dataFolder).server.isEmpty();
    } catch (const velka::Error&) {
        return true;  // unreadable settings are reported by the connection's check
    }
}

}  // namespace

int doctor(const SessionOptions& options, TerminalUi& ui, bool json) {
    sync::InstallationReport report;
    erp::StartupOptions startup = startupOptions(options, ui);
    startup.upgradeCheck = erp::UpgradeCheck::off;  // a database that lacks a table goes on: the checks name it
    sync::CoreSession core(startup);
    QString dataFolder = core.erp().context().programFolder;
    if (!dataFolder.endsWith(u'/')) dataFolder += u'/';
    const QString fix =
        u"check [DB] \"path\", \"username\", \"password\" and \"library\" in %1settings.ini"_s.arg(dataFolder);

    checkFirebird(core.erp().context(), dataFolder, report);
    const bool lockFolderBlocks = sync::checkEmbeddedLockFolder(embeddedInUse(dataFolder), report);
    bool started = false;
    try {
        core.start();
        started = true;
    } catch (const velka::Error& e) {
        // A fatal start-up (no client, a database that cannot be opened) is a failed check here;
        // a lock folder the engine may not use is the cause to fix first.
        report.add(u"ERP connection"_s, sync::CheckLevel::fail, e.message(),
                   lockFolderBlocks ? u"fix the embedded engine's lock folder first (see above)"_s : fix);
    }
    if (started) {
        sync::Connector& connector = core.connector();
        try {
            connector.loadErpDefaults();
            connector.settings.loadWindowKeys(dataFolder);
            connector.settings.loadConnectionKeys(dataFolder);
            sync::checkConnector(connector, report);
        } catch (const velka::Error& e) {
            report.add(u"Settings"_s, sync::CheckLevel::fail, e.message(), u"correct the setting the message names"_s);
            started = false;
        }
        connector.posDatabase.close();
        try {
            core.shutDown();
        } catch (const velka::Error&) {
            // Writing the settings rows back is no check of the installation.
        }
    }
    if (!started) {
        sync::checkDataFolder(dataFolder, report);
        sync::checkLastRuns(dataFolder, QDateTime::currentDateTimeUtc(), report);
    }

    printOut(json ? QString::fromUtf8(QJsonDocument(report.toJson()).toJson(QJsonDocument::Indented))
                  : report.toText());
    return report.failed() ? exitStatus(ExitCode::failed) : exitStatus(ExitCode::success);
}

}  // namespace velka::cli
