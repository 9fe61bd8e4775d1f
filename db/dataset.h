// A dataset: the rows of a statement (or a table, or nothing but memory) held in memory with
// a persistent list of stored, lookup and calculated fields, a current row, and the editing
// cycle append/edit -> set fields -> post or cancel.
//
// - Opening follows the opening rule: every lookup source opens first (recursively); a source
//   that is open stays open and keeps its rows. Each stored field must be a column of the
//   result with a compatible type, or open raises DatabaseError naming the field.
// - Calculated and lookup fields are cleared and recomputed (onCalcFields after the lookups)
//   whenever a row becomes current and after every change of a stored field of the row being
//   edited or inserted.
// - A post writes the stored, writable fields of that one row to the update table, finding an
//   existing row by "Aa" (by all its old stored values when the table has no "Aa"). With
//   immediate updates the post is committed at once (or joins the connection's transaction);
//   with cached updates it is kept until applyUpdates(). A failed post leaves the row in edit
//   or insert state; an update that finds no row fails ("Update failed. Found 0 records").
//   Every database error, the layer's own included, goes through the connection's error event.
// - Without a connection the rows live in memory only, also across close and open.
#pragma once

#include "db/database_error.h"
#include "db/field.h"
#include "db/value.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace velka::db {

class Connection;

enum class DatasetState { inactive, browse, edit, insert, calcFields };

class Dataset {
public:
    // `connection` may be null for an in-memory table (rows appended and posted stay in memory).
    Dataset(Connection* connection, QString name);
    virtual ~Dataset();
    Dataset(const Dataset&) = delete;
    Dataset& operator=(const Dataset&) = delete;

    const QString& name() const { return name_; }
    Connection* connection() const { return connection_; }

    // The statement that open() runs, with its parameters. For a table dataset use
    // setTableName(), which also makes the table the update table.
    void setSql(const QString& sql, const Params& params = {});
    const QString& sql() const { return sql_; }
    void setTableName(const QString& table);
    // The table posts write into (default: the table given to setTableName()).
    void setUpdateTable(const QString& table) { updateTable_ = table; }
    const QString& updateTable() const { return updateTable_; }

    // Persistent fields, in dataset order. Requires: the dataset is closed.
    Field& addField(const QString& name, DataType type, int size = 0, const QString& label = {},
                    const QString& displayFormat = {});
    Field& addLookupField(const QString& name, DataType type, const QString& keyField, Dataset& source,
                          const QString& sourceKey, const QString& resultField, const QString& label = {});
    Field& addCalculatedField(const QString& name, DataType type, const QString& label = {}, int size = 0);
    const std::vector<std::unique_ptr<Field>>& fields() const { return fields_; }
    // Field names are matched without regard to case. fieldByName raises DatabaseError
    // ("Field 'x' not found") when absent; findField returns null.
    Field& fieldByName(const QString& name) const;
    Field* findField(const QString& name) const;
    // The same for a name written in the code (UTF-8): the hooks look fields up on every
    // recalculation, and this builds no QString once a name has been found.
    Field& fieldByName(const char* name) const;

    // Events.
    std::function<void(Dataset&)> onNewRecord;   // inside append(), before the caller sets fields
    std::function<void(Dataset&)> beforePost;    // inside post(), before the row is written
    std::function<void(Dataset&)> onCalcFields;  // after the lookups of a recalculation

    // Open, close, re-run.
    void open();
    void close();
    bool isActive() const;
    // Closes, sets the statement and opens again. A statement that returns no rows (one not
    // starting with select or with) is run on the connection instead; the dataset stays closed.
    // A dataset without persistent fields takes a stored field per result column until closed.
    void execute(const QString& sql, const Params& params = {});
    // Re-reads the rows from the database and returns to the row with the same "Aa" (or the
    // same position when the table has none). Raises while cached updates are pending.
    void refresh();
    // Drops the rows held in memory, an edit under way and unapplied cached changes, as a
    // statement that returns no rows would, without sending one: the dataset stays open at no
    // row, with its statement. Requires: open.
    void emptyRows();
    DatasetState state() const { return state_; }

    // Navigation. Requires: open (DatabaseError "Cannot perform this operation on a closed
    // dataset" otherwise). A pending edit or insert is posted first (an untouched appended
    // row is dropped).
    void first();
    void next();
    void prior();
    void last();
    bool eof() const;
    bool bof() const;
    bool isEmpty() const;
    int recordCount() const;  // rows held in memory
    int recNo() const;        // 1-based position of the current row; 0 when none (e.g. appending)
    void moveTo(int recNo);

    // Exact match of one field (case-sensitive, whole value); moves to the first matching row in
    // the current order and returns true, or stays put and returns false.
    bool locate(const QString& fieldName, const QVariant& value);
    // First row whose text field starts with `prefix` (case-sensitive).
    bool locatePartial(const QString& fieldName, const QString& prefix);

    // Local sort order: field names separated by ";" (empty: the order of the statement).
    // New and changed rows take their place at post.
    void setIndexFieldNames(const QString& names);
    const QString& indexFieldNames() const { return indexFieldNames_; }

    // Editing.
    void append();          // new row at the end, state insert, then onNewRecord
    void edit();            // state edit on the current row (raises when the dataset is empty)
    void post();            // beforePost, write, state browse
    void cancel();          // drops the changes of the current edit or insert
    void deleteRecord();    // deletes the current row (immediately, or cached)
    bool modified() const;  // the current edit or insert changed a field

    // Updates: immediate (default) or cached until applyUpdates(), which writes every pending
    // change in one transaction and raises (with nothing written) when one fails. Closing a
    // dataset on a connection drops its unapplied changes with its rows. The mode can change
    // only while nothing is pending.
    void setCachedUpdates(bool cached);
    bool cachedUpdates() const { return cachedUpdates_; }
    void applyUpdates();
    // Applies the cached updates of `datasets` (all on one connection) in the order given, in
    // one transaction unless the caller's holds them. When they are inserts only, the inserts
    // of all go together, in as few statements as can carry them (each a block of rows); so a
    // header and its lines can go in one statement. `several`, when set, runs first if more
    // than one statement will be sent (a caller marks where its writes begin).
    static void applyUpdatesTogether(const std::vector<Dataset*>& datasets, const std::function<void()>& several = {});
    void cancelUpdates();
    bool updatesPending() const;

    // Screen updates: counted; this layer has no controls, so they only nest.
    void disableControls() { ++controlsDisabled_; }
    void enableControls() {
        if (controlsDisabled_ > 0) --controlsDisabled_;
    }

    struct Impl;

protected:
    // Recomputes the lookup and calculated fields of the current row.
    void recalculate();

private:
    friend class Field;
    Connection* connection_;
    QString name_;
    QString sql_;
    Params params_;
    QString updateTable_;
    QString indexFieldNames_;
    std::vector<std::unique_ptr<Field>> fields_;
    DatasetState state_ = DatasetState::inactive;
    bool cachedUpdates_ = false;
    int controlsDisabled_ = 0;
    std::unique_ptr<Impl> impl_;
};

}  // namespace velka::db
