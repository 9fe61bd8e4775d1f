#include "schema/schema.h"

#include "schema/embedded_scripts.h"

namespace velka::schema {

namespace {

// A key of one VARCHAR(1000) column of a UTF8 database needs 16 KB pages.
constexpr int erpPageSize = 16384;

void runScript(const db::ConnectionParams& params, const QString& script) {
    // The scripts hold Greek reference texts: they travel as UTF8 whatever character set the
    // caller will use later (the ERP's default, ISO8859_1, cannot carry Greek).
    db::ConnectionParams utf8 = params;
    utf8.charset = QStringLiteral("UTF8");
    utf8.useUnicode = true;
    db::Connection connection(utf8);
    connection.open();
    runSqlScript(connection, script);
    connection.close();
}

void createDatabase(const db::ConnectionParams& params, int pageSize, Writes writes, const QString& script) {
    db::Connection::createDatabase(
        params, pageSize,
        writes == Writes::synchronous ? db::Connection::Writes::forced : db::Connection::Writes::async);
    try {
        runScript(params, script);
    } catch (...) {
        // A half-made database would only make the next attempt fail with "file exists".
        try {
            db::Connection::dropDatabase(params);
        } catch (const db::DatabaseError&) {
        }
        throw;
    }
}

}  // namespace

QString posScript() { return QString::fromUtf8(embedded::posSql); }
QString erpScript() { return QString::fromUtf8(embedded::erpSql); }

void createPosDatabase(const db::ConnectionParams& params, Writes writes) {
    createDatabase(params, 8192, writes, posScript());
}

void createErpDatabase(const db::ConnectionParams& params, Writes writes) {
    createDatabase(params, erpPageSize, writes, erpScript());
}

}  // namespace velka::schema
