/*
 * Asks the POS server through the caller's connection: single values come from queryValue, rows
 * from a cursor that lives no longer than the call.
 */
#include "pos/pos_reads.h"

#include "pos/pos_statements.h"

#include <algorithm>

namespace velka::pos {

QDateTime serverClock(db::Connection& pos) { return pos.queryValue(statements::serverTimestamp).toDateTime(); }

QDateTime stampPlusMinutes(db::Connection& pos, const QString& stamp, int minutes) {
    // The values follow the order of the statement's markers: the minutes first, then the stamp.
    return pos.queryValue(statements::stampPlusMinutes, {minutes, stamp}).toDateTime();
}

bool holdsGreekText(db::Connection& pos) {
    for (const QString& sql :
         {statements::sampleCustomerNames, statements::sampleKindNames, statements::sampleIngredientNames}) {
        std::unique_ptr<db::Cursor> rows = pos.openCursor(sql);
        while (rows->fetch()) {
            const QString text = rows->value(0).toString();
            // One letter decides the answer, so the remaining rows and tables are left unread.
            if (std::any_of(text.begin(), text.end(),
                            [](QChar c) { return c.unicode() >= 0x370 && c.unicode() <= 0x3FF; }))
                return true;
        }
    }
    // Empty tables end here too.
    return false;
}

std::optional<QVariant> orderDate(db::Connection& pos, qint64 orderId) {
    std::unique_ptr<db::Cursor> order = pos.openCursor(statements::orderDateById, {orderId});
    if (!order->fetch()) return std::nullopt;
    return order->value(0);
}

}  // namespace velka::pos
