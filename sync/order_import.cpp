// The order half of "Sync docs": every POS order placed since the last run becomes (or
// rewrites) the ERP document of the configured type whose reference is "^" + order ID, with a
// line per ordered product, a line per included ingredient, and the document's totals.
#include "sync/import_context.h"
#include "sync/order_plan.h"
#include "sync/unchanged_order.h"
#include "sync/write_transactions.h"

#include "pos/pos_statements.h"
#include "util/text.h"

#include <QSet>

namespace velka::sync {

using namespace Qt::Literals::StringLiterals;

namespace {

struct OrderRun {
    ImportContext& ctx;
    db::ReadQuery& itemQuery;
    ImportSummary& summary;
    int documentType;  // orders_doc, checked before the run

    void appendLine(const QVariant& document, const ErpItem& item, double vatPercent, const QString& description,
                    double quantity, double priceWithVat, int& position) {
        erp::ErpTable lines = ctx.erp.documentLines();
        lines.beginNew();
        lines.set(u"Aapar"_s, document);
        lines.set(u"Eidos"_s, item.recordNumber);
        lines.set(u"Monada"_s, item.unit);
        lines.set(u"fpa_"_s, vatPercent);
        lines.set(u"KvdikosEidoys"_s, item.code);
        lines.set(u"PerigrafhEidoys"_s, description);
        lines.set(u"Posothta"_s, quantity);
        const double rate = lines.number(u"fpa_"_s);
        lines.set(u"Timh"_s, priceWithoutVat(priceWithVat, rate));
        lines.set(u"Ekptvsh"_s, 0.0);
        lines.set(u"order"_s, position);
        position += 10;
        lines.post();
    }

    // The lines as planned before anything was written (a line per ordered product, a line per
    // included ingredient), with the notes of the lines that had no item.
    void addLines(const QVariant& document, const OrderPlan& plan) {
        for (const QString& note : plan.notes) summary.note(note);
        int position = 10;
        for (const PlannedLine& line : plan.lines)
            appendLine(document, line.item, line.vatPercent, line.description, line.quantity, line.priceWithVat,
                       position);
    }

    // One order, all of it or nothing, in one ERP transaction that starts by locking the row of
    // the document type. Every writer of that type (other connectors, a second process on the
    // same POS, an ERP user changing the counter) then looks up the order's document, takes its
    // number and advances the counter one after another: no number is given twice and no order gets two
    // documents. Raises what the order raised, with the ERP as it was before the order.
    // A document that already holds exactly what the import would write is left alone (no
    // write, no number), decided under the same lock.
    void importOrderAtomically(const OrderPlan& plan) {
        const ImportSummary before = summary;
        runOrderTransaction(
            ctx.erp.erpDatabase, u"Order %1 (ERP document \"^%1\")"_s.arg(plan.id),
            [&] {
                summary = before;
                ctx.erp.erpDatabase.queryValue(u"select \"Aa\" from \"eidhpar\" where \"Aa\" = ? with lock"_s,
                                               {documentType});
                if (documentHoldsOrder(ctx, documentType, plan))
                    ++summary.unchanged;
                else
                    importOrder(plan);
            },
            [&] {
                summary = before;
                abandonEdits();
            },
            ctx.writeMode);
    }

    // After a rollback: the datasets drop the rows they were editing; each order reads its
    // rows afresh.
    void abandonEdits() {
        ctx.erp.documentLines().dropPendingEdit();
        ctx.erp.documents().dropPendingEdit();
        ctx.erp.customers().dropPendingEdit();
    }

