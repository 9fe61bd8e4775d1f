/*
 * Supplies the fixed lists and statement texts for checking the ERP schema, and reads the live
 * schema through the connection. The free functions touch no database: the CREATE statements are
 * returned as text, not run here. The yes-or-no reads count matching rows and test for more than
 * zero, and no result is kept between calls.
 */
#include "erp/schema_reads.h"

namespace velka::erp {

using namespace Qt::Literals::StringLiterals;

const std::vector<QString>& insertedTables() {
    static const std::vector<QString> tables{u"pelates"_s, u"doy"_s,      u"apouhkh"_s,
                                             u"omades"_s,  u"pvlhseis"_s, u"grammes"_s};
    return tables;
}

QString generatorOf(const QString& table) { return u"gen_%1_id"_s.arg(table); }

QString createGeneratorsStatement(const QStringList& quotedNames) {
    // Names go in as given, so they must arrive quoted: "a" and "b" give CREATE GENERATOR "a";
    // CREATE GENERATOR "b";
    return u"CREATE GENERATOR "_s + quotedNames.join(u"; CREATE GENERATOR "_s) + u";"_s;
}

const std::vector<SearchedColumn>& searchedColumns() {
    static const std::vector<SearchedColumn> columns{
        {u"pelates"_s, u"Kvdikos"_s, u"customers by code"_s},
        {u"apouhkh"_s, u"Kvdikos"_s, u"items by code"_s},
        {u"pvlhseis"_s, u"Sxetika"_s, u"documents by reference"_s},
        {u"grammes"_s, u"Aapar"_s, u"lines by document"_s},
    };
    return columns;
}

QString createIndexStatement(const SearchedColumn& searched) {
    // Only the index name takes the column in lower case; the column itself keeps its case, as
    // quoted names are case-sensitive: "ix_grammes_aapar" on "grammes" ("Aapar").
    return u"CREATE INDEX \"ix_%1_%2\" ON \"%3\" (\"%4\");"_s.arg(searched.table, searched.column.toLower(),
                                                                  searched.table, searched.column);
}

std::vector<db::ColumnInfo> SchemaReads::tableColumns(const QString& table) { return connection_.tableColumns(table); }

// Segment positions count from 0, and a NULL inactive flag counts as active.
bool SchemaReads::hasIndexOn(const QString& table, const QString& column) {
    return connection_
               .queryValue(
                   u"select count(*) from rdb$indices i join rdb$index_segments s "
                   "on s.rdb$index_name = i.rdb$index_name where i.rdb$relation_name = ? "
                   "and s.rdb$field_name = ? and s.rdb$field_position = 0 "
                   "and coalesce(i.rdb$index_inactive, 0) = 0"_s,
                   {table, column})
               .toInt() > 0;
}

// Takes the bare name, as generatorOf returns it, without quotes.
bool SchemaReads::hasGenerator(const QString& name) {
    return connection_.queryValue(u"select count(*) from rdb$generators where rdb$generator_name = ?"_s, {name})
               .toInt() > 0;
}

bool SchemaReads::rowExists(const QString& table, int recordNumber) {
    // An identifier cannot be a parameter, so `table` becomes part of the statement text and must
    // be a known table name.
    return connection_.queryValue(u"select count(*) from \"%1\" where \"Aa\" = ?"_s.arg(table), {recordNumber})
               .toInt() > 0;
}

QString SchemaReads::databaseCharacterSet() {
    return connection_.queryValue(u"select trim(rdb$character_set_name) from rdb$database"_s).toString().trimmed();
}

QString SchemaReads::connectionCharacterSet() const { return connection_.params().charset; }

}  // namespace velka::erp
