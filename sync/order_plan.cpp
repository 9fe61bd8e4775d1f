#include "sync/order_plan.h"

#include "util/text.h"

#include <vector>

namespace velka::sync {

using namespace Qt::Literals::StringLiterals;

namespace {

class Planner {
public:
    Planner(ImportContext& ctx, erp::ItemLookup& itemQuery, OrderPlan& plan)
        : ctx_(ctx), itemQuery_(itemQuery), plan_(plan) {}

    void header(const pos::OrderHead& order) {
        plan_.orderDate = order.orderDate.value;
        checkPresent(plan_.problems, u"CUSTOMER"_s, order.customer.value);
        checkPresent(plan_.problems, u"ORDERDATE"_s, plan_.orderDate);
        plan_.customerId = order.customer.asString();
        plan_.customerCode = ctx_.settings.customersPrefix + plan_.customerId;
        plan_.comment = normalizedText(order.comments.asString());
        checkFits(plan_.problems, ctx_.sizes, u"pvlhseis"_s, u"Sxolio"_s, u"COMMENTS (\"Sxolio\")"_s, plan_.comment);
        checkFits(plan_.problems, ctx_.sizes, u"pvlhseis"_s, u"Sxetika"_s, u"ID (\"Sxetika\")"_s, plan_.reference);
    }

    // Every detail becomes a line and every included row of it an ingredient line: a row whose
    // item the ERP lacks, or whose item is held, holds the whole order until the item is there,
    // so a document is never written short of a line. The details come with their included rows,
    // a row per included row, ordered by detail.
    void details(const pos::OrderDetailLines& rows) {
        for (auto row = rows.begin(); row != rows.end();) {
            const QString detailId = row->id.asString();
            const QString detail = u"ORDERDETAILS ID %1: "_s.arg(detailId);
            checkPresent(plan_.problems, detail + u"KIND"_s, row->kind.value);
            const QString kind = row->kind.asString();
            const std::optional<ErpItem> item =
                itemFor(detail + u"KIND"_s, u"KINDS"_s, kind, ctx_.settings.productsPrefix + kind, u"product"_s);
            if (item)
                add(detail, *item, row->vat.asFloat() / 100, item->description, row->quantity.asFloat(),
                    row->price.asFloat());
            // Every included row of the detail becomes an ingredient line (not only the first).
            for (; row != rows.end() && row->id.asString() == detailId; ++row)
                if (!row->includedId.isNull()) included(*row);
        }
    }

private:
    // The included row of a row of the details.
    void included(const pos::OrderDetailLine& rows) {
        const QString row = u"INCLUDED ID %1: "_s.arg(rows.includedId.asString());
        checkPresent(plan_.problems, row + u"INGREDIENT"_s, rows.includedIngredient.value);
        const QString ingredient = rows.includedIngredient.asString();
        const std::optional<ErpItem> item = itemFor(row + u"INGREDIENT"_s, u"INGREDIENTS"_s, ingredient,
                                                    ctx_.settings.ingredientsPrefix + ingredient, u"ingredient"_s);
        if (!item) return;
        const QString details = rows.includedDetails.asString();
        const QString prefix = valueIfSet(normalizedText(details) + u' ', details);
        add(row, *item, item->vatRate, prefix + item->description, rows.includedQuantity.asFloat(),
            rows.includedPrice.asFloat());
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

OrderPlan planOrder(ImportContext& ctx, erp::ItemLookup& itemQuery, const pos::OrderHead& order,
                    const pos::OrderDetailLines& details) {
    OrderPlan plan;
    plan.id = order.id.asString();
    plan.reference = u"^"_s + plan.id;
    Planner planner(ctx, itemQuery, plan);
    planner.header(order);
    planner.details(details);
    return plan;
}

}  // namespace velka::sync