    void importOrder(const OrderPlan& plan) {
        db::ReadQuery& order = ctx.pos.orders;
        erp::ErpDatasets& erp = ctx.erp;
        erp::ErpTable documentRow = erp.documents();
        const QString id = order.fieldByName(u"ID"_s).asString();
        const QString reference = u"^"_s + id;

        erp.selectDocumentType(documentType);
        // The totals read only this document's lines: the line dataset starts empty per order.
        erp.clearLoadedLines();

        const bool isNew = !erp.findDocument(documentType, reference);
        if (isNew)
            documentRow.beginNew();
        else
            documentRow.beginEdit();
        documentRow.set(u"Sxetika"_s, reference);

        erp::ErpTable customer = erp.customers();
        const bool customerFound =
            customer.findByCode(ctx.settings.customersPrefix + order.fieldByName(u"CUSTOMER"_s).asString());
        if (!customerFound && !isNew) {
            // The document stays exactly as an earlier run left it (customer, lines, totals).
            documentRow.cancel();
            summary.skip(u"order whose customer is no longer found: its document was left as it was"_s);
            return;
        }
        if (customerFound) {
            documentRow.set(u"Kvdikospelath"_s, customer.value(u"Aa"_s));
            documentRow.set(u"Hmeromhnia"_s, order.fieldByName(u"ORDERDATE"_s).value());
            documentRow.setText(u"Parastatiko"_s, ctx.settings.ordersDocumentType);
            documentRow.set(u"Sxolio"_s, normalizedText(order.fieldByName(u"COMMENTS"_s).asString()));

            const bool keepsNumber = erp.documentTypeKeepsNumbers() && !IsBlank(documentRow.text(u"Ariumospar"_s));
            if (!keepsNumber) {
                const erp::DocumentNumber number = erp.nextDocumentNumber();
                documentRow.set(u"Ariumospar"_s, number.number);
                documentRow.set(u"Seira"_s, number.series);
            }
            documentRow.post();

            const QVariant document = documentRow.value(u"Aa"_s);
            erp.advanceDocumentCounter();
            erp.deleteDocumentLines(document);
            addLines(document, plan);
        } else {
            summary.note(u"order whose customer has no ERP customer: document written without customer and lines"_s);
        }

        erp.computeDocumentTotals(erp::ErpDatasets::TotalsUpdate::always);
        if (!documentRow.isEditing()) documentRow.beginEdit();
        documentRow.set(u"Parastatiko"_s, erp.selectedDocumentType());
        documentRow.post();
        if (isNew)
            ++summary.created;
        else
            ++summary.updated;
        if (ctx.describeChange)
            ctx.describeChange(
                u"order %1 (ERP document \"%2\"): %3"_s.arg(id, reference, isNew ? u"created"_s : u"rewritten"_s));
    }
};

// Plans the current order, then holds it, leaves it alone when its document already holds it,
// or imports it.
void importCheckedOrder(OrderRun& run, db::ReadQuery& itemQuery) {
    ImportContext& ctx = run.ctx;
    ctx.currentRow = u"ORDERS ID "_s + ctx.pos.orders.fieldByName(u"ID"_s).asString();
    const OrderPlan plan = planOrder(ctx, itemQuery);
    if (!plan.problems.empty()) {
        holdRow(ctx.held, run.summary, u"ORDERS"_s, plan.id, plan.problems, ctx.now());
        return;
    }
    run.importOrderAtomically(plan);
    ctx.held.release(u"ORDERS"_s, plan.id);
}

// Orders held by earlier runs that this run's stamp did not bring back are read by ID; orders
// without a date, which no stamp brings, are held so that someone hears of them.
void retryHeldOrders(OrderRun& run, db::ReadQuery& itemQuery, QSet<QString>& seen) {
    ImportContext& ctx = run.ctx;
    db::ReadQuery& orders = ctx.pos.orders;
    orders.execute(pos::statements::ordersWithoutDate);
    for (; !orders.eof(); orders.next()) {
        const QString id = orders.fieldByName(u"ID"_s).asString();
        if (IsBlank(id) || seen.contains(id)) continue;
        ++run.summary.read;
        seen.insert(id);
        importCheckedOrder(run, itemQuery);
    }
    for (const QString& id : ctx.held.ids(u"ORDERS"_s)) {
        if (seen.contains(id)) continue;
        orders.execute(pos::statements::orderById, {id});
        if (orders.eof()) {
            ctx.held.release(u"ORDERS"_s, id);
            run.summary.note(u"held order no longer in the POS: no longer retried"_s);
            continue;
        }
        ++run.summary.read;
        importCheckedOrder(run, itemQuery);
    }
}

}  // namespace

void importOrders(ImportContext& ctx, db::ReadQuery& itemQuery, ImportSummary& summary) {
    summary.name = u"orders"_s;
    // The stamp is the POS server's clock as the rows are read; the run reads back over the
    // safety window before the last one, so an order committed late is still taken.
    const QString since = readBackFrom(ctx.posDatabase, ctx.state.lastOrders(), ctx.windowMinutes, ctx.state,
                                       u"lastupdate_doc"_s, Dates::withTime);
    const QString stamp = orderStamp(posServerClock(ctx.posDatabase));
    OrderRun run{ctx, itemQuery, summary, ctx.settings.ordersDocumentType.trimmed().toInt()};

    db::ReadQuery& orders = ctx.pos.orders;
    orders.execute(pos::statements::ordersSince, {since});
    ctx.ui.showWaitPanel(u"Please wait"_s, orders.recordCount(), 0);
    int position = 0;
    QSet<QString> seen;
    for (; !orders.eof(); orders.next()) {
        stopIfCancelRequested(ctx.ui);
        if (!IsBlank(orders.fieldByName(u"ID"_s).asString())) {
            ++summary.read;
            seen.insert(orders.fieldByName(u"ID"_s).asString());
            importCheckedOrder(run, itemQuery);
        }
        advanceProgress(ctx.ui, position);
    }
    retryHeldOrders(run, itemQuery, seen);
    ctx.held.commitReleases();
    ctx.state.setLastOrders(stamp);
    ctx.ui.hideWaitPanel();
}

}  // namespace velka::sync
