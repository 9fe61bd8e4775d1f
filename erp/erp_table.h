// One ERP table as the imports write it: a handle on the data module's dataset of that table
// that finds a row, begins a new or an edit of a found row, sets columns by their ERP names and
// posts or cancels. Which POS value goes into which column is the import's business; the
// handle keeps the dataset's hooks running as on every post (record numbers, stamps, display
// fields, line completion).
//
// The handle does not own the dataset: ErpDatasets does, and the handle must not outlive it.
// Every call raises what the dataset raises: db::DatabaseError for database and dataset-state
// errors (a column the table has not, an edit without a current row), ConvertError for a text
// that is no value of the column's type.
#pragma once

#include "db/dataset.h"
#include "erp/record_hooks.h"

#include <QString>
#include <QVariant>
#include <vector>

namespace velka::erp {

// A stored column of the row being edited or inserted that holds a value, as the checks before
// a post read it: `text` for text columns, `number` for floating-point ones.
struct EditedColumn {
    QString name;
    db::DataType type;
    QString text;
    double number = 0;
};

class ErpTable {
public:
    explicit ErpTable(db::Dataset& dataset) : dataset_(dataset) {}

    // The name of the table (and of its dataset).
    const QString& name() const { return dataset_.name(); }

    // Reads the rows whose "Kvdikos" is `code` (customers and items are found by code); true
    // when one is current.
    bool findByCode(const QString& code);
    // The same for a code that most often names no row: a miss costs one statement, which also
    // gives the record number the new row takes (`hooks` hands it out); a hit one more.
    bool findByCodeOrNumberNew(const QString& code, RecordHooks& hooks);
    // Moves to the first row held in memory whose `column` is `value`; false when none is.
    bool locate(const QString& column, const QVariant& value);
    // Reads the rows again from the database.
    void refresh();
    // refresh() when the table is open; nothing otherwise.
    void refreshIfOpen();

    void beginNew();   // a new row at the end, its record number drawn from the table's generator
    void beginEdit();  // edits the current row; raises when there is none
    bool isEditing() const;
    void post();
    void cancel();
    // Cancels an edit or insert under way; nothing otherwise.
    void dropPendingEdit();

    void set(const QString& column, const QVariant& value);
    // Sets the column from its text, as typed: "12" into a number, a code into a key.
    void setText(const QString& column, const QString& text);
    QVariant value(const QString& column) const;
    QString text(const QString& column) const;
    double number(const QString& column) const;

    // The stored, writable columns of the row being edited or inserted that are not empty.
    std::vector<EditedColumn> editedColumns() const;

private:
    db::Dataset& dataset_;
};

}  // namespace velka::erp
