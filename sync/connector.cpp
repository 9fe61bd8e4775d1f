/*
 * Runs the imports from the POS to the ERP and turns their outcome into a RunSummary. activate()
 * loads the settings and makes the first POS connection; each run then checks its numeric
 * settings, calls reconnect() and hands an ImportContext to the import functions. runGuarded()
 * wraps both kinds of run, refuses a second one while running_ is set and converts exceptions into
 * summary fields. A preview takes the same path with writeMode_ switched for its duration, and
 * currentRow_ and lastPosError_ supply the details for error texts.
 */
#include "sync/connector.h"

#include "erp/erp_datasets.h"
#include "erp/settings_access.h"
#include "sync/dry_run.h"
#include "sync/import_context.h"
#include "sync/sync_state.h"
#include "util/errors.h"
#include "util/fatal_error.h"
#include "util/ini_file.h"
#include "util/scoped_flag.h"
#include "util/text.h"
#include "util/ui.h"

#include <QElapsedTimer>

namespace velka::sync {

using namespace Qt::Literals::StringLiterals;

namespace {

// A database's message without its final full stop, for a sentence that goes on after it.
QString clause(QString message) {
    while (message.endsWith(u'.')) message.chop(1);
    return message;
}

// Surrounding spaces are accepted, so " 12 " gives 12, while an empty text or "1.5" raises
// ConvertError with `what` telling the user which setting to correct.
int wholeNumber(const QString& text, const QString& what) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok) throw ConvertError(u"'%1' is not a whole number: correct %2."_s.arg(text, what));
    return value;
}

// The text-to-Boolean rule of the settings files: "0" false, other numbers and "true" true.
bool settingBoolean(const QString& text, const QString& what) {
    // The number is tried first, so "2" and "-1" count as true; a blank text is neither number nor
    // word and raises.
    bool isNumber = false;
    const long long number = text.trimmed().toLongLong(&isNumber);
    if (isNumber) return number != 0;
    if (text.trimmed().compare(u"true"_s, Qt::CaseInsensitive) == 0) return true;
    if (text.trimmed().compare(u"false"_s, Qt::CaseInsensitive) == 0) return false;
    throw ConvertError(u"'%1' is not a valid boolean value: correct %2 (0 or 1)."_s.arg(text, what));
}

// A connection that an earlier run lost and this run could not make again.
class UnreachableDatabase : public Error {
public:
    // Keeps the database beside the message, so that runGuarded can fill lostDatabase without
    // reading the text.
    UnreachableDatabase(LostDatabase database, QString message) : Error(std::move(message)), database_(database) {}
    LostDatabase database() const { return database_; }

private:
    LostDatabase database_;
};

}  // namespace

// `env` is moved from here, so recorder_ takes its parts from env_. Members are initialized in
// declaration order, so env_ has to be declared before recorder_.
Connector::Connector(ConnectorEnvironment env)
    : env_(std::move(env)), recorder_(env_.dataFolder, env_.ui, env_.log, env_.now) {
    // Remembers what the POS connection last reported; isPosError compares a caught error with it.
    posDatabase.setErrorListener([this](const QString& message) { lastPosError_ = message; });
}

Connector::~Connector() = default;

// Reads the defaults the imports give to ERP rows. A tax or VAT obligation that is no whole number
// raises here, while the item group stays text and is checked when products are imported.
void Connector::loadErpDefaults() {
    erp::SettingsAccess& store = env_.store;
    const QString personal = env_.personalFolder + u"settings.ini"_s;
    taxObligation = wholeNumber(store.accessSetting(personal, u"Pelates"_s, u"tax_obl"_s, u"1"_s, SettingMode::restore),
                                u"[Pelates] \"tax_obl\" in "_s + personal);
    vatObligation = wholeNumber(store.accessSetting(personal, u"Pelates"_s, u"vat_obl"_s, u"0"_s, SettingMode::restore),
                                u"[Pelates] \"vat_obl\" in "_s + personal);
    defaultItemGroup = store.accessSetting(u"#"_s, u"main"_s, u"omades_sel"_s, {}, SettingMode::restore);

    env_.erp.openVatRates();
    const QString selected = store.accessSetting(u"#"_s, u"main"_s, u"fpa_sel"_s, {}, SettingMode::restore);
    bool isNumber = false;
    const int rateRecord = selected.trimmed().toInt(&isNumber);
    // A selection that is no number, or names a record without a rate text, falls back to "0" and
    // raises nothing.
    defaultVatRate = isNumber ? env_.erp.vatRateText(rateRecord).value_or(u"0"_s) : u"0"_s;
}

