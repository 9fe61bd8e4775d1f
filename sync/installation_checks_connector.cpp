// The checks a running connector makes on its own connections and settings.
#include "sync/connector.h"
#include "sync/installation_checks.h"

#include "erp/erp_datasets.h"
#include "util/errors.h"

namespace velka::sync {

using namespace Qt::Literals::StringLiterals;

namespace {

// Asks the ERP side first and keeps the POS side in a try block of its own, so a POS that cannot
// be reached becomes a FAIL row and the character set check still runs. A velka::Error from the
// ERP checks is not caught here: it leaves the function before the POS is asked, and
// checkConnector turns it into a row.
void checkDatabases(Connector& connector, InstallationReport& report) {
    const ConnectorEnvironment& env = connector.environment();
    erp::ErpDatasets& erp = env.erp;
    report.add(
        u"ERP connection"_s, CheckLevel::ok,
        u"%1 as %2, character set %3"_s.arg(erp.connectString(), erp.connectionUser(), erp.connectionCharacterSet()));
    checkErpSchema(erp, report);
    checkErpRows(erp.schema(), connector.settings, connector.defaultItemGroup,
                 ConnectorSettings::fileIn(env.dataFolder), report);

    // Stays false when the POS cannot be read, so a set that cannot hold Greek is then a warning,
    // not a failure. Once posHoldsGreekText has answered, its answer is kept even if checkPosClock
    // raises.
    bool greek = false;
    try {
        if (connector.settings.posDatabasePath.trimmed().isEmpty()) throw Error(u"\"dbdatabase\" is not set"_s);
        connector.connectPos();
        const pos::PosDatabase& pos = connector.posDatabase;
        report.add(u"POS connection"_s, CheckLevel::ok,
                   u"%1 as %2, character set UTF8"_s.arg(pos.connectString(), pos.user()));
        greek = posHoldsGreekText(connector.posDatabase);
        checkPosClock(connector.posDatabase, env.now(), connector.settings.syncWindowMinutes, report);
    } catch (const velka::Error& e) {
        report.add(u"POS connection"_s, CheckLevel::fail, e.message(),
                   u"check \"dbserver\", \"dbport\", \"dbdatabase\", \"dbusername\" and \"dbpassword\" in "_s +
                       ConnectorSettings::fileIn(env.dataFolder));
    }
    checkErpCharacterSet(erp.schema(), u"%1settings.ini"_s.arg(env.dataFolder), greek, report);
}

}  // namespace

void checkConnector(Connector& connector, InstallationReport& report) {
    const QString dataFolder = connector.environment().dataFolder;
    checkDataFolder(dataFolder, report);
    // One local database is enough for the embedded engine to count as in use: an ERP behind a
    // server with an empty posServer still gives true, and a blocked folder is then a FAIL.
    checkEmbeddedLockFolder(
        !connector.environment().erp.throughServer() || connector.settings.posServer.trimmed().isEmpty(), report);
    try {
        checkDatabases(connector, report);
    } catch (const velka::Error& e) {
        report.add(u"ERP database"_s, CheckLevel::fail, e.message(),
                   u"correct what the message names and check again"_s);
    }
    checkLastRuns(dataFolder, QDateTime::currentDateTimeUtc(), report);
}

}  // namespace velka::sync
