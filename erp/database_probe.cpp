/*
 * Opens a database with the given account and asks its system tables whether it belongs to the
 * side asked for. Results go into the caller's probe one at a time, so a failure midway keeps the
 * earlier ones.
 */
#include "erp/database_probe.h"

namespace velka::erp {

using namespace Qt::Literals::StringLiterals;

namespace {

bool hasTable(db::Connection& connection, const QString& table) {
    // The name is compared as stored, so case counts: a table created with a quoted name keeps
    // "pelates", an unquoted one is stored in capitals.
    return connection.queryValue(u"select count(*) from rdb$relations where rdb$relation_name = ?"_s, {QVariant(table)})
               .toInt() > 0;
}

db::ConnectionParams paramsOf(const ProbeTarget& target) {
    db::ConnectionParams params;
    params.server = target.server.trimmed();
    params.port = target.port;
    params.database = target.path.trimmed();
    params.user = target.user;
    params.password = target.password;
    params.clientLibrary = target.library.trimmed();
    params.charset = u"UTF8"_s;
    params.useUnicode = true;
    return params;
}

}  // namespace

void probeDatabase(const ProbeTarget& target, DatabaseSide side, DatabaseProbe& probe) {
    const QString erpTable = u"pelates"_s, posTable = u"CUSTOMERS"_s;
    probe.table = side == DatabaseSide::erp ? erpTable : posTable;
    db::Connection connection(paramsOf(target));
    connection.open();
    // Firebird pads system names with blanks, hence the trim.
    probe.charset = connection.queryValue(u"select rdb$character_set_name from rdb$database"_s).toString().trimmed();
    probe.hasTable = hasTable(connection, probe.table);
    // A database that holds both tables counts as the side asked for, and isOtherSide keeps the
    // value the caller passed in.
    if (!probe.hasTable) probe.isOtherSide = hasTable(connection, side == DatabaseSide::erp ? posTable : erpTable);
}

}  // namespace velka::erp
