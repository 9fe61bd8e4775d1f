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

void checkFirebird(erp::StartupContext& context, sync::InstallationReport& report) {
    const bool server = context.firebirdServerRunning();
    const bool embedded = context.embeddedEngineInstalled({});
    const QString detail = u"server %1, embedded engine %2"_s.arg(server ? u"running"_s : u"not running"_s,
                                                                  embedded ? u"installed"_s : u"not installed"_s);
    if (server || embedded)
        report.add(u"Firebird"_s, sync::CheckLevel::ok, detail);
    else
        report.add(u"Firebird"_s, sync::CheckLevel::fail, detail,
                   u"install the embedded engine (apt install firebird3.0-server-core) or start a Firebird server"_s);
}

// The ERP side, from the start-up of the data module to the rows the runs look up; then the
// POS side through the connector's own connection.
void checkDatabases(erp::Tdbs& dbs, Ui& ui, sync::InstallationReport& report) {
    sync::ConnectorEnvironment env{dbs.cur, dbs.tempcur, dbs,
                                   dbs,     ui,          [&dbs](bool on) { dbs.setSqlMonitorActive(on); }};
    sync::Connector connector(std::move(env));
    const db::ConnectionParams& erpParams = dbs.EDatabase.params();
    const QString charsetSetting = u"%1settings.ini"_s.arg(dbs.cur);
    report.add(u"ERP connection"_s, sync::CheckLevel::ok,
               u"%1 as %2, character set %3"_s.arg(erpParams.connectString(), erpParams.user, erpParams.charset));
    try {
        connector.loadErpDefaults();
        connector.settings.loadWindowKeys(dbs.cur);
        connector.settings.loadConnectionKeys(dbs.cur);
    } catch (const velka::Error& e) {
        report.add(u"Settings"_s, sync::CheckLevel::fail, e.message(), u"correct the setting the message names"_s);
        return;
    }
    sync::checkErpSchema(dbs, report);
    sync::checkErpRows(dbs.EDatabase, connector.settings, connector.defaultomada,
                       sync::ConnectorSettings::fileIn(dbs.cur), report);

    const QString posFix = u"check \"dbserver\", \"dbport\", \"dbdatabase\", \"dbusername\" and \"dbpassword\" in "_s +
                           sync::ConnectorSettings::fileIn(dbs.cur);
    bool greek = false;
    try {
        if (connector.settings.dbdatabase.trimmed().isEmpty()) throw Error(u"\"dbdatabase\" is not set"_s);
        connector.connectPos();
        const db::ConnectionParams& p = connector.secDatabase.params();
        report.add(u"POS connection"_s, sync::CheckLevel::ok,
                   u"%1 as %2, character set UTF8"_s.arg(p.connectString(), p.user));
        greek = sync::posHoldsGreekText(connector.secDatabase);
        sync::checkPosClock(connector.secDatabase, QDateTime::currentDateTime(), connector.settings.syncWindowMinutes,
                            report);
    } catch (const velka::Error& e) {
        report.add(u"POS connection"_s, sync::CheckLevel::fail, e.message(), posFix);
    }
    sync::checkErpCharacterSet(dbs.EDatabase, charsetSetting, greek, report);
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

    checkFirebird(context, report);
    sync::checkDataFolder(cur, report);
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
            try {
                checkDatabases(*dbs, ui, report);
            } catch (const velka::Error& e) {
                report.add(u"ERP database"_s, sync::CheckLevel::fail, e.message(),
                           u"correct what the message names and run doctor again"_s);
            }
            try {
                dbs->DataModuleDestroy();
            } catch (const velka::Error&) {
            }
        }
    }
    sync::checkLastRuns(cur, QDateTime::currentDateTimeUtc(), report);

    printOut(json ? QString::fromUtf8(QJsonDocument(report.toJson()).toJson(QJsonDocument::Indented))
                  : report.toText());
    return report.failed() ? CliExit::failed : CliExit::ok;
}

}  // namespace velka::cli
