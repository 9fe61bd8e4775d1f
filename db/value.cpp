/*
 * Helpers for statement parameters and result columns: they build marker lists, fill up key lists,
 * name types for messages and find a column by name.
 */
#include "db/value.h"

#include "db/connection.h"

namespace velka::db {

// Gives "?,?,?" for 3. The first marker is unconditional, so a count of 0 still yields "?".
QString parameterMarkers(int count) {
    QString markers = QStringLiteral("?");
    for (int i = 1; i < count; ++i) markers += QStringLiteral(",?");
    return markers;
}

// Two keys with a count of 3 gain one empty value at the end; a list already long enough is
// returned whole, never cut.
Params paddedParams(const QVariantList& keys, int count) {
    Params params = keys;
    while (params.size() < count) params.append(QVariant());
    return params;
}

QString typeName(DataType type, int size) {
    switch (type) {
    case DataType::integer: return QStringLiteral("integer");
    case DataType::smallint: return QStringLiteral("smallint");
    case DataType::bigint: return QStringLiteral("bigint");
    case DataType::floating: return QStringLiteral("float");
    case DataType::boolean: return QStringLiteral("boolean");
    case DataType::date: return QStringLiteral("date");
    case DataType::time: return QStringLiteral("time");
    case DataType::dateTime: return QStringLiteral("timestamp");
    case DataType::text: return size > 0 ? QStringLiteral("text(%1)").arg(size) : QStringLiteral("text");
    case DataType::fixedText:
        return size > 0 ? QStringLiteral("fixed text(%1)").arg(size) : QStringLiteral("fixed text");
    case DataType::memo: return QStringLiteral("memo");
    case DataType::blob: return QStringLiteral("blob");
    }
    return QStringLiteral("unknown");
}

// With duplicate names the first column wins, the same choice ReadQuery::mapColumns() makes for
// its fields.
int Cursor::columnIndex(const QString& name) const {
    const std::vector<ColumnInfo>& all = columns();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

}  // namespace velka::db
