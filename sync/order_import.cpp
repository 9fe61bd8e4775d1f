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
        db::Dataset& grammes = ctx.erp.grammes;
        grammes.append();
        grammes.fieldByName(u"Aapar"_s).setValue(document);
        grammes.fieldByName(u"Eidos"_s).setValue(item.aa);
        grammes.fieldByName(u"Monada"_s).setValue(item.monada);
        grammes.fieldByName(u"fpa_"_s).setValue(vatPercent);
        grammes.fieldByName(u"KvdikosEidoys"_s).setValue(item.kvdikos);
        grammes.fieldByName(u"PerigrafhEidoys"_s).setValue(description);
        grammes.fieldByName(u"Posothta"_s).setValue(quantity);
        const double rate = grammes.fieldByName(u"fpa_"_s).asFloat();
        grammes.fieldByName(u"Timh"_s).setValue(priceWithoutVat(priceWithVat, rate));
        grammes.fieldByName(u"Ekptvsh"_s).setValue(0.0);
        grammes.fieldByName(u"order"_s).setValue(position);
        position += 10;
        grammes.post();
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
        for (db::Dataset* dataset : {&ctx.erp.grammes, &ctx.erp.pvlhseis, &ctx.erp.pelates}) {
            if (dataset->state() == db::DatasetState::edit || dataset->state() == db::DatasetState::insert)
                dataset->cancel();
        }
    }

    void importOrder(const OrderPlan& plan) {
        db::ReadQuery& order = ctx.pos.orders;
        erp::ErpDatasets& erp = ctx.erp;
        db::Dataset& pvlhseis = erp.pvlhseis;
        db::Dataset& eidhpar = erp.eidhpar;
        const QString id = order.fieldByName(u"ID"_s).asString();
        const QString reference = u"^"_s + id;

        eidhpar.locate(u"Aa"_s, documentType);
        // The totals read only this document's lines: the line dataset starts empty per order.
        erp.grammes.execute(u"select first 0 * \nfrom \"grammes\""_s);

        pvlhseis.execute(u"select * from \"pvlhseis\" where \"Parastatiko\"=? and \"Sxetika\" =?"_s,
                         {documentType, reference});
        const bool isNew = pvlhseis.isEmpty();
        if (isNew)
            pvlhseis.append();
        else
            pvlhseis.edit();
        pvlhseis.fieldByName(u"Sxetika"_s).setValue(reference);

        db::Dataset& pelates = erp.pelates;
        pelates.execute(u"select * from \"pelates\" where \"Kvdikos\" = ?"_s,
                        {ctx.settings.customers_prefix + order.fieldByName(u"CUSTOMER"_s).asString()});
        if (pelates.isEmpty() && !isNew) {
            // The document stays exactly as an earlier run left it (customer, lines, totals).
            pvlhseis.cancel();
            summary.skip(u"order whose customer is no longer found: its document was left as it was"_s);
            return;
        }
        if (!pelates.isEmpty()) {
            pvlhseis.fieldByName(u"Kvdikospelath"_s).setValue(pelates.fieldByName(u"Aa"_s).value());
            pvlhseis.fieldByName(u"Hmeromhnia"_s).setValue(order.fieldByName(u"ORDERDATE"_s).value());
            pvlhseis.fieldByName(u"Parastatiko"_s).setAsString(ctx.settings.orders_doc);
            pvlhseis.fieldByName(u"Sxolio"_s).setValue(normalizedText(order.fieldByName(u"COMMENTS"_s).asString()));

            const bool keepsNumber = eidhpar.fieldByName(u"Eisagvgh"_s).asInteger() != 0 &&
                                     !IsBlank(pvlhseis.fieldByName(u"Ariumospar"_s).asString());
            if (!keepsNumber) {
                eidhpar.refresh();
                pvlhseis.fieldByName(u"Ariumospar"_s).setValue(eidhpar.fieldByName(u"Ariumos"_s).value());
                pvlhseis.fieldByName(u"Seira"_s).setValue(eidhpar.fieldByName(u"Seira"_s).value());
            }
            pvlhseis.post();

            const QVariant document = pvlhseis.fieldByName(u"Aa"_s).value();
            erp.erpDatabase.execute(u"update \"eidhpar\" set \"Ariumos\"=\"Ariumos\"+1 where \"Aa\"=?"_s,
                                    {eidhpar.fieldByName(u"Aa"_s).value()});
            erp.erpDatabase.execute(u"delete from \"grammes\" where \"Aapar\"=?"_s, {document});
            addLines(document, plan);
        } else {
            summary.note(u"order whose customer has no ERP customer: document written without customer and lines"_s);
        }

        erp.computeDocumentTotals(erp::ErpDatasets::TotalsUpdate::always);
        if (pvlhseis.state() != db::DatasetState::edit && pvlhseis.state() != db::DatasetState::insert) pvlhseis.edit();
        pvlhseis.fieldByName(u"Parastatiko"_s).setValue(eidhpar.fieldByName(u"Aa"_s).value());
        pvlhseis.post();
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
    OrderRun run{ctx, itemQuery, summary, ctx.settings.orders_doc.trimmed().toInt()};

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
