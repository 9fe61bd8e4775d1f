/*
 * Holds the table of ERP flavours and creates a database for any of them, through the program's
 * own schema code or by running the minimal script. The script runs on a UTF8 connection whatever
 * the flavour, while erpParams() gives later connections the flavour's own character set.
 */
#include "tests/support/erp_flavour.h"

#include "schema/schema.h"
#include "tests/support/test_database.h"

namespace velka::test {

// Must be null-terminated UTF-8, because minimalErpScript() decodes it without a length.
extern const char minimalErpSql[];

namespace {

// fullErp() and minimalErp() pick rows 0 and 1 by position, so a new flavour belongs at the end.
const ErpFlavour kFlavours[] = {
    {"FullUtf8", ErpSchema::full, "UTF8"},
    {"MinimalWin1253", ErpSchema::minimal, "WIN1253"},
    {"MinimalIso8859_7", ErpSchema::minimal, "ISO8859_7"},
};

}  // namespace

const ErpFlavour& fullErp() { return kFlavours[0]; }
const ErpFlavour& minimalErp() { return kFlavours[1]; }

::testing::internal::ParamGenerator<ErpFlavour> everyErp() { return ::testing::ValuesIn(kFlavours); }

std::string erpFlavourName(const ::testing::TestParamInfo<ErpFlavour>& info) { return info.param.name; }

void PrintTo(const ErpFlavour& flavour, std::ostream* out) { *out << flavour.name; }

QString minimalErpScript() { return QString::fromUtf8(minimalErpSql); }

void createErpDatabase(const ErpFlavour& flavour, const db::ConnectionParams& params) {
    if (flavour.schema == ErpSchema::full) {
        schema::createErpDatabase(params, schema::Writes::asynchronous);
        return;
    }
    db::Connection::createDatabase(params, 8192, db::Connection::Writes::async, QString::fromLatin1(flavour.charset));
    try {
        // The reference rows are Greek: they travel as UTF8 and the server stores them in the
        // database's own set.
        db::ConnectionParams utf8 = params;
        utf8.charset = QStringLiteral("UTF8");
        utf8.useUnicode = true;
        db::Connection connection(utf8);
        connection.open();
        schema::runSqlScript(connection, minimalErpScript());
        connection.close();
    } catch (...) {
        // The local connection is already destroyed when this handler runs, so it cannot hold the
        // database open. An error from the drop is swallowed so that the rethrow below reports the
        // original one.
        try {
            db::Connection::dropDatabase(params);
        } catch (const db::DatabaseError&) {
        }
        throw;
    }
}

db::ConnectionParams erpParams(const ErpFlavour& flavour, const QString& path) {
    db::ConnectionParams params = embeddedParams(path);
    params.charset = QString::fromLatin1(flavour.charset);
    params.useUnicode = params.charset == QLatin1String("UTF8");
    return params;
}

}  // namespace velka::test
