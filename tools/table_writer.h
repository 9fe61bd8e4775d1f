// Inserts generated rows into one table through one prepared statement that names every
// stored column of the table. A row starts with a filler value in every column (NULL by chance
// where the column allows it); the generator then sets the columns that carry meaning.
// Owns nothing but its column list; the connection and the random source are the caller's.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QVariantList>
#include <vector>

#include "db/connection.h"
#include "tools/seeded_random.h"

namespace velka::tools {

class TableWriter {
public:
    // Reads the table's columns. Raises db::DatabaseError when the table cannot be read.
    TableWriter(db::Connection& connection, const QString& table, SeededRandom& random, int nullPercent);

    // Starts the next row; `when` anchors its filler dates and times.
    void begin(const QDateTime& when);
    // Sets a column of the current row, unless the row drew NULL for it. Texts are cut to the
    // column's size. Raises velka::Error when the table has no such column.
    void set(const QString& column, const QVariant& value);
    // Inserts the current row. Raises db::DatabaseError when the insert fails.
    void insert();

    int rows() const { return rows_; }

private:
    QVariant filler(const db::ColumnInfo& column, const QDateTime& when);

    db::Connection& connection_;
    QString table_;
    SeededRandom& random_;
    int nullPercent_;
    std::vector<db::ColumnInfo> columns_;
    std::vector<int> nullableOrdinal_;  // -1 for required columns
    QHash<QString, int> indexByName_;
    QString insertSql_;
    QVariantList values_;
    std::vector<bool> isNull_;
    int rows_ = 0;
};

}  // namespace velka::tools
