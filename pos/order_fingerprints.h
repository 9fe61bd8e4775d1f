// The orders' fingerprints as the order import reads them from the POS (statements in
// pos/pos_statements.h): what an order holds as one text, to tell whether it changed since it
// was imported.
#pragma once

#include "db/connection.h"

#include <QDateTime>
#include <QString>
#include <utility>
#include <vector>

namespace velka::pos {

// (ID, fingerprint) of the orders dated `from` or later, oldest first.
std::vector<std::pair<QString, QString>> orderFingerprintsSince(db::Connection& pos, const QDateTime& from);

}  // namespace velka::pos
