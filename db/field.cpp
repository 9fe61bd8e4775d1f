// Field values live in the dataset (stored values in its rows or edit buffer, lookup and
// calculated values in its per-row calculation buffer); a field without dataset holds its own.
#include "db/field.h"

#include "db/dataset.h"
#include "db/dataset_impl.h"
#include "db/field_format.h"
#include "db/value_convert.h"

namespace velka::db {

namespace {

bool isNumber(DataType type) {
    return type == DataType::integer || type == DataType::smallint || type == DataType::bigint ||
           type == DataType::floating;
}

bool isDateOrTime(DataType type) {
    return type == DataType::date || type == DataType::dateTime || type == DataType::time;
}

}  // namespace

Field::Field(Dataset* dataset, QString name, DataType type, FieldKind kind, int size)
    : dataset_(dataset), name_(std::move(name)), type_(type), kind_(kind), size_(size) {}

QVariant Field::value() const {
    if (!dataset_) return ownValue_;
    Dataset::Impl& d = *dataset_->impl_;
    if (kind_ == FieldKind::stored) {
        RowValues* values = d.currentValues();
        return values ? d.storedValue(*values, index_) : QVariant();
    }
    if (index_ < 0 || index_ >= int(d.computedValues.size())) return {};
    return d.computedValues[size_t(index_)];
}

bool Field::isNull() const { return value().isNull(); }

QString Field::asString() const { return valueToString(value(), type_); }
int Field::asInteger() const { return valueToInt(value(), type_); }
double Field::asFloat() const { return valueToFloat(value(), type_); }

QDateTime Field::asDateTime() const {
    const QVariant v = value();
    return v.isNull() ? QDateTime() : convertTo(v, DataType::dateTime).toDateTime();
}

QDate Field::asDate() const {
    const QVariant v = value();
    return v.isNull() ? QDate() : convertTo(v, DataType::date).toDate();
}

bool Field::asBoolean() const {
    const QVariant v = value();
    return v.isNull() ? false : convertTo(v, DataType::boolean).toBool();
}

void Field::setValue(const QVariant& value) {
    if (!dataset_) {
        ownValue_ = convertTo(value, type_);
        return;
    }
    Dataset::Impl& d = *dataset_->impl_;
    const DatasetState state = dataset_->state();
    const bool editing = state == DatasetState::edit || state == DatasetState::insert;
    if (kind_ == FieldKind::stored) {
        if (!editing) d.fail(kNotEditing);
        // Converted first: a value that does not convert leaves the field as it was.
        QVariant converted = convertTo(value, type_);
        d.buffer[size_t(index_)] = std::move(converted);
        d.modified = true;
        d.recalculate();
        return;
    }
    // Lookup and calculated values are set by the calculation event, and by the before-post
    // and totals routines, which fill display values of the row being edited.
    if (!editing && state != DatasetState::calcFields) d.fail(kNotEditing);
    QVariant converted = convertTo(value, type_);
    d.computedValues[size_t(index_)] = std::move(converted);
}

void Field::clear() { setValue(QVariant()); }

void Field::setAsString(const QString& text) { setValue(convertTo(text, type_)); }

void Field::setText(const QString& text) {
    if (onSetText)
        onSetText(*this, text);
    else
        setAsString(text);
}

QString Field::text() const {
    if (onGetText) return onGetText(*this);
    const QVariant v = value();
    if (v.isNull()) return {};
    if (!displayFormat.isEmpty()) {
        if (isNumber(type_)) return formatNumber(displayFormat, valueToFloat(v, type_));
        if (isDateOrTime(type_)) return formatDateTime(displayFormat, convertTo(v, DataType::dateTime).toDateTime());
    }
    return valueToString(v, type_);
}

}  // namespace velka::db
