// The order half of "Sync docs": every POS order placed since the last run becomes (or
// rewrites) the ERP document of the configured type whose reference is "^" + order ID, with a
// line per ordered product, a line per included ingredient, and the document's totals.
//
// A document is written whole or not at all: with its customer (imported from the POS on
// demand) and every line. Orders commit in groups (OrderGroup), each behind a savepoint of its
// own; an order is counted and recorded once its group committed. An order that cannot go in
// whole is held and retried by every later run. Besides the stamp and its safety window, every
// run reconciles the orders of the last catch_up_days days with the ERP, so an order committed
// long after its date, or changed after the window, still goes in. Whether an order changed is
// decided from the POS side (its fingerprint as it was imported), so an ERP user's edit of a
// document whose order did not change is kept.
#include "sync/import_context.h"
#include "sync/imported_orders.h"
#include "sync/order_plan.h"
#include "sync/unchanged_order.h"
#include "sync/write_transactions.h"

#include "pos/order_fingerprints.h"
#include "pos/order_rows.h"
#include "pos/pos_statements.h"
#include "util/text.h"

#include <QHash>
#include <QSet>

namespace velka::sync {

using namespace Qt::Literals::StringLiterals;

namespace {

// From this many orders in a run on, the items are read in one statement.
constexpr int kOrdersForOneCatalogueRead = 100;

// What one order's transaction did.
enum class OrderOutcome { created, rewritten, unchanged, customerGone };

// An order written in the open group, counted and recorded once the group commits.
struct WrittenOrder {
    QString id;
    QString reference;
    ImportedOrder record;
    OrderOutcome outcome = OrderOutcome::unchanged;
    bool editsReplaced = false;
    // The record number of the document written; its fingerprint is read with the group's.
    std::optional<qint64> document = std::nullopt;
};

struct OrderRun {
    ImportContext& ctx;
    erp::ItemLookup& itemQuery;
    ImportSummary& summary;
    ImportSummary& customers;  // the customers brought in on demand
    int documentType;          // orders_doc, checked before the run
    ImportedOrders& imported;
    // Read in bulk before the orders, over the catch-up range: the POS fingerprint of each order
    // and which orders have an ERP document.
    QHash<QString, QString> fingerprints;
    QSet<QString> documented;
    // The orders written in the open group, counted once it commits.
    std::vector<WrittenOrder> uncommitted = {};
    // The POS customers this run found in the ERP: an order of theirs looks them up only in its
    // transaction.
    QSet<QString> customersInErp = {};
    // The transactions the orders are written in (set up by importOrders). Declared last, so it
    // is destroyed first: a group left open by an error rolls back and its hooks still find
    // `uncommitted`.
    std::optional<OrderGroup> group = std::nullopt;

    void appendLine(const QVariant& document, const PlannedLine& line) {
        erp::ErpTable lines = ctx.erp.documentLines();
        lines.beginNew();
        lines.set(u"Aapar"_s, document);
        lines.set(u"Eidos"_s, line.item.recordNumber);
        lines.set(u"Monada"_s, line.item.unit);
        lines.set(u"fpa_"_s, line.vatPercent);
        lines.set(u"KvdikosEidoys"_s, line.item.code);
        lines.set(u"PerigrafhEidoys"_s, line.description);
        lines.set(u"Posothta"_s, line.quantity);
        const double rate = lines.number(u"fpa_"_s);
        lines.set(u"Timh"_s, priceWithoutVat(line.priceWithVat, rate));
        lines.set(u"Ekptvsh"_s, 0.0);
        lines.set(u"order"_s, line.position);
        lines.post();
    }

    bool hasDocument(const QString& id) {
        return documented.contains(id) || ctx.erp.documentExists(documentType, u"^"_s + id);
    }

    // One order, all of it or nothing, behind a savepoint in the open group, whose transaction
    // starts by locking the row of the document type. Every writer of that type (other
    // connectors, a second process on the same POS, an ERP user changing the counter) then looks
    // up the order's document, takes its number and advances the counter one after another: no
    // number is given twice and no order gets two documents. Raises what the order raised, with
    // the ERP as it was before the order. A document is left alone when its POS order did not
    // change since it was imported, or (with no record of the import) when it already holds what
    // the import would write.
    OrderOutcome writeInGroup(const OrderPlan& plan, const std::optional<ImportedOrder>& record,
                              const QString& fingerprint) {
        const ImportSummary before = summary;
        const int counterSteps = ctx.erp.documentCounterSteps();
        OrderOutcome outcome = OrderOutcome::unchanged;
        group->order(
            u"Order %1 (ERP document \"^%1\")"_s.arg(plan.id),
            [&] {
                summary = before;
                WrittenOrder written{plan.id, plan.reference, {fingerprint, {}}, OrderOutcome::unchanged, false};
                outcome = writeOrder(plan, record, fingerprint, written);
                written.outcome = outcome;
                if (outcome != OrderOutcome::customerGone) uncommitted.push_back(std::move(written));
            },
            [&] {
                summary = before;
                ctx.erp.rewindDocumentCounter(counterSteps);
                abandonEdits();
            },
            OrderGroup::OrderSavepoint::onRequest);
        return outcome;
    }

