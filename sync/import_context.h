// What the three imports share while a run lasts: the ERP datasets, the POS queries, the
// settings as the run started with them, the clock, the wait panel and the stamps.
#pragma once

#include "erp/erp_datasets.h"
#include "pos/pos_database.h"
#include "sync/connector_settings.h"
#include "sync/held_rows.h"
#include "sync/row_checks.h"
#include "sync/run_summary.h"
#include "sync/sync_state.h"
#include "sync/write_transactions.h"
#include "util/ui.h"

#include <QDateTime>
#include <functional>

namespace velka::sync {

struct ImportContext {
    erp::ErpDatasets& erp;
    pos::PosQueries& pos;
    const ConnectorSettings& settings;
    SyncState state;
    Ui& ui;
    std::function<QDateTime()> now;
    // The ERP defaults of the activation.
    int taxObligation;
    int vatObligation;
    QString defaultItemGroup;
    // Rows held by earlier runs (retried by this one) and the ERP column sizes the checks use.
    HeldRows& held;
    ErpColumnSizes& sizes;
    // The POS database: its server's clock dates the stamps.
    pos::PosDatabase& posDatabase;
    // How far back "Sync docs" reads before its stamps, in minutes.
    int windowMinutes;
    // The POS row being imported ("ORDERS ID 17"), named by an error that ends the run.
    QString& currentRow;
    // A dry run writes behind savepoints of one transaction that is rolled back, and tells
    // `describeChange` of each customer, order or item it would write (when set).
    WriteMode writeMode = WriteMode::commit;
    std::function<void(const QString&)> describeChange = nullptr;
    // How many days back "Sync docs" reconciles the POS orders with the ERP whatever their
    // stamps and dates of commit (0: no catch-up).
    int catchUpDays = 0;
    // The data folder (with trailing "/"): what the order import remembers of each order.
    QString dataFolder = {};
};

// Progress of one pass: lets events run at the first row and after every further 1000 rows,
// and advances the bar by one.
void advanceProgress(Ui& ui, int& position);

// A stop request ends the run before the next row: the rows `batch` wrote so far commit first,
// then RunCancelled.
void stopBeforeNextRow(const Ui& ui, RowBatch& batch);

// Trim as the POS texts need it: every character up to U+0020 goes from both ends.
QString trimControl(const QString& text);

// A POS text as the ERP stores it: trimmed (trimControl) and in Greek capitals without accents.
QString normalizedText(const QString& text);

// A price or cost without VAT from one that includes `vatPercent` per cent.
inline double priceWithoutVat(double priceWithVat, double vatPercent) {
    return priceWithVat * 100 / (vatPercent + 100);
}

// An ERP item as the imports read it by code (erp::ItemLookup, erp::ErpReads::itemByCode).
using ErpItem = erp::ErpItem;

void importCustomers(ImportContext& ctx, ImportSummary& summary);

// The ERP customers orders need, by POS customer ID. Those the ERP lacks (found in one read per
// 50) are imported from the POS by their ID as part of the run, whatever their register date
// (counted in `customers`), together in batches of their own; one that cannot go in is held
// with its reason, and its orders wait behind it. `beforeImport` runs once before the first
// customer is written (the orders' open transaction commits first).
enum class CustomerState { inErp, held, notInPos };
QHash<QString, CustomerState> customersForOrders(ImportContext& ctx, const QStringList& posCustomerIds,
                                                 ImportSummary& customers, const std::function<void()>& beforeImport);

// Requires: the settings checked (orders_doc names a type).
// `customers` counts the customers the orders brought in on demand.
void importOrders(ImportContext& ctx, erp::ItemLookup& itemQuery, ImportSummary& summary, ImportSummary& customers);
void importProducts(ImportContext& ctx, std::vector<ImportSummary>& summaries);

}  // namespace velka::sync
