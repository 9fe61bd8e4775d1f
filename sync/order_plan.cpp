#include "sync/order_plan.h"

#include "pos/pos_statements.h"
#include "util/text.h"

namespace velka::sync {

using namespace Qt::Literals::StringLiterals;

namespace {

class Planner {
public:
    Planner(ImportContext& ctx, db::ReadQuery& itemQuery, OrderPlan& plan)
        : ctx_(ctx), itemQuery_(itemQuery), plan_(plan) {}

    void header(db::ReadQuery& order) {
        const QVariant customer = order.fieldByName(u"CUSTOMER"_s).value();
        plan_.orderDate = order.fieldByName(u"ORDERDATE"_s).value();
        checkPresent(plan_.problems, u"CUSTOMER"_s, customer);
        checkPresent(plan_.problems, u"ORDERDATE"_s, plan_.orderDate);
        plan_.customerCode = ctx_.settings.customersPrefix + order.fieldByName(u"CUSTOMER"_s).asString();
        plan_.comment = normalizedText(order.fieldByName(u"COMMENTS"_s).asString());
        checkFits(plan_.problems, ctx_.sizes, u"pvlhseis"_s, u"Sxolio"_s, u"COMMENTS (\"Sxolio\")"_s, plan_.comment);
        checkFits(plan_.problems, ctx_.sizes, u"pvlhseis"_s, u"Sxetika"_s, u"ID (\"Sxetika\")"_s, plan_.reference);
    }

    void details(const QVariant& orderId) {
        db::ReadQuery& details = ctx_.pos.orderslines;
        details.execute(pos::statements::detailsOfOrder, {orderId});
        for (; !details.eof(); details.next()) {
            const QString detail = u"ORDERDETAILS ID %1: "_s.arg(details.fieldByName(u"ID"_s).asString());
            checkPresent(plan_.problems, detail + u"KIND"_s, details.fieldByName(u"KIND"_s).value());
            const QString code = ctx_.settings.productsPrefix + details.fieldByName(u"KIND"_s).asString();
            const std::optional<ErpItem> item = findItem(itemQuery_, code);
            if (!item) {
                plan_.notes.push_back(u"order detail whose product has no ERP item (run Sync products)"_s);
            } else {
                add(detail, *item, details.fieldByName(u"VAT"_s).asFloat() / 100, item->description,
                    details.fieldByName(u"QTY"_s).asFloat(), details.fieldByName(u"PRICE"_s).asFloat());
            }
            included(details.fieldByName(u"ID"_s).value(), item.has_value());
        }
    }

private:
    // Every included row of the detail becomes an ingredient line (not only the first); a
    // detail without an item keeps none, as it gets no line of its own.
    void included(const QVariant& detailId, bool detailHasItem) {
        if (!detailHasItem) return;
        db::ReadQuery& included = ctx_.pos.comquery;
        included.execute(pos::statements::includedOfDetail, {detailId});
        for (; !included.eof(); included.next()) {
            const QString row = u"INCLUDED ID %1: "_s.arg(included.fieldByName(u"ID"_s).asString());
            checkPresent(plan_.problems, row + u"INGREDIENT"_s, included.fieldByName(u"INGREDIENT"_s).value());
            const QString code = ctx_.settings.ingredientsPrefix + included.fieldByName(u"INGREDIENT"_s).asString();
            const QString details = included.fieldByName(u"DETAILS"_s).asString();
            const std::optional<ErpItem> item = findItem(itemQuery_, code);
            if (!item) {
                plan_.notes.push_back(u"included ingredient without an ERP item (run Sync products)"_s);
                continue;
            }
            const QString prefix = ValueIfSet(normalizedText(details) + u' ', details);
            add(row, *item, item->vatRate, prefix + item->description, included.fieldByName(u"QTY"_s).asFloat(),
                included.fieldByName(u"PRICE"_s).asFloat());
        }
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
    db::ReadQuery& itemQuery_;
    OrderPlan& plan_;
    int position_ = 10;
    double total_ = 0;
};

}  // namespace

OrderPlan planOrder(ImportContext& ctx, db::ReadQuery& itemQuery) {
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
