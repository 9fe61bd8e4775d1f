/*
 * Builds one insert statement from the table's own column list and runs it once per row with a
 * fresh list of values. For each row the caller calls begin(), then set() for the columns it cares
 * about, then insert(). The column list, the values and the NULL flags share one index, which is
 * also the position of the marker in the statement. Filler and NULLs come from the caller's random
 * source, so the order of the calls decides which values a row gets.
 */
#include "tools/table_writer.h"

#include <QStringList>

#include "tools/pos_sample_texts.h"
#include "util/errors.h"

namespace velka::tools {

TableWriter::TableWriter(db::Connection& connection, const QString& table, SeededRandom& random, int nullPercent)
    : connection_(connection), table_(table), random_(random), nullPercent_(nullPercent) {
    // The database works out computed columns itself and refuses values for them, so they get no
    // place in the statement.
    for (db::ColumnInfo& column : connection_.tableColumns(table))
        if (!column.computed) columns_.push_back(std::move(column));
    // No columns is taken to mean no such table; going on would build an insert with empty lists.
    if (columns_.empty()) throw Error(QStringLiteral("The POS database has no table %1.").arg(table));
    QStringList names;
    QStringList markers;
    int nullable = 0;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const db::ColumnInfo& column = columns_[i];
        indexByName_.insert(column.name.toUpper(), static_cast<int>(i));
        // Numbers the nullable columns alone: required, nullable, required, nullable gives -1, 0,
        // -1, 1. begin() compares these numbers with the row count.
        nullableOrdinal_.push_back(column.nullable ? nullable++ : -1);
        names << u'"' + column.name + u'"';
        markers << QStringLiteral("?");
    }
    // One arg() call with three texts replaces all markers in a single pass, so a "%2" inside a
    // name would stay as it is.
    insertSql_ = QStringLiteral("insert into \"%1\" (%2) values (%3)")
                     .arg(table, names.join(QStringLiteral(", ")), markers.join(QStringLiteral(", ")));
}

void TableWriter::begin(const QDateTime& when) {
    values_.clear();
    isNull_.assign(columns_.size(), false);
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const int ordinal = nullableOrdinal_[i];
        // Above 0 percent, the n-th nullable column is NULL in the n-th row at least, so
        // every such column holds a NULL somewhere once the table is large enough.
        if (ordinal >= 0 && nullPercent_ > 0 && (random_.chance(nullPercent_) || ordinal == rows_)) {
            isNull_[i] = true;
            values_.push_back(QVariant());
        } else {
            values_.push_back(filler(columns_[i], when));
        }
    }
}

void TableWriter::set(const QString& column, const QVariant& value) {
    const auto it = indexByName_.constFind(column.toUpper());
    if (it == indexByName_.constEnd())
        throw Error(QStringLiteral("The POS table %1 has no column %2.").arg(table_, column));
    const int i = *it;
    // The NULL drawn in begin() wins over the caller's value. Only a required column, or 0
    // percent, guarantees that the value set here is stored.
    if (isNull_[i]) return;
    const db::ColumnInfo& info = columns_[i];
    if (value.typeId() == QMetaType::QString && info.size > 0 &&
        (info.type == db::DataType::text || info.type == db::DataType::fixedText))
        values_[i] = value.toString().left(info.size);
    else
        values_[i] = value;
}

void TableWriter::insert() {
    connection_.execute(insertSql_, values_);
    // Reached only when the insert did not raise, so a failed row is not counted and the NULL turn
    // of its column is still to come.
    ++rows_;
}

QVariant TableWriter::filler(const db::ColumnInfo& column, const QDateTime& when) {
    switch (column.type) {
    case db::DataType::integer: return random_.below(1000);
    case db::DataType::smallint: return random_.below(10);
    case db::DataType::bigint: return static_cast<qint64>(random_.below(100000));
    case db::DataType::floating: return random_.amount(0, 100);
    case db::DataType::boolean: return random_.chance(50);
    case db::DataType::date: return when.date();
    case db::DataType::time: return QTime(random_.below(24), random_.below(60));
    case db::DataType::dateTime: return when.addSecs(random_.below(3600));
    case db::DataType::text:
    case db::DataType::fixedText: {
        const QString word = random_.pick(samples::words());
        return column.size > 0 ? word.left(column.size) : word;
    }
    case db::DataType::memo:
    // A nullable memo or blob is NULL even at 0 percent, but its NULL flag stays false, so set()
    // can still fill it.
    case db::DataType::blob: return column.nullable ? QVariant() : QVariant(QString());
    }
    return QVariant();
}

}  // namespace velka::tools
