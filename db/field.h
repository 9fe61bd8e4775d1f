// A field of a dataset or read query: a stored column, a lookup (a value shown from another
// dataset) or a calculated value. Fields are owned by their dataset (or read query) and live
// as long as it. A field of a read query has no dataset and holds its own value.
//
// Reading: an empty (NULL) number reads 0, an empty text reads "". Writing a stored field
// requires the dataset in edit or insert state; a calculated or lookup field is written while
// the dataset calculates, or into the row being edited (the value lasts until the row is next
// recalculated: the totals routine fills display values that way). Setting a text into a
// number field converts it with the format settings (velka::formatSettings()) or raises
// velka::ConvertError.
#pragma once

#include "db/value.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>

namespace velka::db {

class Dataset;

enum class FieldKind { stored, lookup, calculated };

class Field {
public:
    Field(Dataset* dataset, QString name, DataType type, FieldKind kind, int size = 0);

    const QString& name() const { return name_; }
    DataType dataType() const { return type_; }
    FieldKind kind() const { return kind_; }
    int size() const { return size_; }
    Dataset* dataset() const { return dataset_; }

    // Presentation.
    QString displayLabel;   // empty: the field name
    QString displayFormat;  // e.g. "0.00", "dd/mm/yyyy"; used by text()
    // A stored field that is not written by posts (e.g. an expression of the statement).
    bool readOnly = false;

    // Lookup definition (kind lookup): this row's `keyField` is matched against `lookupKey`
    // of the rows `lookupSource` holds; the value is that row's `lookupResult`.
    QString keyField;
    Dataset* lookupSource = nullptr;
    QString lookupKey;
    QString lookupResult;

    // Events: text entry (replaces the standard conversion) and display text.
    std::function<void(Field&, const QString&)> onSetText;
    std::function<QString(const Field&)> onGetText;

    // Values of the current row.
    QVariant value() const;
    bool isNull() const;
    QString asString() const;  // numbers with the decimal separator of the format settings
    int asInteger() const;     // raises ConvertError when the text is not an integer
    double asFloat() const;    // raises ConvertError when the text is not a number
    QDateTime asDateTime() const;
    QDate asDate() const;
    bool asBoolean() const;

    // Requires: the dataset in edit or insert state (stored); calculating, edit or insert (others).
    // Raises DatabaseError (class EDatabaseError) otherwise. Converts to the field's type:
    // ConvertError when that is impossible.
    void setValue(const QVariant& value);
    void clear();                           // sets NULL
    void setAsString(const QString& text);  // standard conversion, no event

    // Text entry: onSetText when set, otherwise setAsString.
    void setText(const QString& text);
    // Display text: onGetText when set, otherwise the value formatted with displayFormat.
    QString text() const;

private:
    friend class Dataset;
    friend class ReadQuery;
    QVariant ownValue_;  // the value of a field without dataset (read queries)
    Dataset* dataset_;
    QString name_;
    DataType type_;
    FieldKind kind_;
    int size_;
    int index_ = -1;  // position in the row buffer, set by the dataset
};

}  // namespace velka::db