    // Before the group commits: the fingerprints of the documents it wrote, read together.
    void fingerprintWritten() {
        std::vector<qint64> documents;
        for (const WrittenOrder& order : uncommitted)
            if (order.document) documents.push_back(*order.document);
        if (documents.empty()) return;
        const QHash<qint64, QString> fingerprints = documentFingerprints(ctx.erp.reads(), documents);
        for (WrittenOrder& order : uncommitted)
            if (order.document) order.record.erpFingerprint = fingerprints.value(*order.document);
    }

    // The group committed: its orders are counted, released from the held rows and recorded.
    void countCommitted() {
        const std::vector<WrittenOrder> committed = std::exchange(uncommitted, {});
        std::vector<std::pair<QString, ImportedOrder>> records;
        for (const WrittenOrder& order : committed) {
            records.emplace_back(order.id, order.record);
            ctx.held.release(u"ORDERS"_s, order.id);
            switch (order.outcome) {
            case OrderOutcome::created: ++summary.created; break;
            case OrderOutcome::rewritten: ++summary.updated; break;
            default: ++summary.unchanged; continue;
            }
            if (order.editsReplaced) summary.editsReplaced << order.reference;
            if (ctx.describeChange)
                ctx.describeChange(u"order %1 (ERP document \"%2\"): %3"_s.arg(
                    order.id, order.reference, order.outcome == OrderOutcome::created ? u"created"_s : u"rewritten"_s));
        }
        imported.remember(documentType, records, ctx.now());
    }

    // A stop request ends the run after the order under way: the orders written so far commit.
    void stopIfAsked() {
        if (!ctx.ui.cancelRequested()) return;
        group->finish();
        throw RunCancelled();
    }

    // After a rollback: the datasets drop the rows they were editing; each order reads its
    // rows afresh.
    void abandonEdits() {
        ctx.erp.dropHeldDocument();
        ctx.erp.documentLines().dropPendingEdit();
        ctx.erp.documents().dropPendingEdit();
        ctx.erp.customers().dropPendingEdit();
    }

    OrderOutcome writeOrder(const OrderPlan& plan, const std::optional<ImportedOrder>& record,
                            const QString& fingerprint, WrittenOrder& written) {
        erp::ErpDatasets& erp = ctx.erp;
        erp::ErpTable documentRow = erp.documents();
        erp.selectDocumentType(documentType);
        const erp::DocumentStart start =
            erp.startDocument(documentType, plan.reference, plan.customerCode, int(plan.lines.size()));
        const bool isNew = !start.exists;
        if (!isNew) {
            const QVariant document = documentRow.value(u"Aa"_s);
            const bool posUnchanged =
                record ? record->posFingerprint == fingerprint : documentHoldsOrder(ctx, documentType, plan);
            if (posUnchanged) {
                written.record.erpFingerprint = documentFingerprint(erp.reads(), document);
                return OrderOutcome::unchanged;
            }
            written.editsReplaced = record && documentFingerprint(erp.reads(), document) != record->erpFingerprint;
        }
        // The totals read only this document's lines: the line dataset starts empty per order.
        erp.clearLoadedLines();
        if (!isNew) erp.reserveLineNumbers(int(plan.lines.size()));
        erp.holdDocument();
        if (isNew)
            documentRow.beginNew();
        else
            documentRow.beginEdit();
        documentRow.set(u"Sxetika"_s, plan.reference);

        const std::optional<QVariant>& customer = start.customer;
        if (!customer) {
            // Brought in before the transaction, then removed by someone: nothing is written.
            documentRow.cancel();
            erp.dropHeldDocument();
            return OrderOutcome::customerGone;
        }
        documentRow.set(u"Kvdikospelath"_s, *customer);
        documentRow.set(u"Hmeromhnia"_s, plan.orderDate);
        documentRow.setText(u"Parastatiko"_s, ctx.settings.ordersDocumentType);
        documentRow.set(u"Sxolio"_s, plan.comment);

        const bool keepsNumber = erp.documentTypeKeepsNumbers() && !isBlank(documentRow.text(u"Ariumospar"_s));
        if (!keepsNumber) {
            const erp::DocumentNumber number = erp.nextDocumentNumber();
            documentRow.set(u"Ariumospar"_s, number.number);
            documentRow.set(u"Seira"_s, number.series);
        }
        documentRow.post();

        const QVariant document = documentRow.value(u"Aa"_s);
        erp.advanceDocumentCounter();
        if (!isNew) {
            group->protectOrder();
            erp.deleteDocumentLines(document);
        }
        for (const PlannedLine& line : plan.lines) appendLine(document, line);

        erp.computeDocumentTotals(erp::ErpDatasets::TotalsUpdate::always);
        if (!documentRow.isEditing()) documentRow.beginEdit();
        documentRow.set(u"Parastatiko"_s, erp.selectedDocumentType());
        documentRow.post();
        // The document's one write, or its last: a new document with its lines in one statement
        // needs no savepoint (see OrderGroup::OrderSavepoint).
        erp.writeHeldDocument([this] { group->protectOrder(); });
        written.document = document.toLongLong();
        return isNew ? OrderOutcome::created : OrderOutcome::rewritten;
    }

