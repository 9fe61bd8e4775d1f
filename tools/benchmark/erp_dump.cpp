/*
 * Turns database rows into text that can be compared line by line. dumpErp picks and orders the
 * columns of a table, reads its rows through a cursor and passes each value to rendered(), which
 * in turn uses quoted() for text. Columns and lines are both sorted, so neither the column order
 * of the schema nor the order in which the engine returns rows affects the result.
 */
#include "tools/benchmark/erp_dump.h"

#include "db/connection.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <memory>

namespace velka::bench {

using namespace Qt::Literals::StringLiterals;

namespace {

// Escaping tabs and line breaks keeps a row on one line and its fields separable: a"b, a tab and c
// come out as "a\"b\tc".
QString quoted(const QString& text) {
    QString out = u"\""_s;
    for (const QChar c : text) {
        if (c == u'\\' || c == u'"')
            out += u'\\' + QString(c);
        else if (c == u'\n')
            out += u"\\n"_s;
        else if (c == u'\r')
            out += u"\\r"_s;
        else if (c == u'\t')
            out += u"\\t"_s;
        else
            out += c;
    }
    return out + u'"';
}

// NULL is written without quotes, which keeps it distinct from the text "NULL" and from an empty
// text. A BLOB value is only a reference, so its content is fetched here through the connection.
QString rendered(db::Connection& connection, const db::ColumnInfo& column, const QVariant& value) {
    if (!value.isValid() || value.isNull()) return u"NULL"_s;
    if (value.metaType() == QMetaType::fromType<db::BlobRef>()) {
        const auto blob = value.value<db::BlobRef>();
        if (column.type == db::DataType::memo) return quoted(connection.readMemo(blob));
        return QString::fromLatin1(connection.readBlob(blob).toHex());
    }
    switch (value.typeId()) {
    case QMetaType::QString: return quoted(value.toString());
    // 17 significant digits tell any two different doubles apart; 0.1 reads 0.10000000000000001.
    case QMetaType::Double: return QString::number(value.toDouble(), 'g', 17);
    case QMetaType::QDateTime: return value.toDateTime().toString(Qt::ISODateWithMs);
    case QMetaType::QDate: return value.toDate().toString(Qt::ISODate);
    case QMetaType::QTime: return value.toTime().toString(Qt::ISODateWithMs);
    default: return value.toString();
    }
}

}  // namespace

QStringList erpDumpTables() {
    return {u"pelates"_s, u"apouhkh"_s, u"omades"_s, u"kathgories"_s, u"pvlhseis"_s, u"grammes"_s, u"eidhpar"_s};
}

QString dumpErp(db::Connection& connection, const QStringList& tables) {
    QString out;
    for (const QString& table : tables) {
        std::vector<db::ColumnInfo> columns;
        for (const db::ColumnInfo& c : connection.tableColumns(table))
            if (!c.computed && c.name.compare(u"modified"_s, Qt::CaseInsensitive) != 0) columns.push_back(c);
        std::sort(columns.begin(), columns.end(),
                  [](const db::ColumnInfo& a, const db::ColumnInfo& b) { return a.name < b.name; });
        QStringList names;
        for (const db::ColumnInfo& c : columns) names << u"\"%1\""_s.arg(c.name);
        QStringList lines;
        // The names are quoted in the SQL because Firebird would otherwise fold them to upper case
        // and miss tables stored in lower case.
        const std::unique_ptr<db::Cursor> cursor =
            connection.openCursor(u"select %1 from \"%2\""_s.arg(names.join(u", "_s), table));
        while (cursor->fetch()) {
            QString line = table;
            for (size_t i = 0; i < columns.size(); ++i)
                line += u'\t' + columns[i].name + u'=' + rendered(connection, columns[i], cursor->value(int(i)));
            lines << line;
        }
        lines.sort();
        // An empty table still gets its heading, with 0 rows.
        out += u"# %1: %2 rows\n"_s.arg(table).arg(lines.size());
        for (const QString& line : lines) out += line + u'\n';
    }
    return out;
}

}  // namespace velka::bench
