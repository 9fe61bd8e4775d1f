// The connector without its window: the POS connection and queries, the settings of
// "velka.ini", the ERP defaults taken on activation, and the runs "Sync docs" (syncDocuments)
// and "Sync products" (syncProducts). The desktop window and the command-line program both
// drive one Connector; the window copies its controls into `settings` before a run.
//
// One run at a time: a run requested while another is in progress (a timer tick or click
// handled while the first lets events run) is refused and reported, never started.
#pragma once

#include "pos/pos_database.h"
#include "sync/connector_settings.h"
#include "sync/held_rows.h"
#include "sync/run_recorder.h"
#include "sync/run_summary.h"
#include "sync/write_transactions.h"

#include <QDateTime>
#include <functional>

namespace velka {
class Ui;
namespace erp {
class ErpDatasets;
class SettingsAccess;
}  // namespace erp
}  // namespace velka

namespace velka::sync {

struct ImportContext;
class ErpColumnSizes;

struct ConnectorEnvironment {
    QString dataFolder;          // program folder with trailing "/" (velka.ini, velka_sync.ini)
    QString personalFolder;      // the user's personal folder (its "settings.ini")
    erp::ErpDatasets& erp;       // the ERP datasets and hooks of the data module
    erp::SettingsAccess& store;  // the data module's settings store
    Ui& ui;
    std::function<void(bool on)> setSqlMonitor;  // the data module's SQL monitor switch
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    // Takes the daily log's entries of the runs ("title|detail|tag"; the data module adds its
    // user in front). Empty: runs leave no log lines.
    RunRecorder::LogLine log = nullptr;
};

class Connector {
public:
    explicit Connector(ConnectorEnvironment env);
    ~Connector();

    ConnectorSettings settings;
    pos::PosDatabase posDatabase;

    // ERP defaults of the activation (read by the imports).
    int taxObligation = 1;
    int vatObligation = 0;
    QString defaultItemGroup;
    QString defaultVatRate;

    // The steps of an activation, in the order the window calls them. Each raises on failure
    // and the activation ends there; the next activation tries again.
    void loadErpDefaults();   // "tax_obl", "vat_obl", "omades_sel", "fpa_sel" (opens fpa)
    void switchSqlMonitor();  // [DB] "sqlmonitor" of the workstation settings
    // Applies the connection keys of `settings` to posDatabase; when "dbdatabase" is not blank
    // connects (when not connected) and opens the ERP datasets eidhpar and apouhkh_pedia.
    void connectPos();
    // Everything above plus reading velka.ini, for callers without a window (the CLI).
    void activate();

    // The runs. They never throw: an error ends the run, is reported in the summary (ok false)
    // and leaves its stamp unwritten. A run requested during a run is refused (ok false).
    // Each run, refused ones included, is recorded in the run history and the daily log with
    // what started it. A run first connects again whatever an earlier run lost (the POS or the
    // ERP database), so once a server is back the next run goes on by itself. The error of a
    // failed run names the database (POS or ERP), the POS row being imported and the setting
    // to correct.
    RunSummary syncDocuments(history::RunTrigger trigger = history::RunTrigger::command);
    RunSummary syncProducts(history::RunTrigger trigger = history::RunTrigger::command);
    // Dry runs: the run as it would be now, rolled back at its end (see sync/dry_run.h), with
    // its summary; `describeChange` (when set) hears of each customer, order or item it would
    // write. Not recorded in the run history: nothing happened.
    RunSummary previewDocuments(const std::function<void(const QString&)>& describeChange = nullptr);
    RunSummary previewProducts(const std::function<void(const QString&)>& describeChange = nullptr);
    bool runInProgress() const { return running_; }

    // Forgets the sync stamps (deletes velka_sync.ini). Returns false when there was none.
    // Recorded like a run; raises what deleting the file raises.
    bool resetSync(history::RunTrigger trigger = history::RunTrigger::command);
    // Records a run that a front end refused itself because another run was in progress.
    void recordRefusedRun(history::RunKind kind, history::RunTrigger trigger);
    // Records a run that failed before it could start (the POS database could not be connected).
    void recordFailedRun(history::RunKind kind, history::RunTrigger trigger, const QString& error);

    const ConnectorEnvironment& environment() const { return env_; }
    // "server/port:path" of the POS database (empty before the first activation), and whether
    // it is connected.
    QString posConnectString() const { return posDatabase.connectString(); }
    bool posConnected() const { return posDatabase.isConnected(); }

private:
    RunSummary runDocuments();
    RunSummary runProducts();
    template <typename Run>
    RunSummary preview(const std::function<void(const QString&)>& describeChange, Run run);
    HeldRows::Writes heldRowsWrites() const;
    // Opens again a POS or ERP connection that was lost. Raises velka::Error naming the
    // database and what to check.
    void reconnect();
    template <typename Body>
    RunSummary runGuarded(const QString& name, Body body);
    // The error of a failed run in words that name the database, the row and the fix.
    QString describe(const std::exception& error) const;
    // What the imports of one run share.
    ImportContext importContext(HeldRows& held, ErpColumnSizes& sizes);
    // True when the error came from the POS connection (its last error).
    bool isPosError(const db::DatabaseError& error) const;

    ConnectorEnvironment env_;
    bool running_ = false;
    QString currentRow_;    // the POS row being imported, for the error that ends a run
    QString lastPosError_;  // the message of the POS connection's last error
    RunRecorder recorder_;
    WriteMode writeMode_ = WriteMode::commit;  // preview while a dry run lasts
    std::function<void(const QString&)> describeChange_;
};

}  // namespace velka::sync
