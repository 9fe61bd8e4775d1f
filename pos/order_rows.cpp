/*
 * Copies rows of the order queries into values that keep their column's type, so they can be
 * converted after the query has moved on. One function takes the current order row; the other runs
 * a single statement for a batch of orders and groups its rows by order ID.
 */
#include "pos/order_rows.h"

#include "db/value_convert.h"
#include "pos/pos_statements.h"

namespace velka::pos {

using namespace Qt::Literals::StringLiterals;

namespace {

// Both parts are copied, because the field follows the query's current row.
PosValue valueOf(db::ReadQuery& query, const QString& column) {
    const db::Field& field = query.fieldByName(column);
    return {field.value(), field.dataType()};
}

}  // namespace

QString PosValue::asString() const { return db::valueToString(value, type); }
double PosValue::asFloat() const { return db::valueToFloat(value, type); }

OrderHead currentOrderHead(db::ReadQuery& orders) {
    return {valueOf(orders, u"ID"_s), valueOf(orders, u"CUSTOMER"_s), valueOf(orders, u"ORDERDATE"_s),
            valueOf(orders, u"COMMENTS"_s), orders.fieldByName(u"FINGERPRINT"_s).asString()};
}

QHash<QString, OrderDetailLines> readOrderDetails(db::ReadQuery& rows, const std::vector<QVariant>& orderIds) {
    QHash<QString, OrderDetailLines> details;
    // Returns before any statement is run, leaving `rows` as it was.
    if (orderIds.empty()) return details;
    // One order reads by its own statement; more read by one statement of a fixed number of
    // parameters, the unused ones NULL, so every read reuses the prepared statement.
    if (orderIds.size() == 1) {
        rows.execute(statements::detailsWithIncludedOfOrder, {orderIds.front()});
    } else {
        // Built once, since the text depends only on the constant. Three IDs are sent as 3 values
        // and 47 NULLs.
        static const QString manyOrders = statements::detailsWithIncludedOfOrders(kOrdersPerDetailsRead);
        rows.execute(manyOrders,
                     db::paddedParams(QVariantList(orderIds.begin(), orderIds.end()), kOrdersPerDetailsRead));
    }
    for (; !rows.eof(); rows.next()) {
        // The first row of an order creates its entry. A detail with two included rows arrives as
        // two lines that repeat the detail's own columns.
        OrderDetailLines& lines = details[rows.fieldByName(u"ORDERID"_s).asString()];
        lines.push_back({valueOf(rows, u"ID"_s), valueOf(rows, u"KIND"_s), valueOf(rows, u"QTY"_s),
                         valueOf(rows, u"PRICE"_s), valueOf(rows, u"VAT"_s), valueOf(rows, u"INCLUDED_ID"_s),
                         valueOf(rows, u"INCLUDED_INGREDIENT"_s), valueOf(rows, u"INCLUDED_DETAILS"_s),
                         valueOf(rows, u"INCLUDED_QTY"_s), valueOf(rows, u"INCLUDED_PRICE"_s)});
    }
    return details;
}

}  // namespace velka::pos
