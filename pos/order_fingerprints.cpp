/*
 * Collects the ID and fingerprint of each order from a date on, in the sequence the statement
 * returns them.
 */
#include "pos/order_fingerprints.h"

#include "pos/pos_statements.h"

namespace velka::pos {

std::vector<std::pair<QString, QString>> orderFingerprintsSince(db::Connection& pos, const QDateTime& from) {
    std::vector<std::pair<QString, QString>> orders;
    // The fingerprint is column 2 of this statement; column 1 is not used here.
    std::unique_ptr<db::Cursor> rows = pos.openCursor(statements::orderFingerprintsSince, {from});
    while (rows->fetch()) orders.emplace_back(rows->value(0).toString(), rows->value(2).toString());
    return orders;
}

}  // namespace velka::pos
