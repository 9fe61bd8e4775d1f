#include "sync/order_plan.h"

#include "pos/pos_statements.h"
#include "util/text.h"

#include <vector>

namespace velka::sync {

using namespace Qt::Literals::StringLiterals;

namespace {

class Planner {
public:
    Planner(ImportContext& ctx, erp::ItemLookup& itemQuery, OrderPlan& plan)
        : ctx_(ctx), itemQuery_(itemQuery), plan_(plan) {}

    void header(db::ReadQuery& order) {
        const QVariant customer = order.fieldByName(u"CUSTOMER"_s).value();
        plan_.orderDate = order.fieldByName(u"ORDERDATE"_s).value();
        checkPresent(plan_.problems, u"CUSTOMER"_s, customer);
        checkPresent(plan_.problems, u"ORDERDATE"_s, plan_.orderDate);
        plan_.customerId = order.fieldByName(u"CUSTOMER"_s).asString();
        plan_.customerCode = ctx_.settings.customersPrefix + plan_.customerId;
        plan_.comment = normalizedText(order.fieldByName(u"COMMENTS"_s).asString());
        checkFits(plan_.problems, ctx_.sizes, u"pvlhseis"_s, u"Sxolio"_s, u"COMMENTS (\"Sxolio\")"_s, plan_.comment);
        checkFits(plan_.problems, ctx_.sizes, u"pvlhseis"_s, u"Sxetika"_s, u"ID (\"Sxetika\")"_s, plan_.reference);
    }

    // Every detail becomes a line and every included row of it an ingredient line: a row whose
    // item the ERP lacks, or whose item is held, holds the whole order until the item is there,
    // so a document is never written short of a line. The details come with their included rows,
    // a row per included row, ordered by detail.
    void details(const QVariant& orderId) {
        db::ReadQuery& rows = ctx_.pos.orderslines;
        rows.execute(pos::statements::detailsWithIncludedOfOrder, {orderId});
        while (!rows.eof()) {
            const QString detailId = rows.fieldByName(u"ID"_s).asString();
            const QString detail = u"ORDERDETAILS ID %1: "_s.arg(detailId);
            checkPresent(plan_.problems, detail + u"KIND"_s, rows.fieldByName(u"KIND"_s).value());
            const QString kind = rows.fieldByName(u"KIND"_s).asString();
            const std::optional<ErpItem> item =
                itemFor(detail + u"KIND"_s, u"KINDS"_s, kind, ctx_.settings.productsPrefix + kind, u"product"_s);
            if (item)
                add(detail, *item, rows.fieldByName(u"VAT"_s).asFloat() / 100, item->description,
                    rows.fieldByName(u"QTY"_s).asFloat(), rows.fieldByName(u"PRICE"_s).asFloat());
            // Every included row of the detail becomes an ingredient line (not only the first).
            for (; !rows.eof() && rows.fieldByName(u"ID"_s).asString() == detailId; rows.next())
                if (!rows.fieldByName(u"INCLUDED_ID"_s).isNull()) included(rows);
        }
    }

private:
    // The included row of the current row of `rows`.
    void included(db::ReadQuery& rows) {
        const QString row = u"INCLUDED ID %1: "_s.arg(rows.fieldByName(u"INCLUDED_ID"_s).asString());
        checkPresent(plan_.problems, row + u"INGREDIENT"_s, rows.fieldByName(u"INCLUDED_INGREDIENT"_s).value());
        const QString ingredient = rows.fieldByName(u"INCLUDED_INGREDIENT"_s).asString();
        const std::optional<ErpItem> item = itemFor(row + u"INGREDIENT"_s, u"INGREDIENTS"_s, ingredient,
                                                    ctx_.settings.ingredientsPrefix + ingredient, u"ingredient"_s);
        if (!item) return;
        const QString details = rows.fieldByName(u"INCLUDED_DETAILS"_s).asString();
        const QString prefix = valueIfSet(normalizedText(details) + u' ', details);
        add(row, *item, item->vatRate, prefix + item->description, rows.fieldByName(u"INCLUDED_QTY"_s).asFloat(),
            rows.fieldByName(u"INCLUDED_PRICE"_s).asFloat());
    }

    // The ERP item of a POS product or ingredient, or a problem that holds the order: the item
    // is missing (Sync products has not brought it yet) or Sync products holds its POS row.
    std::optional<ErpItem> itemFor(const QString& field, const QString& posTable, const QString& posId,
                                   const QString& code, const QString& what) {
        if (ctx_.held.isHeld(posTable, posId)) {
            plan_.problems.push_back(
                {field,
                 u"the %1 %2 (ERP item '%3') is held by Sync products: correct it in the POS (see the held "
                 "rows); the order waits for it and goes in whole once it is imported"_s.arg(what, posId, code)});
            return std::nullopt;
        }
        std::optional<ErpItem> item = itemQuery_.find(code);
        if (!item)
            plan_.problems.push_back(
                {field,
                 u"the ERP has no item '%1' for the %2 %3: run Sync products; the order waits for it and "
                 "goes in whole once the item is there"_s.arg(code, what, posId)});
        return item;
    }

    void add(const QString& row, const ErpItem& item, double vatPercent, const QString& description, double quantity,
             double priceWithVat) {
        PlannedLine line{item, vatPercent, description, quantity, priceWithVat, position_};
        position_ += 10;
        RowProblems& problems = plan_.problems;
        checkAmount(problems, row + u"QTY"_s, quantity);
        checkAmount(problems, row + u"PRICE"_s, priceWithVat);
        checkAmount(problems, row + u"VAT"_s, vatPercent);
        checkAmount(problems, row + u"QTY, PRICE"_s, quantity * priceWithVat, u"QTY × PRICE"_s);
        checkAmount(problems, row + u"PRICE, VAT"_s, line.netPrice(), u"the price without VAT"_s);
        checkFits(problems, ctx_.sizes, u"grammes"_s, u"PerigrafhEidoys"_s,
                  row + u"description (\"PerigrafhEidoys\")"_s, description);
        checkFits(problems, ctx_.sizes, u"grammes"_s, u"KvdikosEidoys"_s, row + u"item code (\"KvdikosEidoys\")"_s,
                  item.code);
        total_ += quantity * priceWithVat;
        if (problems.empty()) checkAmount(problems, u"ORDERDETAILS"_s, total_, u"the order's total"_s);
        plan_.lines.push_back(std::move(line));
    }

    ImportContext& ctx_;
    erp::ItemLookup& itemQuery_;
    OrderPlan& plan_;
    int position_ = 10;
    double total_ = 0;
};

}  // namespace

OrderPlan planOrder(ImportContext& ctx, erp::ItemLookup& itemQuery) {
    db::ReadQuery& order = ctx.pos.orders;
    OrderPlan plan;
    plan.id = order.fieldByName(u"ID"_s).asString();
    plan.reference = u"^"_s + plan.id;
    Planner planner(ctx, itemQuery, plan);
    planner.header(order);
    planner.details(order.fieldByName(u"ID"_s).value());
    return plan;
}

}  // namespace velka::sync
