// `doctor`: the checks of an installation, run on the same start-up and settings as the syncs.
// A start-up that would end the process (no client, a database that cannot be opened, a
// missing table) becomes a failed check, and the checks that do not need it still run.
#include "cli/commands.h"
#include "cli/trust_commands.h"
#include "erp/dbs.h"
#include "erp/startup_context.h"
#include "sync/connector.h"
#include "sync/installation_checks.h"
#include "util/errors.h"
#include "util/ini_file.h"

#include <QJsonDocument>
#include <cstdio>

namespace velka::cli {

using namespace Qt::Literals::StringLiterals;

namespace {

void printOut(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

QString endedBecause(erp::ExitCode code) {
    switch (code) {
    case erp::ExitCode::noClientLibrary:
        return u"no Firebird server runs and the client library has no embedded engine"_s;
    case erp::ExitCode::databaseLost: return u"the ERP database cannot be opened"_s;
    case erp::ExitCode::databaseAccount: return u"the ERP database user name or password is missing or wrong"_s;
    case erp::ExitCode::databaseUpgrade: return u"the ERP database lacks a table, column or generator"_s;
    }
    return {};
}

// The client library of [DB] "library" (read, never written: the start-up adds missing keys).
void checkFirebird(erp::StartupContext& context, const QString& cur, sync::InstallationReport& report) {
    QString library;
    try {
        library = LoadIniFile(cur + u"settings.ini"_s).value(u"DB"_s, u"library"_s).value_or(QString()).trimmed();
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

// The start-up done, the connector's own checks on the settings it loads as the syncs do.
void checkDatabases(erp::Tdbs& dbs, Ui& ui, sync::InstallationReport& report) {
    sync::ConnectorEnvironment env{dbs.cur, dbs.tempcur, dbs,
                                   dbs,     ui,          [&dbs](bool on) { dbs.setSqlMonitorActive(on); }};
    sync::Connector connector(std::move(env));
    try {
        connector.loadErpDefaults();
        connector.settings.loadWindowKeys(dbs.cur);
        connector.settings.loadConnectionKeys(dbs.cur);
    } catch (const velka::Error& e) {
        report.add(u"Settings"_s, sync::CheckLevel::fail, e.message(), u"correct the setting the message names"_s);
        sync::checkDataFolder(dbs.cur, report);
        sync::checkLastRuns(dbs.cur, QDateTime::currentDateTimeUtc(), report);
        return;
    }
    sync::checkConnector(connector, report);
    connector.secDatabase.close();
}

}  // namespace

int doctor(const SessionOptions& options, TerminalUi& ui, bool json) {
    sync::InstallationReport report;
    QStringList arguments(7);
    arguments[0] = u"u"_s;  // a database that lacks a table goes on: the checks name what it lacks
    arguments[6] = options.profile;
    erp::StartupContext context = erp::StartupContext::system(ui, arguments, options.home);
    context.terminate = [](erp::ExitCode code) { throw erp::ProcessTerminated{code}; };
    QString cur = context.programFolder;
    if (!cur.endsWith(u'/')) cur += u'/';

    checkFirebird(context, cur, report);
    {
        auto dbs = std::make_unique<erp::Tdbs>(context);
        bool started = false;
        try {
            dbs->DataModuleCreate();
            started = true;
        } catch (const erp::ProcessTerminated& end) {
            report.add(u"ERP connection"_s, sync::CheckLevel::fail, endedBecause(end.code),
                       u"check [DB] \"path\", \"username\", \"password\" and \"library\" in %1settings.ini"_s.arg(cur));
        } catch (const velka::Error& e) {
            report.add(u"ERP connection"_s, sync::CheckLevel::fail, e.message(),
                       u"check [DB] \"path\", \"username\", \"password\" and \"library\" in %1settings.ini"_s.arg(cur));
        }
        if (started) {
            checkDatabases(*dbs, ui, report);
            try {
                dbs->DataModuleDestroy();
            } catch (const velka::Error&) {
            }
        } else {
            sync::checkDataFolder(cur, report);
            sync::checkLastRuns(cur, QDateTime::currentDateTimeUtc(), report);
        }
    }

    printOut(json ? QString::fromUtf8(QJsonDocument(report.toJson()).toJson(QJsonDocument::Indented))
                  : report.toText());
    return report.failed() ? CliExit::failed : CliExit::ok;
}

}  // namespace velka::cli