void Connector::switchSqlMonitor() {
    const QString file = env_.dataFolder + u"settings.ini"_s;
    const QString value = IniReadWrite(file, u"DB"_s, u"sqlmonitor"_s, u"0"_s, SettingMode::restore);
    const bool on = settingBoolean(value, u"[DB] \"sqlmonitor\" in "_s + file);
    // The switch is optional: without a callback the setting is still read and checked, but
    // nothing is switched.
    if (env_.setSqlMonitor) env_.setSqlMonitor(on);
}

void Connector::connectPos() {
    // The keys are handed over even when the path is blank, before the return below.
    posDatabase.setKeys(pos::PosConnectionKeys{settings.posServer, settings.posPort, settings.posDatabasePath,
                                               settings.posUser, settings.posPassword, settings.posClientLibrary});
    // A blank path is no error at this point, so activate() succeeds without a POS; reconnect()
    // refuses the run later.
    if (isBlank(settings.posDatabasePath)) return;
    if (!posDatabase.isConnected()) posDatabase.connect();
    env_.erp.openImportLookups();
}

// The order matters at the end: connectPos() uses the server, path and user that
// loadConnectionKeys() has just read.
void Connector::activate() {
    loadErpDefaults();
    settings.loadWindowKeys(env_.dataFolder);
    switchSqlMonitor();
    settings.loadConnectionKeys(env_.dataFolder);
    connectPos();
}

// The history entry is opened before the reset and closed on success and on a velka::Error alike;
// the error then goes on to the caller.
bool Connector::resetSync(history::RunTrigger trigger) {
    const qint64 id = recorder_.started(history::RunKind::reset, trigger);
    RunSummary summary;
    summary.run = u"Reset sync"_s;
    try {
        const bool reset = SyncState(env_.dataFolder).reset();
        summary.ok = true;
        recorder_.finished(id, history::RunKind::reset, trigger, summary);
        return reset;
    } catch (const velka::Error& e) {
        summary.error = e.message();
        recorder_.finished(id, history::RunKind::reset, trigger, summary);
        throw;
    }
}

void Connector::recordRefusedRun(history::RunKind kind, history::RunTrigger trigger) {
    recorder_.recordRefused(kind, trigger, u"another run is in progress; this one was not started"_s);
}

void Connector::recordFailedRun(history::RunKind kind, history::RunTrigger trigger, const QString& error) {
    RunSummary summary;
    summary.run = runTitle(kind);
    summary.error = error;
    // The inner call opens the entry and yields its id, and the outer one closes it at once, since
    // no work is done in between.
    recorder_.finished(recorder_.started(kind, trigger), kind, trigger, summary);
}

// Leaves both databases connected or raises. The ERP comes first, so when neither server answers,
// the error names the ERP.
void Connector::reconnect() {
    erp::ErpDatasets& erp = env_.erp;
    // A cheap question to each server first: a connection a restarted server dropped is made
    // again below, so the run goes through instead of failing one tick per database.
    erp.dropConnectionIfLost();
    posDatabase.dropIfLost();
    if (!erp.isConnected()) {
        try {
            erp.connect();
        } catch (const db::DatabaseError& e) {
            throw UnreachableDatabase(
                LostDatabase::erp,
                u"The ERP database %1 cannot be reached: %2. Check that its server runs (and [DB] \"path\" "
                "in %3settings.ini); the next run connects again by itself."_s.arg(
                    erp.connectString(), clause(e.message()), env_.dataFolder));
        }
    }
    // Tested before connecting because connectPos() returns quietly on a blank path, and the run
    // would go on without a POS connection.
    if (isBlank(settings.posDatabasePath))
        throw Error(u"The POS database is not connected: set \"dbdatabase\" (and the server) in "_s +
                    ConnectorSettings::fileIn(env_.dataFolder) + u"."_s);
    if (!posDatabase.isConnected()) {
        try {
            connectPos();
        } catch (const db::DatabaseError& e) {
            throw UnreachableDatabase(
                LostDatabase::pos,
                u"The POS database %1 cannot be reached: %2. Check that its server runs, or \"dbserver\", "
                "\"dbport\" and \"dbdatabase\" in %3; the next run connects again by itself."_s.arg(
                    posDatabase.connectString(), clause(e.message()), ConnectorSettings::fileIn(env_.dataFolder)));
        }
    }
}

