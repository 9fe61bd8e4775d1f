// A forward-only read query, as the POS side needs it: replace the statement, run it with its
// parameters, know the row count before reading (when asked), visit the rows one by one.
// Rows are not kept: memory does not grow with the size of the result.
//
// Declared columns are checked when the query runs: each must be in the result with its
// declared type, or execute() raises DatabaseError naming the column. Undeclared columns are
// found by name (without case) through fieldByName().
#pragma once

#include "db/field.h"
#include "db/value.h"

#include <QString>
#include <memory>
#include <vector>

namespace velka::db {

class Connection;
class Cursor;

struct ColumnDeclaration {
    QString name;
    DataType type;
    int size = 0;           // text(N): N
    bool required = false;  // not null
};

class ReadQuery {
public:
    ReadQuery(Connection& connection, QString name, std::vector<ColumnDeclaration> declared = {});
    ~ReadQuery();

    const QString& name() const { return name_; }
    // When true, recordCount() is known as soon as execute() returns (a count statement runs first).
    void setCountBeforeReading(bool on) { countBeforeReading_ = on; }

    // Replaces the statement (discarding the previous result), runs it and moves to the first row.
    void execute(const QString& sql, const Params& params = {});
    void close();
    bool isActive() const;

    // Requires: countBeforeReading and executed. Rows of the whole result.
    int recordCount() const;
    bool eof() const;
    void next();

    // The column of the current row; DatabaseError when the result has no such column.
    // After the end of the result every field reads empty.
    Field& fieldByName(const QString& name);

private:
    // Checks the declared columns against the result and maps every field to its column.
    void mapColumns(const Cursor& cursor);

    struct Impl;
    Connection& connection_;
    QString name_;
    std::vector<ColumnDeclaration> declared_;
    bool countBeforeReading_ = false;
    std::unique_ptr<Impl> impl_;
};

}  // namespace velka::db
