// A database made by one of the schema's create calls, in a scratch folder, dropped with the
// object; and small catalogue queries for the checks.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "db/connection.h"
#include "tests/support/test_database.h"

namespace velka::test {

enum class SchemaKind { pos, erp };

class SchemaDatabase {
public:
    // On failure the test gets a failure and params() still names the intended file.
    explicit SchemaDatabase(SchemaKind kind, Engine engine = Engine::embedded);
    ~SchemaDatabase();  // drops the database; connections to it must be closed first
    SchemaDatabase(const SchemaDatabase&) = delete;
    SchemaDatabase& operator=(const SchemaDatabase&) = delete;

    const db::ConnectionParams& params() const { return params_; }
    // A new open UTF8 connection.
    std::unique_ptr<db::Connection> connect() const;

private:
    QTemporaryDir dir_;
    QString path_;
    db::ConnectionParams params_;
};

// One column as the catalogue stores it.
struct CatalogColumn {
    QString name;
    int fieldType = 0;  // RDB$FIELD_TYPE
    int subType = 0;    // RDB$FIELD_SUB_TYPE (BLOBs)
    int length = 0;     // RDB$CHARACTER_LENGTH (texts)
    bool notNull = false;
};

// The columns of a table in their order; empty when the table does not exist.
std::vector<CatalogColumn> catalogColumns(db::Connection& connection, const QString& table);
// The user tables (no system tables), sorted.
QStringList userTables(db::Connection& connection);
// The generators defined by the user, sorted.
QStringList userGenerators(db::Connection& connection);
// The columns of the indexes of a table, one entry per index: "col" or "col1,col2".
QStringList indexedColumns(db::Connection& connection, const QString& table);

}  // namespace velka::test
