// Private state of a Dataset, shared by the dataset's source files and by Field, which reads
// and writes the values of the current row through it. Not part of the layer's interface.
//
// Row memory: a row holds only its stored values (one QVariant each). Lookup and calculated
// values exist once per dataset, for the current row, and are recomputed whenever a row
// becomes current; that keeps thousands of held rows cheap.
#pragma once

#include "db/dataset.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <vector>

namespace velka::db {

// The error of a field set or a post outside an edit or an insert.
inline const QString kNotEditing = QStringLiteral("Dataset not in edit or insert mode");

using RowValues = std::vector<QVariant>;

// Change of a row not yet written, with cached updates.
enum class RowStatus : std::uint8_t { unchanged, inserted, modified };

struct DatasetRow {
    RowValues values;
    RowStatus status = RowStatus::unchanged;
    // The values as the database holds them, kept from the first cached edit until applied.
    std::unique_ptr<RowValues> original;
};

// One key of the local sort order.
struct SortKey {
    int storedIndex;
    bool descending;
};

// The parts of the statements a post writes with, built once from the field list. An insert
// names the fields that hold a value and an update the fields that changed, so their texts are
// put together per row from these parts; rows that fill the same fields share one text (and
// with it one prepared statement).
struct UpdateStatements {
    QString table;                     // the update table they were built for
    std::vector<int> written;          // stored indexes of the fields written, in statement order
    std::vector<int> key;              // stored indexes that identify a row ("Aa", or all comparable)
    QString insertHead;                // "insert into T "
    std::vector<QString> columns;      // the quoted column of each written field, parallel to `written`
    QString updateHead;                // "update T set "
    std::vector<QString> assignments;  // "C=?" for each written field, parallel to `written`
    QString updateWhere;               // " where ..." over the key
    QString deleteSql;
};

// The fields a lookup reads, resolved when the dataset opens.
struct LookupLink {
    Field* key = nullptr;        // of this dataset
    Field* sourceKey = nullptr;  // of the source
    Field* result = nullptr;     // of the source
};

// Lookups that share their key field and source (every customer column of a document is
// looked up by the same customer code): a recalculation searches the source once for them.
struct LookupGroup {
    Field* key = nullptr;  // of this dataset
    Dataset* source = nullptr;
    Field* sourceKey = nullptr;  // of the source
    struct Member {
        int index;           // Field::index_ of the lookup field
        const Field* field;  // the lookup field
        Field* result;       // of the source
    };
    std::vector<Member> members;
};

struct Dataset::Impl {
    Dataset& self;
    explicit Impl(Dataset& owner) : self(owner) {}

    std::vector<Field*> stored;    // stored fields, by Field::index_
    std::vector<Field*> computed;  // lookup and calculated fields, by Field::index_
    bool dynamicFields = false;    // fields made from the result columns at open
    // Names as callers spell them, resolved once: the hooks look fields up by name on every
    // recalculation. Cleared whenever the field list changes.
    mutable QHash<QString, Field*> fieldsByName;
    // Names written in the code, by the address of their literal (see fieldByName(const char*)),
    // with the name as found, to tell a reused address from the literal.
    struct LiteralName {
        Field* field;
        QByteArray name;
    };
    mutable QHash<const char*, LiteralName> fieldsByLiteral;
    void forgetFieldNames() {
        fieldsByName.clear();
        fieldsByLiteral.clear();
    }

    std::vector<std::unique_ptr<DatasetRow>> rows;
    int current = -1;  // index in rows; -1 when there is none
    bool bof = true;
    bool eof = true;

    // Edit and insert: the values being changed; the row itself changes only at post.
    RowValues buffer;
    int insertReturnTo = -1;  // the row current before append, for cancel
    bool modified = false;

    RowValues computedValues;  // lookup and calculated values of the current row
    DatasetState stateBeforeCalc = DatasetState::browse;

    // Open-time facts about the result.
    std::vector<QString> columnRelation;  // per stored field: the table of its column ("" for expressions)
    QString inferredTable;                // update table taken from the result when none was set

    std::vector<LookupLink> lookupLinks;  // by Field::index_ of the lookup field
    std::vector<LookupGroup> lookupGroups;
    std::vector<int> clearedOnRecalculation;  // computed fields no lookup group fills

