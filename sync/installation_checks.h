// The checks of an installation before (and between) runs: what the syncs need from the
// Firebird client, both databases, the data folder and its files, each answered OK, WARN or
// FAIL with what was found and a one-line fix. The checks only read: no row, stamp or setting
// is written, except a probe file created and removed in the data folder.
//
// The ERP checks take their lists from what the imports use: the stored fields of the ERP
// datasets they write through, the generators those inserts draw from, the columns they search
// by and the settings rows they look up.
#pragma once

#include "erp/schema_reads.h"
#include "pos/pos_database.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <vector>

namespace velka::erp {
class ErpDatasets;
}

namespace velka::sync {

struct ConnectorSettings;

enum class CheckLevel { ok, warn, fail };

struct InstallationCheck {
    QString name;  // "ERP index on pelates.Kvdikos"
    CheckLevel level = CheckLevel::ok;
    QString detail;  // what was found
    QString fix;     // one line: what to do (empty when OK)
};

struct InstallationReport {
    std::vector<InstallationCheck> checks;

    void add(QString name, CheckLevel level, QString detail, QString fix = {});
    bool failed() const;
    // One line per check ("OK   name: detail"), the fix indented below a WARN or FAIL.
    QString toText() const;
    QJsonObject toJson() const;
};

QString levelName(CheckLevel level);

// The ERP tables and stored columns the imports write through (with compatible types), the
// generators their inserts draw from, and the indexes on the columns they search by (with the
// CREATE INDEX statement of each one missing). Requires: the ERP connection open.
void checkErpSchema(erp::ErpDatasets& erp, InstallationReport& report);

// The character sets of the ERP connection and database: a set that cannot hold Greek is a
// warning, and a failure when `posHasGreekText` (the POS holds Greek texts the imports copy).
void checkErpCharacterSet(erp::SchemaReads erp, const QString& charsetSetting, bool posHasGreekText,
                          InstallationReport& report);
// True when the POS customers, products or ingredients hold a Greek letter. Raises
// db::DatabaseError.
bool posHoldsGreekText(pos::PosDatabase& pos);

// The rows the runs look up by the settings: the document type of orders_doc, the units,
// customers_id, ingredients_subcat and the ERP setting omades_sel. `settingsFile`: velka.ini.
void checkErpRows(erp::SchemaReads erp, const ConnectorSettings& settings, const QString& defaultGroup,
                  const QString& settingsFile, InstallationReport& report);

// The POS server's clock against this machine's `now` (a warning beyond a minute); `windowMinutes`:
// sync_window_minutes, named when the difference is larger.
void checkPosClock(pos::PosDatabase& pos, const QDateTime& now, int windowMinutes, InstallationReport& report);

// The data folder writable (a probe file made and removed) and the files that hold passwords
// (settings.ini, velka.ini, the remembered sign-ins) closed to other users.
void checkDataFolder(const QString& dataFolder, InstallationReport& report);

// The embedded engine's lock folder ($FIREBIRD_LOCK, else /tmp/firebird): where a Firebird
// server is installed it belongs to the group "firebird" (mode 0770), and a user outside that
// group cannot open any local database file ("Permission denied"). FAIL with the fix (the user
// into that group) when this process may not write it; nothing when the folder does not exist
// yet (the engine makes it). A WARN instead when `embeddedInUse` is false (both databases are
// opened through a server). Returns true when the folder blocks the embedded engine.
bool checkEmbeddedLockFolder(bool embeddedInUse, InstallationReport& report);

// The last run of each kind from the run history of the data folder.
void checkLastRuns(const QString& dataFolder, const QDateTime& now, InstallationReport& report);

class Connector;
// Every check above that a running connector can make, on its ERP connection and its settings
// as they are (the caller loads them): the ERP connection, schema and rows, the POS connection
// (connected when it is not) and clock, the character set, the data folder and the last runs.
// What the window shows; the command line adds the Firebird client and the start-up. Raises
// nothing: a failure is a check.
void checkConnector(Connector& connector, InstallationReport& report);

}  // namespace velka::sync
