// The reads of the POS database that are no import: its server's clock, a stamp read back as
// the server reads it, whether its texts are Greek and an order's date. The rooms above hold the
// POS connection as a pos::Database and pass it here; the statements are in pos_statements.h.
// Each raises db::DatabaseError when the database cannot be read.
#pragma once

#include "db/connection.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

namespace velka::pos {

// The POS connection as the rooms above name it.
using Database = db::Connection;

// The server's wall clock now, the clock the POS rows are dated by.
QDateTime serverClock(Database& pos);
// `stamp` (text the server reads as month/day/year) moved by `minutes`, as the server reads it.
// A stamp it cannot read raises db::DatabaseError.
QDateTime stampPlusMinutes(Database& pos, const QString& stamp, int minutes);
// True when the first customers, products or ingredients hold a Greek letter (U+0370 to U+03FF).
bool holdsGreekText(Database& pos);
// The ORDERDATE of the order `orderId` (a null value when it has none); nothing when there is
// no such order.
std::optional<QVariant> orderDate(Database& pos, qint64 orderId);

}  // namespace velka::pos
