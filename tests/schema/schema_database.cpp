/*
 * Creates a POS or ERP database in a temporary folder, hands out connections to it and drops it at
 * the end, and reads Firebird's system tables for the schema checks. The constructor settles the
 * path and parameters first, and creating, connecting and dropping all use those same parameters.
 * Database errors while creating or dropping become test failures instead of exceptions. The
 * catalogue functions are independent of the class and work on any open connection.
 */
#include "tests/schema/schema_database.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileDevice>
#include <QMap>

#include "schema/schema.h"

namespace velka::test {

// QTemporaryDir replaces the six X with random characters, so tests running side by side get
// separate folders.
SchemaDatabase::SchemaDatabase(SchemaKind kind, Engine engine) : dir_(QStringLiteral("/tmp/velka-schema-XXXXXX")) {
    // The server runs as its own user: it must be able to create and delete the file.
    QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                           QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                           QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    path_ = dir_.path() + QStringLiteral("/schema.fdb");
    params_ = engine == Engine::server ? serverParams(path_) : embeddedParams(path_);
    // A caught error does not stop construction, so the test goes on with an object that may have
    // no database behind it, and connect can then fail.
    try {
        // Embedded test databases need no safety against a crash of the machine; the server
        // keeps the default, so both write modes are exercised.
        const schema::Writes writes =
            engine == Engine::server ? schema::Writes::synchronous : schema::Writes::asynchronous;
        if (kind == SchemaKind::pos)
            schema::createPosDatabase(params_, writes);
        else
            schema::createErpDatabase(params_, writes);
    } catch (const db::DatabaseError& e) {
        ADD_FAILURE() << "cannot create the database: " << e.message().toStdString() << "\n" << e.sql().toStdString();
    }
}

SchemaDatabase::~SchemaDatabase() {
    try {
        // The file is missing when creation failed, and then there is nothing to drop. This body
        // runs before the members are destroyed, so the database goes first and its folder after.
        // Catching matters here, because an exception leaving a destructor ends the program.
        if (QFile::exists(path_)) db::Connection::dropDatabase(params_);
    } catch (const db::DatabaseError& e) {
        ADD_FAILURE() << "cannot drop " << path_.toStdString() << ": " << e.message().toStdString();
    }
}

std::unique_ptr<db::Connection> SchemaDatabase::connect() const {
    auto connection = std::make_unique<db::Connection>(params_);
    connection->open();
    return connection;
}

std::vector<CatalogColumn> catalogColumns(db::Connection& connection, const QString& table) {
    std::vector<CatalogColumn> columns;
    // A column's type and length are stored with its domain in rdb$fields, while its name,
    // position and null flag are in rdb$relation_fields, hence the join. Catalogue names are
    // padded with blanks, so they are trimmed. A NULL flag means the column allows NULL and
    // becomes 0.
    auto cursor = connection.openCursor(
        QStringLiteral("select trim(rf.rdb$field_name), f.rdb$field_type, coalesce(f.rdb$field_sub_type, 0), "
                       "coalesce(f.rdb$character_length, 0), coalesce(rf.rdb$null_flag, 0) "
                       "from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                       "where rf.rdb$relation_name = ? order by rf.rdb$field_position"),
        {table});
    while (cursor->fetch()) {
        columns.push_back({cursor->value(0).toString(), cursor->value(1).toInt(), cursor->value(2).toInt(),
                           cursor->value(3).toInt(), cursor->value(4).toInt() != 0});
    }
    return columns;
}

namespace {

QStringList names(db::Connection& connection, const QString& sql, const db::Params& params = {}) {
    QStringList list;
    auto cursor = connection.openCursor(sql, params);
    while (cursor->fetch()) list << cursor->value(0).toString();
    return list;
}

}  // namespace

// Views are also listed in rdb$relations; only they have a view_blr, so testing it for NULL leaves
// the tables.
QStringList userTables(db::Connection& connection) {
    return names(connection, QStringLiteral("select trim(rdb$relation_name) from rdb$relations "
                                            "where coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is null "
                                            "order by 1"));
}

QStringList userGenerators(db::Connection& connection) {
    return names(connection, QStringLiteral("select trim(rdb$generator_name) from rdb$generators "
                                            "where coalesce(rdb$system_flag, 0) = 0 order by 1"));
}

QStringList indexedColumns(db::Connection& connection, const QString& table) {
    // Collects the columns under their index name. The sort by segment position keeps the columns
    // of a compound index in index order, and the map returns the indexes sorted by name. The
    // names themselves are dropped from the result.
    QMap<QString, QStringList> segments;
    auto cursor =
        connection.openCursor(QStringLiteral("select trim(i.rdb$index_name), trim(s.rdb$field_name) from rdb$indices i "
                                             "join rdb$index_segments s on s.rdb$index_name = i.rdb$index_name "
                                             "where i.rdb$relation_name = ? order by 1, s.rdb$field_position"),
                              {table});
    while (cursor->fetch()) segments[cursor->value(0).toString()] << cursor->value(1).toString();
    QStringList indexes;
    for (const QStringList& columns : segments) indexes << columns.join(u',');
    return indexes;
}

}  // namespace velka::test