ImportContext Connector::importContext(HeldRows& held, ErpColumnSizes& sizes) {
    const bool preview = writeMode_ == WriteMode::preview;
    // The values are matched by position, so a field added to ImportContext or moved there needs
    // the same change in this list.
    return ImportContext{env_.erp,
                         posDatabase.queries(),
                         settings,
                         SyncState(env_.dataFolder, preview ? SyncState::Writes::readOnly : SyncState::Writes::write),
                         env_.ui,
                         env_.now,
                         taxObligation,
                         vatObligation,
                         defaultItemGroup,
                         held,
                         sizes,
                         posDatabase,
                         settings.syncWindowMinutes,
                         currentRow_,
                         writeMode_,
                         describeChange_,
                         settings.catchUpDays,
                         env_.dataFolder};
}

// Both databases raise the same exception type, so the origin is told by the message the POS
// listener heard. The empty test keeps an error without text from matching when the POS has
// reported nothing in this run.
bool Connector::isPosError(const db::DatabaseError& error) const {
    return !lastPosError_.isEmpty() && error.message() == lastPosError_;
}

// Builds one sentence from parts: the database, its message, the row being imported and a note on
// a lost connection. For a POS message "Timeout." at row R it ends in "Timeout (while importing
// R)."; clause() removes the inner full stop so that the one added last ends the text.
QString Connector::describe(const std::exception& error) const {
    const auto* databaseError = dynamic_cast<const db::DatabaseError*>(&error);
    if (!databaseError) return errorMessage(error);
    const bool pos = isPosError(*databaseError);
    QString text = pos ? u"POS database %1: "_s.arg(posDatabase.connectString())
                       : u"ERP database %1: "_s.arg(env_.erp.connectString());
    text += clause(databaseError->message());
    if (!currentRow_.isEmpty()) text += u" (while importing %1)"_s.arg(currentRow_);
    if (databaseError->connectionLost())
        text += u". The connection was lost: this run stopped; the next run connects again once the server answers"_s;
    return text + u'.';
}

template <typename Body>
RunSummary Connector::runGuarded(const QString& name, Body body) {
    RunSummary summary;
    summary.run = name;
    // This return comes before the guard and the clearing below, so a refused call leaves the
    // flag, the current row and the last POS error of the run in progress untouched.
    if (running_) {
        summary.error = u"another run is in progress; this one was not started"_s;
        return summary;
    }
    // Lowers the flag however the function is left, so a failed run does not block the next.
    ScopedFlag guard(running_);
    // A row or message left from an earlier run would otherwise turn up in this run's error text.
    currentRow_.clear();
    lastPosError_.clear();
    QElapsedTimer timer;
    timer.start();
    try {
        body(summary);
        // Reached when the body returns normally; after an exception the cleanup below runs
        // instead.
        summary.ok = true;
    } catch (const FatalError& e) {
        summary.error = e.message();
        summary.fatal = e.code();
    } catch (const RunCancelled& e) {
        summary.cancelled = true;
        summary.error = e.message();
    } catch (const db::DatabaseError& e) {
        summary.error = describe(e);
        // The run is told which connection went, so both sides of the choice rest on isPosError,
        // with the ERP as the answer when the POS did not report the message.
        if (e.connectionLost()) summary.lostDatabase = isPosError(e) ? LostDatabase::pos : LostDatabase::erp;
    } catch (const UnreachableDatabase& e) {
        // The message is already a full sentence for the user, so it bypasses describe(), which
        // would add a prefix. This handler must stay ahead of the std::exception one, or
        // lostDatabase would not be set.
        summary.error = e.message();
        summary.lostDatabase = e.database();
    } catch (const std::exception& e) {
        summary.error = describe(e);
    }
    // The body's locals, the dry-run transaction among them, are already destroyed here. What
    // remains is to drop edits still pending in the ERP datasets and to take down the wait panel
    // that runDocuments() may have shown.
    if (!summary.ok) {
        env_.erp.dropPendingEdits(erp::ErpDatasets::RowsAfterDrop::kept);
        env_.ui.hideWaitPanel();
    }
    summary.durationMs = timer.elapsed();
    return summary;
}

RunSummary Connector::syncDocuments(history::RunTrigger trigger) {
    // The recorder wraps the run for the history; the preview calls below go to runDocuments() and
    // runProducts() without it.
    return recorder_.record(history::RunKind::syncDocs, trigger, running_, [this] { return runDocuments(); });
}

RunSummary Connector::syncProducts(history::RunTrigger trigger) {
    return recorder_.record(history::RunKind::syncProducts, trigger, running_, [this] { return runProducts(); });
}

