// What the installation checks read of the ERP database's schema and rows: its columns,
// generators, indexes, character sets and the rows the settings name. SchemaReads is a handle
// on the ERP connection, cheap to copy; ErpDatasets::schema() hands it out (erp/ and tests make
// one from a connection). Each read raises db::DatabaseError when the database cannot be read.
#pragma once

#include "db/connection.h"
#include "db/value.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace velka::erp {

// The tables the imports insert into; each insert draws its key from generatorOf(table).
const std::vector<QString>& insertedTables();
QString generatorOf(const QString& table);  // "gen_<table>_id"
// "CREATE GENERATOR <name>; ..." for each of `quotedNames`, as a fix to show.
QString createGeneratorsStatement(const QStringList& quotedNames);

// The columns the imports search by, row by row: without an index each search reads the whole
// table, so a run slows down with the square of the database's size.
struct SearchedColumn {
    QString table;
    QString column;
    QString what;  // "customers by code"
};
const std::vector<SearchedColumn>& searchedColumns();
// The CREATE INDEX statement that gives `searched` its index, as a fix to show.
QString createIndexStatement(const SearchedColumn& searched);

// The tables of the rows the settings name.
namespace lookup_tables {
inline const QString documentTypes = QStringLiteral("eidhpar");
inline const QString units = QStringLiteral("monades");
inline const QString customerKinds = QStringLiteral("sxeseis");
inline const QString itemGroups = QStringLiteral("omades");
}  // namespace lookup_tables

class SchemaReads {
public:
    explicit SchemaReads(db::Connection& connection) : connection_(connection) {}

    // The columns of `table`; none when there is no such table.
    std::vector<db::ColumnInfo> tableColumns(const QString& table);
    // An active index whose first column is `column` of `table`.
    bool hasIndexOn(const QString& table, const QString& column);
    bool hasGenerator(const QString& name);
    // A row of `table` with "Aa" = `recordNumber`.
    bool rowExists(const QString& table, int recordNumber);
    // The database's default character set, trimmed; empty when it has none.
    QString databaseCharacterSet();
    // The character set the connection was made in.
    QString connectionCharacterSet() const;

private:
    db::Connection& connection_;
};

}  // namespace velka::erp
