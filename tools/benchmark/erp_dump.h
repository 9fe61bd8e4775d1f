// A text dump of what the imports wrote to an ERP database, for comparing two builds of the
// connector run on the same POS data: every column of the tables the imports write, but the
// `modified` stamps (they tell when, not what), one line per row, the lines of each table
// sorted, so that the dumps of two runs differ only where the rows do.
#pragma once

#include <QString>
#include <QStringList>

namespace velka::db {
class Connection;
}

namespace velka::bench {

// The tables the imports write: customers, items, groups and categories, documents, lines,
// and the document types (their number counters).
QStringList erpDumpTables();

// The dump of `tables` (names as the database stores them) on an open connection. Each line is
// "table<TAB>column=value<TAB>..."; NULL reads NULL, a text is quoted with \, ", tab and line
// breaks escaped, a binary BLOB is hex. Raises db::DatabaseError.
QString dumpErp(db::Connection& connection, const QStringList& tables);

}  // namespace velka::bench