    // The customers of `plans` the ERP lacks are brought in from the POS, all in one go: the
    // state of each customer the plans name.
    QHash<QString, CustomerState> bringCustomers(const std::vector<std::optional<OrderPlan>>& plans) {
        QStringList ids;
        for (const std::optional<OrderPlan>& plan : plans)
            if (plan && !isBlank(plan->customerId) && !customersInErp.contains(plan->customerId))
                ids << plan->customerId;
        if (ids.isEmpty()) return {};
        // Customers brought in commit on their own: the orders written so far commit first.
        QHash<QString, CustomerState> states = customersForOrders(ctx, ids, customers, [this] { group->finish(); });
        for (auto state = states.cbegin(); state != states.cend(); ++state)
            if (state.value() == CustomerState::inErp) customersInErp.insert(state.key());
        return states;
    }

    // The problems of the order's customer (its state from bringCustomers); none when it is in
    // the ERP.
    RowProblems customerProblems(const OrderPlan& plan, const QHash<QString, CustomerState>& states) {
        if (isBlank(plan.customerId)) return {};  // the plan holds the order for its empty CUSTOMER
        if (customersInErp.contains(plan.customerId)) return {};
        switch (states.value(plan.customerId, CustomerState::notInPos)) {
        case CustomerState::inErp: return {};
        case CustomerState::held:
            return {{u"CUSTOMER"_s,
                     u"the customer %1 is held (see the held rows of CUSTOMERS): correct it in the POS; the order "
                     "waits for it and goes in whole once the customer is imported"_s.arg(plan.customerId)}};
        case CustomerState::notInPos:
            return {{u"CUSTOMER"_s,
                     u"the POS has no customer %1: correct the order's customer in the POS; the order waits"_s.arg(
                         plan.customerId)}};
        }
        return {};
    }

    // Whether the order's POS content did not change since it was imported, and its document
    // is there: then it is left alone, unread.
    bool unchangedSinceImport(const pos::OrderHead& order) {
        const QString id = order.id.asString();
        const std::optional<ImportedOrder> record = imported.find(documentType, id);
        return record && !order.fingerprint.isEmpty() && record->posFingerprint == order.fingerprint && hasDocument(id);
    }

    // Takes orders read together, in their order. The details of those that may need writing
    // come in one read, after the orders' rows (so each fingerprint kept is at most as new as the
    // details written; should an order change meanwhile, the next run rewrites it again). They are
    // all planned (their customers brought in where the ERP lacks them) before the first is
    // written, so the ERP answers for their documents come in one statement as well. `taken`
    // follows each order.
    void takeOrders(
        const std::vector<pos::OrderHead>& orders, QSet<QString>& seen, const std::function<void()>& taken = [] {}) {
        std::vector<bool> unchanged;
        std::vector<QVariant> toRead;
        for (const pos::OrderHead& order : orders) {
            unchanged.push_back(unchangedSinceImport(order));
            if (!unchanged.back()) toRead.push_back(order.id.value);
        }
        const QHash<QString, pos::OrderDetailLines> details = pos::readOrderDetails(ctx.pos.orderslines, toRead);
        std::vector<std::optional<OrderPlan>> plans(orders.size());
        for (size_t i = 0; i < orders.size(); ++i) {
            if (unchanged[i]) continue;
            const QString id = orders[i].id.asString();
            ctx.currentRow = u"ORDERS ID "_s + id;
            plans[i].emplace(planOrder(ctx, itemQuery, orders[i], details.value(id)));
        }
        const QHash<QString, CustomerState> customerStates = bringCustomers(plans);
        std::vector<erp::ExpectedDocument> documents;
        for (std::optional<OrderPlan>& plan : plans) {
            if (!plan) continue;
            for (RowProblem& problem : customerProblems(*plan, customerStates))
                plan->problems.push_back(std::move(problem));
            if (plan->problems.empty())
                documents.push_back({plan->reference, plan->customerCode, int(plan->lines.size())});
        }
        // A dry run locks the type for every order (each is undone on its own), so answers asked
        // ahead would be forgotten unused and their record numbers skipped: it asks one by one.
        if (ctx.writeMode == WriteMode::preview) documents.clear();
        ctx.erp.expectDocuments(documentType, std::move(documents));
        for (size_t i = 0; i < orders.size(); ++i) {
            stopIfAsked();
            ++summary.read;
            seen.insert(orders[i].id.asString());
            takeOrder(orders[i], plans[i]);
            taken();
        }
    }

