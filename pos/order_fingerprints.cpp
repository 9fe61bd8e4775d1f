#include "pos/order_fingerprints.h"

#include "pos/pos_statements.h"

namespace velka::pos {

QString orderFingerprint(db::Connection& pos, const QString& id) {
    std::unique_ptr<db::Cursor> row = pos.openCursor(statements::orderFingerprintById, {id});
    return row->fetch() ? row->value(2).toString() : QString();
}

std::vector<std::pair<QString, QString>> orderFingerprintsSince(db::Connection& pos, const QDateTime& from) {
    std::vector<std::pair<QString, QString>> orders;
    std::unique_ptr<db::Cursor> rows = pos.openCursor(statements::orderFingerprintsSince, {from});
    while (rows->fetch()) orders.emplace_back(rows->value(0).toString(), rows->value(2).toString());
    return orders;
}

}  // namespace velka::pos
