// Column values and types shared by connections, read queries and datasets.
// A value is a QVariant: an invalid QVariant is SQL NULL; integers are int (qint64 for bigint),
// floats double, texts QString (UTF-16), dates QDate, date-times QDateTime (local, no zone),
// times QTime, booleans bool, and BLOB/memo columns a BlobRef until first read.
#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>

namespace velka::db {

enum class DataType {
    integer,   // 32-bit signed
    smallint,  // 16-bit signed
    bigint,    // 64-bit signed
    floating,  // float or double precision
    boolean,
    date,
    time,
    dateTime,   // timestamp
    text,       // varchar(N)
    fixedText,  // char(N)
    memo,       // text BLOB
    blob,       // binary BLOB
};

// Human-readable name of a type, for error messages ("integer", "text(40)" ...).
QString typeName(DataType type, int size = 0);

// The list of values bound to the "?" markers of a statement, in order.
using Params = QVariantList;

// A statement that reads rows by a list of keys ("in (?,?,...)") takes a fixed number of markers,
// the unused ones NULL, so it is prepared once whatever the number of keys.
// "?,?,...,?" with `count` markers.
QString parameterMarkers(int count);
// `keys` followed by NULLs up to `count` values. Requires: at most `count` keys.
Params paddedParams(const QVariantList& keys, int count);

// A BLOB column as fetched: its id, read from the database only when first accessed.
struct BlobRef {
    std::uint32_t high = 0;
    std::uint32_t low = 0;
    bool operator==(const BlobRef&) const = default;
};

// Metadata of one result column.
struct ColumnInfo {
    QString name;      // alias as the statement names it (case as stored)
    QString relation;  // table name, empty for expressions
    DataType type = DataType::text;
    int size = 0;  // characters for text types, 0 otherwise
    bool nullable = true;
    bool computed = false;  // computed by the database: read-only (tableColumns only)
    QString charset;        // character set of a text column (tableColumns only; empty otherwise)
};

}  // namespace velka::db

Q_DECLARE_METATYPE(velka::db::BlobRef)