RunSummary Connector::previewDocuments(const std::function<void(const QString&)>& describeChange) {
    return preview(describeChange, [this] { return runDocuments(); });
}

RunSummary Connector::previewProducts(const std::function<void(const QString&)>& describeChange) {
    return preview(describeChange, [this] { return runProducts(); });
}

// Switches the connector's mode, performs an ordinary run and switches back, so a preview
// exercises the same code as a real import.
template <typename Run>
RunSummary Connector::preview(const std::function<void(const QString&)>& describeChange, Run run) {
    // Tested before writeMode_ changes, because the run in progress works with that member. The
    // empty body is not executed: runGuarded sees running_ and returns the refusal.
    if (running_) return runGuarded(u"Dry run"_s, [](RunSummary&) {});  // refused as any run is
    writeMode_ = WriteMode::preview;
    describeChange_ = describeChange;
    RunSummary summary;
    try {
        summary = run();
    } catch (...) {
        // Both ways out restore the mode; left at preview, the next real sync would run as a dry
        // run.
        writeMode_ = WriteMode::commit;
        describeChange_ = nullptr;
        throw;
    }
    writeMode_ = WriteMode::commit;
    describeChange_ = nullptr;
    // Gives "Sync docs (dry run)", for example.
    summary.run += u" (dry run)"_s;
    return summary;
}

HeldRows::Writes Connector::heldRowsWrites() const {
    return writeMode_ == WriteMode::preview ? HeldRows::Writes::readOnly : HeldRows::Writes::write;
}

RunSummary Connector::runDocuments() {
    // The value is discarded: the call is made for the exception it raises on a bad setting, ahead
    // of any connection attempt.
    return runGuarded(u"Sync docs"_s, [this](RunSummary& summary) {
        // Settings that must be numbers are checked before anything is written.
        wholeNumber(settings.customersTypeId, u"\"Customers type ID\" (customers_id in velka.ini)"_s);
        const int documentType =
            wholeNumber(settings.ordersDocumentType, u"\"Orders document ID\" (orders_doc in velka.ini)"_s);
        reconnect();
        // Created after reconnect(), since it works on the ERP connection, and before the other
        // locals, so it is destroyed after them when the body ends.
        const DryRunTransaction dryRun(env_.erp, writeMode_);

        erp::ErpDatasets& erp = env_.erp;
        env_.ui.showWaitPanel(u"Please wait"_s, 0, 0);
        // A false result means the configured type does not exist, and the run stops before any
        // customer is imported.
        if (!erp.openDocuments(documentType))
            throw Error(
                u"There is no ERP document type %1: set \"Orders document ID\" (orders_doc in %2) to an "
                "existing document type."_s.arg(documentType)
                    .arg(ConnectorSettings::fileIn(env_.dataFolder)));

        HeldRows held(env_.dataFolder, heldRowsWrites());
        ErpColumnSizes sizes(erp.reads());
        ImportContext ctx = importContext(held, sizes);
        // Both entries exist before references to them are handed out, as growing the list later
        // could invalidate those. Entry 0 is for customers and entry 1 for orders.
        summary.imports.resize(2);
        importCustomers(ctx, summary.imports[0]);
        erp::ItemLookup itemQuery(erp.reads());
        // Orders run after the customers and also receive the customers' entry, not just their
        // own.
        importOrders(ctx, itemQuery, summary.imports[1], summary.imports[0]);
    });
}

RunSummary Connector::runProducts() {
    return runGuarded(u"Sync products"_s, [this](RunSummary& summary) {
        wholeNumber(settings.productsUnit, u"\"Product measur.unit\" (products_munit in velka.ini)"_s);
        wholeNumber(settings.addonsUnit, u"\"Addon measur.unit\" (addons_munit in velka.ini)"_s);
        wholeNumber(settings.ingredientsSubcategory, u"\"Ingredients subcat.\" (ingredients_subcat in velka.ini)"_s);
        // The item group may be left blank; a filled one has to be a whole number like the
        // settings above.
        if (!isBlank(defaultItemGroup)) wholeNumber(defaultItemGroup, u"[main] \"omades_sel\" of the ERP settings"_s);
        reconnect();

        const DryRunTransaction dryRun(env_.erp, writeMode_);
        HeldRows held(env_.dataFolder, heldRowsWrites());
        ErpColumnSizes sizes(env_.erp.reads());
        ImportContext ctx = importContext(held, sizes);
        // Takes the whole list of results, where the document imports are given single entries.
        importProducts(ctx, summary.imports);
    });
}

}  // namespace velka::sync
