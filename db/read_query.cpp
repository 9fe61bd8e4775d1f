#include "db/read_query.h"

#include "db/connection.h"

#include <QHash>

namespace velka::db {

namespace {

// Declared and actual types match when they are read the same way: the two text kinds are one
// (their sizes are not compared), and every floating type (FLOAT, DOUBLE PRECISION, scaled
// NUMERIC) is floating.
bool sameCategory(DataType declared, DataType actual) {
    auto category = [](DataType t) { return t == DataType::fixedText ? DataType::text : t; };
    return category(declared) == category(actual);
}

}  // namespace

struct ReadQuery::Impl {
    std::unique_ptr<Cursor> cursor;
    // Fields by upper-case name; they live as long as the query, so references stay valid
    // across executions. `column` maps each to its place in the current result (-1: absent).
    QHash<QString, Field*> byName;
    std::vector<std::unique_ptr<Field>> fields;
    std::vector<int> column;  // parallel to fields
    bool active = false;
    bool onRow = false;
    int recordCount = -1;
    // The result columns `column` was last worked out for, and that mapping: a query run
    // again and again with the same statement skips checking and mapping its columns.
    std::vector<std::pair<QString, DataType>> mappedColumns;
    std::vector<int> mappedColumn;

    bool sameColumnsAsMapped(const std::vector<ColumnInfo>& columns) const {
        if (columns.size() != mappedColumns.size()) return false;
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (columns[i].type != mappedColumns[i].second || columns[i].name != mappedColumns[i].first) return false;
        return true;
    }

    Field* add(const QString& name, DataType type, int size) {
        fields.push_back(std::make_unique<Field>(nullptr, name, type, FieldKind::stored, size));
        column.push_back(-1);
        byName.insert(name.toUpper(), fields.back().get());
        return fields.back().get();
    }
    int indexOf(const Field* field) const {
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (fields[i].get() == field) return int(i);
        return -1;
    }
};

ReadQuery::ReadQuery(Connection& connection, QString name, std::vector<ColumnDeclaration> declared)
    : connection_(connection), name_(std::move(name)), declared_(std::move(declared)), impl_(std::make_unique<Impl>()) {
    for (const ColumnDeclaration& d : declared_) impl_->add(d.name, d.type, d.size);
}

ReadQuery::~ReadQuery() = default;

void ReadQuery::close() {
    impl_->cursor.reset();
    impl_->active = false;
    impl_->onRow = false;
    impl_->recordCount = -1;
    for (auto& f : impl_->fields) f->ownValue_ = QVariant();
    std::fill(impl_->column.begin(), impl_->column.end(), -1);
}

bool ReadQuery::isActive() const { return impl_->active; }

void ReadQuery::execute(const QString& sql, const Params& params) {
    close();
    if (countBeforeReading_) {
        const QVariant count =
            connection_.queryValue(QStringLiteral("select count(*) from (") + sql + QStringLiteral("\n)"), params);
        impl_->recordCount = count.toInt();
    }
    std::unique_ptr<Cursor> cursor = connection_.openCursor(sql, params);
    const std::vector<ColumnInfo>& columns = cursor->columns();
    if (impl_->sameColumnsAsMapped(columns) && impl_->mappedColumn.size() == impl_->fields.size()) {
        impl_->column = impl_->mappedColumn;
    } else {
        mapColumns(*cursor);
    }
    impl_->cursor = std::move(cursor);
    impl_->active = true;
    next();
}

void ReadQuery::mapColumns(const Cursor& cursor) {
    const std::vector<ColumnInfo>& columns = cursor.columns();
    for (const ColumnDeclaration& d : declared_) {
        const int at = cursor.columnIndex(d.name);
        if (at < 0) {
            connection_.raise(DatabaseError::layer(
                QStringLiteral("Query %1: the column %2 (declared %3) is not in the result of the statement")
                    .arg(name_, d.name, typeName(d.type, d.size))));
        }
        const ColumnInfo& actual = columns[std::size_t(at)];
        if (!sameCategory(d.type, actual.type)) {
            connection_.raise(DatabaseError::layer(
                QStringLiteral("Query %1: the column %2 is declared %3 but the result has %4")
                    .arg(name_, d.name, typeName(d.type, d.size), typeName(actual.type, actual.size))));
        }
    }
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const ColumnInfo& c = columns[i];
        Field* field = impl_->byName.value(c.name.toUpper());
        if (!field) field = impl_->add(c.name, c.type, c.size);
        const int index = impl_->indexOf(field);
        if (impl_->column[std::size_t(index)] < 0) impl_->column[std::size_t(index)] = int(i);
    }
    impl_->mappedColumns.clear();
    for (const ColumnInfo& c : columns) impl_->mappedColumns.emplace_back(c.name, c.type);
    impl_->mappedColumn = impl_->column;
}

int ReadQuery::recordCount() const {
    if (!impl_->active || impl_->recordCount < 0)
        connection_.raise(DatabaseError::layer(
            QStringLiteral("Query %1: the row count is not known (it is counted before reading only when asked)")
                .arg(name_)));
    return impl_->recordCount;
}

bool ReadQuery::eof() const { return !impl_->onRow; }

void ReadQuery::next() {
    if (!impl_->cursor) {
        impl_->onRow = false;
        return;
    }
    impl_->onRow = impl_->cursor->fetch();
    for (std::size_t i = 0; i < impl_->fields.size(); ++i) {
        const int at = impl_->column[i];
        impl_->fields[i]->ownValue_ = impl_->onRow && at >= 0 ? impl_->cursor->value(at) : QVariant();
    }
    // A cursor at its end has released its transaction; drop it.
    if (!impl_->onRow) impl_->cursor.reset();
}

Field& ReadQuery::fieldByName(const QString& name) {
    Field* field = impl_->byName.value(name.toUpper());
    const int index = field ? impl_->indexOf(field) : -1;
    if (!field || (impl_->active && impl_->column[std::size_t(index)] < 0))
        connection_.raise(DatabaseError::layer(QStringLiteral("%1: Field '%2' not found").arg(name_, name),
                                               ErrorKind::missingObject));
    // BLOBs are read only now, when the column is asked for.
    const QVariant& value = field->ownValue_;
    if (value.isValid() && value.typeId() == qMetaTypeId<BlobRef>()) {
        const BlobRef blob = value.value<BlobRef>();
        field->ownValue_ = field->dataType() == DataType::memo ? QVariant(connection_.readMemo(blob))
                                                               : QVariant(connection_.readBlob(blob));
    }
    return *field;
}

}  // namespace velka::db