    std::vector<SortKey> sortKeys;
    std::vector<RowValues> pendingDeletes;  // cached deletes: the database values of each row
    int pendingChanges = 0;                 // rows with a status other than unchanged

    std::unique_ptr<UpdateStatements> statements;
    std::vector<ColumnInfo> tableColumns;  // of the update table, read once per table name
    QString tableColumnsOf;
    bool opening = false;

    // The connection raises (and shows to its error event); an in-memory dataset throws.
    [[noreturn]] void fail(const QString& message, ErrorKind kind = ErrorKind::other) const;
    [[noreturn]] void failClosed() const;
    void requireActive() const;

    // The stored values of the current row as a field reads them: the edit buffer while
    // editing or inserting (also while calculating such a row), the current row otherwise.
    RowValues* currentValues();
    bool editing() const;  // edit or insert, including a calculation of such a row

    // Reads a stored value, fetching a BLOB on first access and keeping it in the row.
    const QVariant& storedValue(RowValues& values, int index);

    // Value of any field for a held row (lookups resolved; calculated fields only for the
    // current row).
    QVariant fieldValueOfRow(const Field& field, RowValues& values, int depth = 0);
    QVariant lookupValue(const Field& lookup, RowValues& values, int depth);
    // Fills the lookups of one group for the row `values`.
    void fillLookups(const LookupGroup& group, RowValues& values);

    void resolveLookups();  // at open: the lookups' fields and their groups
    void fetchRows();
    void recalculate();
    void moveTo(int index);    // makes a row current and recalculates
    void checkBrowseMode();    // posts a modified edit, cancels an untouched one
    void placeRow(int index);  // moves a row to its place in the sort order; returns via current
    void sortRows();
    bool rowLess(const DatasetRow& a, const DatasetRow& b) const;
    void parseIndexFieldNames();

    // Database writes (dataset_update.cpp).
    const UpdateStatements& updateStatements();
    QString updateTableName() const;
    void writeInsert(RowValues& values);
    // A row to insert, and the dataset (so the table) it belongs to.
    struct PendingInsert {
        Impl* dataset;
        RowValues* values;
    };
    // `rows` (all on one connection) in the statements that carry them: several rows per
    // statement (an EXECUTE BLOCK) where they can go together.
    static std::vector<std::vector<PendingInsert>> insertStatements(const std::vector<PendingInsert>& rows);
    // Inserts `rows` in order, in the statements insertStatements() makes; a block refused for a
    // text is undone whole and its rows are sent one by one, so the error names the row and field.
    static void writeInserts(const std::vector<PendingInsert>& rows);
    static void writeInsertStatements(const std::vector<std::vector<PendingInsert>>& statements);
    // The rows of the dataset's own cached inserts.
    std::vector<PendingInsert> pendingInserts();
    // After the cached updates were written: every row is as the database holds it.
    void markApplied();
    void writeUpdate(RowValues& oldValues, RowValues& newValues);
    void writeDelete(RowValues& oldValues);
    void applyPending();
    Params paramsFor(const std::vector<int>& indexes, RowValues& values);
    // The entries of UpdateStatements::written that hold a value in `values` (an insert names
    // only those).
    std::vector<size_t> filledColumns(RowValues& values);
    // The bytes `value` of the stored field `index` takes in a block's input message, at most.
    int messageBytes(int index, const QVariant& value);
    // The width (characters) a block declares for the text `value` of the stored field `index`;
    // 0 when the input is declared as its column (not a text, or its column's set unknown).
    int blockTextWidth(int index, const QVariant& value);
    static void writeInsertBlock(const std::vector<PendingInsert>& rows);
    // The error of a write that carried the stored fields `sent` (in parameter order) of the
    // row `values`: a text fault then names the table, the field and the row.
    DatabaseError located(const DatabaseError& error, const std::vector<int>& sent, RowValues& values);
};

// Empties a held value; most computed values are empty already, and this leaves them alone.
inline void clearValue(QVariant& value) {
    if (value.isValid()) value = QVariant();
}

// Value helpers (dataset_values.cpp).
bool sameValue(const QVariant& a, const QVariant& b);     // both non-null and equal
int compareValues(const QVariant& a, const QVariant& b);  // NULL sorts first
bool isBlobRef(const QVariant& value);
QString quoteIdentifier(const QString& name);

}  // namespace velka::db
