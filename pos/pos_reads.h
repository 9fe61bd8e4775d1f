// The reads of the POS database that are no import: its server's clock, a stamp read back as
// the server reads it, whether its texts are Greek and an order's date, on a connection to it.
// The rooms above reach them through PosDatabase (pos_database.h), which owns the connection;
// the statements are in pos_statements.h. Each raises db::DatabaseError when the database
// cannot be read.
#pragma once

#include "db/connection.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

namespace velka::pos {

// The server's wall clock now, the clock the POS rows are dated by.
QDateTime serverClock(db::Connection& pos);
// `stamp` (text the server reads as month/day/year) moved by `minutes`, as the server reads it.
// A stamp it cannot read raises db::DatabaseError.
QDateTime stampPlusMinutes(db::Connection& pos, const QString& stamp, int minutes);
// True when the first customers, products or ingredients hold a Greek letter (U+0370 to U+03FF).
bool holdsGreekText(db::Connection& pos);
// The ORDERDATE of the order `orderId` (a null value when it has none); nothing when there is
// no such order.
std::optional<QVariant> orderDate(db::Connection& pos, qint64 orderId);

}  // namespace velka::pos