    // Takes one order: leaves it alone when it has no plan (it is unchanged since its import, see
    // unchangedSinceImport), holds it when it cannot go in whole, or writes it.
    void takeOrder(const pos::OrderHead& order, const std::optional<OrderPlan>& plan) {
        const QString id = order.id.asString();
        ctx.currentRow = u"ORDERS ID "_s + id;
        if (!plan) {
            ++summary.unchanged;
            ctx.held.release(u"ORDERS"_s, id);
            return;
        }
        if (!plan->problems.empty()) {
            holdRow(ctx.held, summary, u"ORDERS"_s, plan->id, plan->problems, ctx.now());
            return;
        }
        const std::optional<ImportedOrder> record = imported.find(documentType, id);
        if (writeInGroup(*plan, record, order.fingerprint) == OrderOutcome::customerGone)
            holdRow(ctx.held, summary, u"ORDERS"_s, plan->id,
                    {{u"CUSTOMER"_s,
                      u"the ERP customer '%1' was removed while the order was imported: the order "
                      "waits and is tried again by the next run"_s.arg(plan->customerCode)}},
                    ctx.now());
    }
};

// Reads the order `id` by its ID and takes it; false when the POS no longer has it.
bool takeOrderById(OrderRun& run, const QString& id, QSet<QString>& seen) {
    db::ReadQuery& orders = run.ctx.pos.orders;
    orders.execute(pos::statements::orderById, {id});
    if (orders.eof()) return false;
    run.takeOrders({pos::currentOrderHead(orders)}, seen);
    return true;
}

// Orders held by earlier runs that this run did not bring back are read by ID; orders without
// a date, which no stamp brings, are held so that someone hears of them.
void retryHeldOrders(OrderRun& run, QSet<QString>& seen) {
    ImportContext& ctx = run.ctx;
    db::ReadQuery& orders = ctx.pos.orders;
    orders.execute(pos::statements::ordersWithoutDate);
    std::vector<pos::OrderHead> undated;
    for (; !orders.eof(); orders.next()) {
        pos::OrderHead order = pos::currentOrderHead(orders);
        const QString id = order.id.asString();
        if (isBlank(id) || seen.contains(id)) continue;
        undated.push_back(std::move(order));
        if (undated.size() == size_t(pos::kOrdersPerDetailsRead)) run.takeOrders(std::exchange(undated, {}), seen);
    }
    run.takeOrders(undated, seen);
    for (const QString& id : ctx.held.ids(u"ORDERS"_s)) {
        if (seen.contains(id)) continue;
        seen.insert(id);
        run.stopIfAsked();
        if (!takeOrderById(run, id, seen)) {
            ctx.held.release(u"ORDERS"_s, id);
            run.summary.note(u"held order no longer in the POS: no longer retried"_s);
        }
    }
}

// The orders of the catch-up range that the stamp did not bring: one with no ERP document, one
// whose POS content changed since it was imported, and one imported before its fingerprint was
// kept are read and taken; the rest are confirmed by their fingerprint alone. Documents of the
// range (or undated: the empty documents of earlier versions) whose order is dated outside it
// and was never recorded are taken by ID too, so they are repaired.
void catchUp(OrderRun& run, std::vector<QString> candidates, QSet<QString>& seen) {
    ImportContext& ctx = run.ctx;
    for (const QString& id : std::as_const(run.documented)) {
        bool isOrderId = false;
        id.toLongLong(&isOrderId);  // a reference "^..." that names no POS order is not the import's
        if (isOrderId && !run.fingerprints.contains(id)) candidates.push_back(id);
    }
    int position = 0;
    ctx.ui.showWaitPanel(u"Please wait"_s, int(candidates.size()), 0);
    for (const QString& id : candidates) {
        advanceProgress(ctx.ui, position);
        if (seen.contains(id)) continue;
        run.stopIfAsked();
        const std::optional<ImportedOrder> record = run.imported.find(run.documentType, id);
        const auto fingerprint = run.fingerprints.constFind(id);
        if (record && fingerprint == run.fingerprints.constEnd()) continue;  // imported; dated outside the range
        if (record && record->posFingerprint == *fingerprint && run.documented.contains(id)) {
            ++run.summary.confirmed;
            continue;
        }
        seen.insert(id);
        takeOrderById(run, id, seen);
    }
}

// The beginning of the catch-up range: `days` days before the POS server's clock, at midnight.
QDateTime catchUpStart(const QDateTime& posClock, int days) {
    return QDateTime(posClock.date().addDays(-days), QTime(0, 0));
}

}  // namespace

void importOrders(ImportContext& ctx, erp::ItemLookup& itemQuery, ImportSummary& summary, ImportSummary& customers) {
    summary.name = u"orders"_s;
    // The stamp is the POS server's clock as the rows are read; the run reads back over the
    // safety window before the last one, so an order committed late is still taken.
    const QString since = readBackFrom(ctx.posDatabase, ctx.state.lastOrders(), ctx.windowMinutes, ctx.state,
                                       u"lastupdate_doc"_s, Dates::withTime);
    const QDateTime posClock = posServerClock(ctx.posDatabase);
    const QString stamp = orderStamp(posClock);
    const int documentType = ctx.settings.ordersDocumentType.trimmed().toInt();
    ImportedOrders imported(ctx.dataFolder, ctx.writeMode == WriteMode::preview ? ImportedOrders::Writes::readOnly
                                                                                : ImportedOrders::Writes::write);
    OrderRun run{ctx, itemQuery, summary, customers, documentType, imported, {}, {}};
    OrderGroup::Hooks hooks;
    hooks.begun = [&] { ctx.erp.lockDocumentType(documentType); };
    hooks.committing = [&] {
        run.fingerprintWritten();
        ctx.erp.storeDocumentCounter();
    };
    hooks.committed = [&] { run.countCommitted(); };
    hooks.abandoned = [&] { run.uncommitted.clear(); };
    run.group.emplace(ctx.erp.transactions(), std::move(hooks), ctx.writeMode);

    // The catch-up range is read in two set-based statements, before any order: the orders'
    // fingerprints from the POS, which orders have a document from the ERP.
    std::vector<QString> rangeOrders;
    if (ctx.catchUpDays > 0) {
        const QDateTime from = catchUpStart(posClock, ctx.catchUpDays);
        for (const auto& [id, fingerprint] : ctx.posDatabase.orderFingerprintsSince(from)) {
            run.fingerprints.insert(id, fingerprint);
            rangeOrders.push_back(id);
        }
        // A day's margin: the ERP and the POS may date a document a little apart.
        run.documented = ctx.erp.documentedOrdersSince(documentType, from.addDays(-1));
    }

    db::ReadQuery& orders = ctx.pos.orders;
    orders.execute(pos::statements::ordersSince, {since});
    ctx.ui.showWaitPanel(u"Please wait"_s, orders.recordCount(), 0);
    // Many orders name most of the catalogue: one read of it is cheaper than a query per item.
    if (orders.recordCount() >= kOrdersForOneCatalogueRead)
        itemQuery.readAll({ctx.settings.productsPrefix, ctx.settings.ingredientsPrefix});
    int position = 0;
    QSet<QString> seen;
    // The orders go in runs of kOrdersPerDetailsRead, the details of a run read together.
    std::vector<pos::OrderHead> batch;
    const auto takeBatch = [&] {
        run.takeOrders(std::exchange(batch, {}), seen, [&] { advanceProgress(ctx.ui, position); });
    };
    for (; !orders.eof(); orders.next()) {
        run.stopIfAsked();
        pos::OrderHead order = pos::currentOrderHead(orders);
        if (isBlank(order.id.asString())) {
            advanceProgress(ctx.ui, position);
            continue;
        }
        batch.push_back(std::move(order));
        if (batch.size() == size_t(pos::kOrdersPerDetailsRead)) takeBatch();
    }
    takeBatch();
    catchUp(run, std::move(rangeOrders), seen);
    retryHeldOrders(run, seen);
    run.group->finish();
    ctx.held.commitReleases();
    ctx.state.setLastOrders(stamp);
    ctx.ui.hideWaitPanel();
}

}  // namespace velka::sync
