// The dataset: field list, open and close with the opening rule, navigation, searches, local
// sort order and the editing cycle. Database writes live in dataset_update.cpp.
#include "db/dataset.h"

#include "db/connection.h"
#include "db/dataset_impl.h"
#include "db/value_convert.h"
#include "util/errors.h"

#include <QScopeGuard>
#include <algorithm>
#include <cstring>

namespace velka::db {

namespace {

// Holds the whole result of a select in memory and lets a caller walk, search, sort and edit it.
// Opening goes in a fixed order: lookup sources, lookup links, rows from a cursor, sorting, then
// the first row. Navigation ends in Impl::moveTo, which recomputes the lookup and calculated
// values, kept for the current row alone. An edit works on `buffer`, a copy of the row's stored
// values; post() writes it to the database, or marks it pending under cached updates, before it
// replaces the held row. Operations that move or re-sort first settle a running edit through
// checkBrowseMode.
const QString kClosed = QStringLiteral("Cannot perform this operation on a closed dataset");
const QString kOpen = QStringLiteral("Cannot perform this operation on an open dataset");
const QString kEmpty = QStringLiteral("Cannot perform this operation on an empty dataset");
// Groups the types a field and its column may mix freely. Text and memo are separate families, so
// a text field over a memo column is refused as a type mismatch.
enum class TypeFamily { integer, floating, text, memo, blob, boolean, date, time, dateTime };

TypeFamily familyOf(DataType type) {
    switch (type) {
    case DataType::integer:
    case DataType::smallint:
    case DataType::bigint: return TypeFamily::integer;
    case DataType::floating: return TypeFamily::floating;
    case DataType::text:
    case DataType::fixedText: return TypeFamily::text;
    case DataType::memo: return TypeFamily::memo;
    case DataType::blob: return TypeFamily::blob;
    case DataType::boolean: return TypeFamily::boolean;
    case DataType::date: return TypeFamily::date;
    case DataType::time: return TypeFamily::time;
    case DataType::dateTime: return TypeFamily::dateTime;
    }
    return TypeFamily::text;
}

// A field reads a column of its own family: whole numbers of any width, texts fixed or varying.
bool compatible(DataType field, DataType column) {
    if (familyOf(field) == familyOf(column)) return true;
    // One way only: a memo field over a blob column is refused. The field's type later makes
    // storedValue read the bytes with readBlob instead of readMemo.
    return field == DataType::blob && column == DataType::memo;  // the bytes of a text BLOB
}

// The exact spelling is tried over all columns before case is ignored, so with columns "AB" and
// "Ab" a field "Ab" gets the second one. Returns -1 when neither pass finds it.
int findColumn(const std::vector<ColumnInfo>& columns, const QString& name) {
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name == name) return int(i);
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

// Whether a statement returns rows: its first word (after blanks and comments) is select or with.
bool returnsRows(const QString& sql) {
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        if (sql[i].isSpace()) {
            ++i;
        } else if (sql.mid(i, 2) == QLatin1String("--")) {
            // A line comment with no newline after it runs to the end of the text; the word is
            // then empty and the answer false.
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? n : end + 1;
        } else if (sql.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    // The word stops at the first character that is not a letter: "select*from t" still gives
    // "select". A text that opens with a parenthesis gives an empty word and counts as returning
    // no rows.
    qsizetype j = i;
    while (j < n && sql[j].isLetter()) ++j;
    const QString word = sql.mid(i, j - i).toLower();
    return word == QLatin1String("select") || word == QLatin1String("with");
}

}  // namespace

// ---- Impl helpers ---------------------------------------------------------------------------

void Dataset::Impl::fail(const QString& message, ErrorKind kind) const {
    // With a connection the error leaves through raise(), so onError sees it first; raise() does
    // not return, and the throw below serves datasets that have no connection.
    const DatabaseError error = DatabaseError::layer(message, kind);
    if (self.connection_) self.connection_->raise(error);
    throw error;
}

void Dataset::Impl::failClosed() const { fail(kClosed, ErrorKind::notOpen); }

void Dataset::Impl::requireActive() const {
    if (self.state_ == DatasetState::inactive) failClosed();
}

// While onCalcFields runs the state is calcFields, so the state saved before it decides. Without
// that, a handler run during an edit would be given the held row instead of the buffer.
bool Dataset::Impl::editing() const {
    const DatasetState s = self.state_ == DatasetState::calcFields ? stateBeforeCalc : self.state_;
    return s == DatasetState::edit || s == DatasetState::insert;
}

// The values that reads of the current row see: the buffer during an edit or insert, else the held
// row; null when closed or when there is no row. The pointer lasts only until the rows or the
// buffer change.
RowValues* Dataset::Impl::currentValues() {
    if (self.state_ == DatasetState::inactive) return nullptr;
    // Tested before `current`, which during an insert still points at the row that was current
    // before append().
    if (editing()) return &buffer;
    if (current >= 0 && current < int(rows.size())) return &rows[size_t(current)]->values;
    return nullptr;
}

// A BLOB is fetched at its first read and its contents replace the reference inside `values`, so
// later reads of that row need no server call. If the read raises, the reference stays and can be
// tried again.
const QVariant& Dataset::Impl::storedValue(RowValues& values, int index) {
    QVariant& value = values[size_t(index)];
    if (isBlobRef(value) && self.connection_) {
        const BlobRef blob = value.value<BlobRef>();
        if (stored[size_t(index)]->dataType() == DataType::blob)
            value = self.connection_->readBlob(blob);
        else
            value = self.connection_->readMemo(blob);
    }
    return value;
}

// Reads a field in a row of the caller's choice without moving the dataset. `depth` counts the
// lookups followed so far, and each further lookup adds one.
QVariant Dataset::Impl::fieldValueOfRow(const Field& field, RowValues& values, int depth) {
    switch (field.kind()) {
    case FieldKind::stored: return storedValue(values, field.index_);
    case FieldKind::lookup: return lookupValue(field, values, depth + 1);
    // The address identifies the current row. During an edit that is the buffer, so the held copy
    // of the same row gets an empty value here.
    case FieldKind::calculated:
        // Calculated values exist for the current row only.
        if (&values == currentValues() && field.index_ < int(computedValues.size()))
            return computedValues[size_t(field.index_)];
        return {};
    }
    return {};
}

// Scans the source's held rows from the top and takes the first whose key matches; the source's
// own position is not touched. A closed source, an empty key or no match gives an empty value.
QVariant Dataset::Impl::lookupValue(const Field& lookup, RowValues& values, int depth) {
    Dataset* source = lookup.lookupSource;
    // A chain of lookups deeper than this is a cycle of lookup definitions.
    if (!source || source->state_ == DatasetState::inactive || depth > 8) return {};
    const LookupLink* link = lookup.index_ < int(lookupLinks.size()) ? &lookupLinks[size_t(lookup.index_)] : nullptr;
    // The links keep pointers to the source's fields. A source with dynamic fields destroys them
    // when it closes and makes others when it opens, so its fields are found by name each time.
    const bool cached = link && link->key && !source->impl_->dynamicFields;
    Field* key = cached ? link->key : self.findField(lookup.keyField);
    Field* sourceKey = cached ? link->sourceKey : source->findField(lookup.lookupKey);
    Field* result = cached ? link->result : source->findField(lookup.lookupResult);
    if (!key || !sourceKey || !result) return {};
    // The key may itself be a lookup field, which is how a chain arises and why `depth` is passed
    // on.
    const QVariant keyValue = fieldValueOfRow(*key, values, depth);
    // An empty key finds nothing, even if a source row has an empty key too.
    if (keyValue.isNull()) return {};
    Impl& src = *source->impl_;
    for (auto& row : src.rows) {
        if (sameValue(src.fieldValueOfRow(*sourceKey, row->values, depth), keyValue))
            return src.fieldValueOfRow(*result, row->values, depth);
    }
    return {};
}

// Fills every lookup that shares one key field, source and source key with a single scan: three
// fields showing different columns of the same source row cost one search instead of three.
void Dataset::Impl::fillLookups(const LookupGroup& group, RowValues& values) {
    Dataset* source = group.source;
    if (source->impl_->dynamicFields) {
        // Its fields are made anew at each open: resolve them by name as a single lookup does.
        for (const LookupGroup::Member& m : group.members)
            computedValues[size_t(m.index)] = lookupValue(*m.field, values, 0);
        return;
    }
    Impl& src = *source->impl_;
    RowValues* found = nullptr;
    if (source->state_ != DatasetState::inactive) {
        const QVariant keyValue = fieldValueOfRow(*group.key, values, 0);
        if (!keyValue.isNull()) {
            for (auto& row : src.rows)
                if (sameValue(src.fieldValueOfRow(*group.sourceKey, row->values, 0), keyValue)) {
                    found = &row->values;
                    break;
                }
        }
    }
    for (const LookupGroup::Member& m : group.members) {
        // Members are cleared here when nothing was found, because resolveLookups leaves them out
        // of clearedOnRecalculation; otherwise they would keep the values of the row visited
        // before.
        if (found)
            computedValues[size_t(m.index)] = src.fieldValueOfRow(*m.result, *found, 0);
        else
            clearValue(computedValues[size_t(m.index)]);
    }
}

// Recomputes the values of the current row: lookups first, so that onCalcFields can read them. A
// call made while that event runs does nothing, which prevents endless recursion.
void Dataset::Impl::recalculate() {
    if (self.state_ == DatasetState::inactive || self.state_ == DatasetState::calcFields) return;
    RowValues* values = currentValues();
    if (!values) {
        for (QVariant& v : computedValues) clearValue(v);
        return;
    }
    // Every computed value starts empty; the lookups are all filled right after.
    for (int index : clearedOnRecalculation) clearValue(computedValues[size_t(index)]);
    for (const LookupGroup& group : lookupGroups) fillLookups(group, *values);
    if (!self.onCalcFields) return;
    // Saved before the state changes, since editing() and recNo() consult it during the event; the
    // guard puts the state back even when the handler throws.
    stateBeforeCalc = self.state_;
    self.state_ = DatasetState::calcFields;
    const auto restore = qScopeGuard([this] { self.state_ = stateBeforeCalc; });
    self.onCalcFields(self);
}

// Turns the names in the lookup definitions into field pointers and groups lookups that can share
// a scan. It runs after the sources are opened, when a source without declared fields has received
// them from its columns.
void Dataset::Impl::resolveLookups() {
    lookupLinks.assign(computed.size(), LookupLink{});
    lookupGroups.clear();
    clearedOnRecalculation.clear();
    for (Field* field : computed) {
        if (field->kind() != FieldKind::lookup || !field->lookupSource) {
            clearedOnRecalculation.push_back(field->index_);
            continue;
        }
        Dataset& source = *field->lookupSource;
        // An unknown name raises missingObject here, before open() has fetched any row.
        const LookupLink link{&self.fieldByName(field->keyField), &source.fieldByName(field->lookupKey),
                              &source.fieldByName(field->lookupResult)};
        lookupLinks[size_t(field->index_)] = link;
        auto group = std::find_if(lookupGroups.begin(), lookupGroups.end(), [&](const LookupGroup& g) {
            return g.key == link.key && g.source == &source && g.sourceKey == link.sourceKey;
        });
        // Inserting may move the vector's elements, so the iterator is taken from insert() and the
        // old one is not used again.
        if (group == lookupGroups.end())
            group = lookupGroups.insert(lookupGroups.end(), {link.key, &source, link.sourceKey, {}});
        group->members.push_back({field->index_, field, link.result});
    }
}

// Goes to a row, or to none with -1, and clears both end flags. Callers that land on an end
// therefore set bof or eof after this call. It does not settle an edit; that must happen before.
void Dataset::Impl::moveTo(int index) {
    current = index;
    bof = eof = false;
    recalculate();
}

// Ends a running edit before the dataset moves: a changed row is posted, an untouched one
// cancelled. When the post raises, the caller's move does not take place and the edit stays open.
void Dataset::Impl::checkBrowseMode() {
    if (self.state_ != DatasetState::edit && self.state_ != DatasetState::insert) return;
    if (modified)
        self.post();
    else
        self.cancel();
}

// The first key that differs decides. With "Name;Year desc", ("A", 2003) comes before ("A", 2001),
// and both before ("B", 2010). Rows equal in every key give false both ways, as the sort
// algorithms require.
bool Dataset::Impl::rowLess(const DatasetRow& a, const DatasetRow& b) const {
    for (const SortKey& key : sortKeys) {
        const int c = compareValues(a.values[size_t(key.storedIndex)], b.values[size_t(key.storedIndex)]);
        if (c != 0) return key.descending ? c > 0 : c < 0;
    }
    return false;
}

void Dataset::Impl::sortRows() {
    if (sortKeys.empty()) return;
    // Stable, so rows with equal keys keep the order in which the statement returned them.
    std::stable_sort(rows.begin(), rows.end(), [this](const auto& a, const auto& b) { return rowLess(*a, *b); });
}

// Moves one new or changed row to its sorted place and makes it current. The other rows must
// already be in order, because the place is found by binary search. With keys 1, 3, 5 and a new 3
// at index 3, upper_bound gives index 2, after the equal row.
void Dataset::Impl::placeRow(int index) {
    if (sortKeys.empty()) {
        current = index;
        return;
    }
    std::unique_ptr<DatasetRow> row = std::move(rows[size_t(index)]);
    rows.erase(rows.begin() + index);
    const auto at = std::upper_bound(rows.begin(), rows.end(), row,
                                     [this](const auto& a, const auto& b) { return rowLess(*a, *b); });
    // Taken before the insertion, which invalidates the iterator.
    current = int(at - rows.begin());
    rows.insert(at, std::move(row));
}

// Reads a list such as "Name; Year desc" into sort keys. Blanks and empty parts are skipped, and a
// part without a direction sorts ascending.
void Dataset::Impl::parseIndexFieldNames() {
    sortKeys.clear();
    const QStringList names = self.indexFieldNames_.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString name : names) {
        name = name.trimmed();
        bool descending = false;
        // The blank belongs to the suffix, so a field whose name merely ends in "desc" keeps its
        // name.
        if (name.endsWith(QLatin1String(" desc"), Qt::CaseInsensitive)) {
            descending = true;
            name.chop(5);
        } else if (name.endsWith(QLatin1String(" asc"), Qt::CaseInsensitive)) {
            name.chop(4);
        }
        name = name.trimmed();
        if (name.isEmpty()) continue;
        Field& field = self.fieldByName(name);
        // rowLess reads the keys straight from the rows' stored values, where lookup and
        // calculated fields have no place.
        if (field.kind() != FieldKind::stored)
            fail(QStringLiteral("Field '%1' cannot be a sort field").arg(field.name()));
        sortKeys.push_back({field.index_, descending});
    }
}

// ---- Dataset --------------------------------------------------------------------------------

Dataset::Dataset(Connection* connection, QString name)
    : connection_(connection), name_(std::move(name)), impl_(std::make_unique<Impl>(*this)) {}

Dataset::~Dataset() = default;

// Closing first drops an unposted edit and unapplied cached changes. The update table is left as
// it was, so one set earlier also holds for the new statement.
void Dataset::setSql(const QString& sql, const Params& params) {
    if (isActive()) close();
    sql_ = sql;
    params_ = params;
}

void Dataset::setTableName(const QString& table) {
    setSql(QStringLiteral("select * from ") + quoteIdentifier(table));
    updateTable_ = table;
}

// Stored fields are numbered in the order they are added, and that number is also the position of
// their value in a row. The dataset must be closed, since held rows would lack a value for the new
// field.
Field& Dataset::addField(const QString& name, DataType type, int size, const QString& label,
                         const QString& displayFormat) {
    if (isActive()) impl_->fail(kOpen);
    auto field = std::make_unique<Field>(this, name, type, FieldKind::stored, size);
    field->displayLabel = label;
    field->displayFormat = displayFormat;
    field->index_ = int(impl_->stored.size());
    impl_->stored.push_back(field.get());
    impl_->statements.reset();
    // A remembered name may now mean another field: "ab" resolved to "AB" until a field spelt
    // exactly "ab" was added.
    impl_->forgetFieldNames();
    // The field lives on the heap, so the returned reference stays valid while more fields are
    // added.
    fields_.push_back(std::move(field));
    return *fields_.back();
}

// The names are only stored here and are checked when the dataset opens. `source` is kept as a
// pointer and must outlive its use by this dataset.
Field& Dataset::addLookupField(const QString& name, DataType type, const QString& keyField, Dataset& source,
                               const QString& sourceKey, const QString& resultField, const QString& label) {
    if (isActive()) impl_->fail(kOpen);
    auto field = std::make_unique<Field>(this, name, type, FieldKind::lookup);
    field->displayLabel = label;
    field->keyField = keyField;
    field->lookupSource = &source;
    field->lookupKey = sourceKey;
    field->lookupResult = resultField;
    field->index_ = int(impl_->computed.size());
    impl_->computed.push_back(field.get());
    impl_->forgetFieldNames();
    fields_.push_back(std::move(field));
    return *fields_.back();
}

Field& Dataset::addCalculatedField(const QString& name, DataType type, const QString& label, int size) {
    if (isActive()) impl_->fail(kOpen);
    auto field = std::make_unique<Field>(this, name, type, FieldKind::calculated, size);
    field->displayLabel = label;
    // Lookup and calculated fields share one numbering, separate from the stored fields; it
    // indexes computedValues.
    field->index_ = int(impl_->computed.size());
    impl_->computed.push_back(field.get());
    impl_->forgetFieldNames();
    fields_.push_back(std::move(field));
    return *fields_.back();
}

// Prefers the exact spelling over one that differs in case, and remembers the result under the
// spelling asked for. Names that are not found are not remembered.
Field* Dataset::findField(const QString& name) const {
    if (Field* known = impl_->fieldsByName.value(name)) return known;
    Field* found = nullptr;
    for (const auto& field : fields_)
        if (field->name() == name) {
            found = field.get();
            break;
        }
    if (!found)
        for (const auto& field : fields_)
            if (field->name().compare(name, Qt::CaseInsensitive) == 0) {
                found = field.get();
                break;
            }
    if (found) impl_->fieldsByName.insert(name, found);
    return found;
}

Field& Dataset::fieldByName(const QString& name) const {
    if (Field* field = findField(name)) return *field;
    impl_->fail(QStringLiteral("Field '%1' not found").arg(name), ErrorKind::missingObject);
}

// Spares repeated calls with the same literal the conversion to QString and the search by name.
Field& Dataset::fieldByName(const char* name) const {
    // The address is only a hint: the name is compared on every hit, so a pointer that now
    // holds another text (or a name spelt in another case) takes the general path.
    const auto known = impl_->fieldsByLiteral.constFind(name);
    if (known != impl_->fieldsByLiteral.cend() && std::strcmp(known->name.constData(), name) == 0) return *known->field;
    Field& field = fieldByName(QString::fromUtf8(name));
    // Keeps its own copy of the text, so a buffer reused at the same address is compared with what
    // it held before, not with itself.
    impl_->fieldsByLiteral.insert(name, {&field, QByteArray(name)});
    return field;
}

bool Dataset::isActive() const { return state_ != DatasetState::inactive; }

void Dataset::open() {
    // The `opening` flag ends circles: when two datasets look each other up, the second asks the
    // first to open, which returns at once because it is already opening.
    if (isActive() || impl_->opening) return;
    impl_->opening = true;
    const auto done = qScopeGuard([this] { impl_->opening = false; });

    // The opening rule: lookup sources first, recursively; an open source keeps its rows.
    for (const auto& field : fields_) {
        if (field->kind() != FieldKind::lookup) continue;
        Dataset* source = field->lookupSource;
        // A dataset may be its own lookup source; it is then not opened a second time.
        if (source && source != this && !source->isActive()) source->open();
    }
    Impl& d = *impl_;
    d.resolveLookups();

    if (connection_) {
        d.fetchRows();
    } else {
        // Without a connection nothing is fetched: the rows held from before are shown again, and
        // no field belongs to a database table.
        d.columnRelation.assign(d.stored.size(), QString());
    }
    // After the fetch, because a dataset without declared fields receives the fields these names
    // refer to only there.
    d.parseIndexFieldNames();
    d.sortRows();
    // Must have its full size before moveTo, whose recalculation writes into it by index.
    d.computedValues.assign(d.computed.size(), QVariant());
    d.buffer.clear();
    d.modified = false;
    // Set once fetching and sorting have succeeded, so a failure there leaves the dataset closed;
    // set before moveTo, since recalculation does nothing while inactive.
    state_ = DatasetState::browse;
    d.moveTo(d.rows.empty() ? -1 : 0);
    d.bof = true;
    d.eof = d.rows.empty();
}

// Runs the statement and replaces the held rows with its result. On failure the held rows
// stay as they were.
void Dataset::Impl::fetchRows() {
    Impl& d = *this;
    Dataset& s = self;
    if (s.sql_.trimmed().isEmpty()) d.fail(QStringLiteral("%1: No SQL statement").arg(s.name_));
    std::unique_ptr<Cursor> cursor = s.connection_->openCursor(s.sql_, s.params_);
    const std::vector<ColumnInfo>& columns = cursor->columns();

    // A refresh finds the fields already made and keeps them, so pointers to them survive it.
    if (s.fields_.empty()) {
        // No persistent fields: every column becomes a stored field until the dataset closes.
        for (const ColumnInfo& column : columns) {
            auto field = std::make_unique<Field>(&s, column.name, column.type, FieldKind::stored, column.size);
            field->index_ = int(d.stored.size());
            d.stored.push_back(field.get());
            s.fields_.push_back(std::move(field));
        }
        d.dynamicFields = true;
        d.statements.reset();
        d.forgetFieldNames();
    }

    const size_t count = d.stored.size();
    std::vector<int> columnOf(count);
    std::vector<bool> convert(count);
    std::vector<QString> relation(count);
    for (size_t i = 0; i < count; ++i) {
        const Field& field = *d.stored[i];
        // Matched by name, so the order of the select's columns is free and columns without a
        // field are ignored.
        const int column = findColumn(columns, field.name());
        if (column < 0)
            d.fail(QStringLiteral("%1: Field '%2' not found").arg(s.name_, field.name()), ErrorKind::missingObject);
        const ColumnInfo& info = columns[size_t(column)];
        if (!compatible(field.dataType(), info.type))
            d.fail(QStringLiteral("%1: Type mismatch for field '%2', expecting: %3 actual: %4")
                       .arg(s.name_, field.name(), typeName(field.dataType(), field.size()),
                            typeName(info.type, info.size)));
        columnOf[i] = column;
        // True within one family when the exact types differ, such as an integer field over a
        // smallint column.
        convert[i] = info.type != field.dataType();
        relation[i] = info.relation;
    }

    std::vector<std::unique_ptr<DatasetRow>> rows;
    while (cursor->fetch()) {
        auto row = std::make_unique<DatasetRow>();
        row->values.resize(count);
        for (size_t i = 0; i < count; ++i) {
            QVariant value = cursor->value(columnOf[i]);
            // BLOB references pass unchanged, as their contents are read on demand by storedValue.
            if (convert[i] && !value.isNull() && !isBlobRef(value)) value = convertTo(value, d.stored[i]->dataType());
            row->values[i] = std::move(value);
        }
        rows.push_back(std::move(row));
    }

    d.rows = std::move(rows);
    // The written columns depend on the tables the result columns come from: the prepared
    // insert and update stay while they are the same (re-running a search by code keeps them).
    if (d.columnRelation != relation) d.statements.reset();
    d.columnRelation = std::move(relation);
    // The one table all columns come from, ignoring columns without a table such as expressions:
    // "A", "", "A" gives "A", while "A", "B" gives none.
    d.inferredTable.clear();
    for (const QString& table : d.columnRelation) {
        if (table.isEmpty()) continue;
        if (d.inferredTable.isEmpty()) {
            d.inferredTable = table;
        } else if (d.inferredTable != table) {
            d.inferredTable.clear();  // several tables: no update table unless one is set
            break;
        }
    }
    d.pendingDeletes.clear();
    d.pendingChanges = 0;
}

// Drops a running edit without posting it. A dataset without a connection keeps its rows, and
// shows them again at the next open().
void Dataset::close() {
    if (!isActive()) return;
    Impl& d = *impl_;
    state_ = DatasetState::inactive;
    d.buffer.clear();
    d.modified = false;
    d.computedValues.clear();
    d.current = -1;
    d.bof = d.eof = true;
    if (connection_) {
        // The rows (and any unapplied cached change) belong to the statement that was run.
        d.rows.clear();
        d.pendingDeletes.clear();
        d.pendingChanges = 0;
    }
    if (d.dynamicFields) {
        // The name caches point to these fields, so they are emptied before the fields are
        // destroyed. References a caller obtained from a dynamic dataset end here too.
        d.forgetFieldNames();
        fields_.clear();
        d.stored.clear();
        d.computed.clear();
        d.dynamicFields = false;
        d.statements.reset();
    }
}

// Empties the memory only: nothing is deleted in the database, pending cached changes are
// forgotten, and the dataset stays open.
void Dataset::emptyRows() {
    Impl& d = *impl_;
    d.requireActive();
    state_ = DatasetState::browse;
    d.buffer.clear();
    d.modified = false;
    d.rows.clear();
    d.pendingDeletes.clear();
    d.pendingChanges = 0;
    d.computedValues.assign(d.computed.size(), QVariant());
    d.moveTo(-1);
    d.bof = d.eof = true;
}

// A select or "with" statement opens the dataset on its result; others go to the connection. In
// both cases the dataset is closed first and its SQL replaced.
void Dataset::execute(const QString& sql, const Params& params) {
    setSql(sql, params);
    if (returnsRows(sql)) {
        open();
        return;
    }
    if (!connection_) impl_->fail(QStringLiteral("%1: No connection to run the statement").arg(name_));
    connection_->execute(sql, params);
}

// Runs the statement again and tries to stay on the same row, found by the value of the stored
// field "Aa", or else by position.
void Dataset::refresh() {
    Impl& d = *impl_;
    d.requireActive();
    d.checkBrowseMode();
    // Fetching replaces the rows and forgets pending changes, so they must be applied or cancelled
    // first.
    if (updatesPending()) d.fail(QStringLiteral("%1: Cannot refresh a dataset with pending cached updates").arg(name_));
    if (!connection_) {
        d.recalculate();
        return;
    }
    Field* aa = findField(QStringLiteral("Aa"));
    if (aa && aa->kind() != FieldKind::stored) aa = nullptr;
    // Copied before fetchRows discards the row it comes from.
    const QVariant key = aa && d.current >= 0 ? d.rows[size_t(d.current)]->values[size_t(aa->index_)] : QVariant();
    const int position = d.current;

    d.fetchRows();
    d.sortRows();
    int target = -1;
    if (!key.isNull()) {
        for (size_t i = 0; i < d.rows.size(); ++i)
            if (sameValue(d.rows[i]->values[size_t(aa->index_)], key)) {
                target = int(i);
                break;
            }
    }
    // The old position is held within the new rows: index 4 with three rows left becomes 2, and -1
    // becomes 0.
    if (target < 0 && !d.rows.empty()) target = std::clamp(position, 0, int(d.rows.size()) - 1);
    d.moveTo(target);
    d.eof = d.bof = d.rows.empty();
}

// ---- navigation -----------------------------------------------------------------------------

void Dataset::first() {
    Impl& d = *impl_;
    d.requireActive();
    d.checkBrowseMode();
    d.moveTo(d.rows.empty() ? -1 : 0);
    d.bof = true;
    d.eof = d.rows.empty();
}

// On the last row the position stays and eof turns true. With two rows, the first call reaches row
// two with eof still false and the second sets it, so a loop until eof visits both.
void Dataset::next() {
    Impl& d = *impl_;
    d.requireActive();
    // Posting may move the edited row to another sorted place; the step is then taken from there.
    d.checkBrowseMode();
    if (d.current + 1 < int(d.rows.size())) {
        d.moveTo(d.current + 1);
    } else {
        d.eof = true;
        d.bof = d.rows.empty();
    }
}

void Dataset::prior() {
    Impl& d = *impl_;
    d.requireActive();
    d.checkBrowseMode();
    if (d.current > 0) {
        d.moveTo(d.current - 1);
    } else {
        d.bof = true;
        d.eof = d.rows.empty();
    }
}

void Dataset::last() {
    Impl& d = *impl_;
    d.requireActive();
    d.checkBrowseMode();
    // With no rows this is -1, the position that stands for no row.
    d.moveTo(int(d.rows.size()) - 1);
    d.eof = true;
    d.bof = d.rows.empty();
}

// A closed dataset is at both ends, so a loop over it stops at once.
bool Dataset::eof() const { return !isActive() || impl_->eof; }
bool Dataset::bof() const { return !isActive() || impl_->bof; }

// A new row in the buffer counts as content even when no row is held; recordCount() leaves it out
// until it is posted.
bool Dataset::isEmpty() const { return !isActive() || (impl_->rows.empty() && !impl_->editing()); }

int Dataset::recordCount() const { return isActive() ? int(impl_->rows.size()) : 0; }

// Counts from 1; 0 means closed, no row, or a new row not yet posted.
int Dataset::recNo() const {
    if (!isActive()) return 0;
    const DatasetState s = state_ == DatasetState::calcFields ? impl_->stateBeforeCalc : state_;
    if (s == DatasetState::insert) return 0;
    return impl_->current + 1;
}

void Dataset::moveTo(int recNo) {
    Impl& d = *impl_;
    d.requireActive();
    d.checkBrowseMode();
    if (d.rows.empty()) return;
    // Numbers out of range go to the nearest row: with ten rows, 0 gives the first and 99 the
    // tenth. Both end flags stay false even there, unlike after first() and last().
    d.moveTo(std::clamp(recNo - 1, 0, int(d.rows.size()) - 1));
}

// ---- searches -------------------------------------------------------------------------------

bool Dataset::locate(const QString& fieldName, const QVariant& value) {
    Impl& d = *impl_;
    d.requireActive();
    Field& field = fieldByName(fieldName);
    d.checkBrowseMode();
    QVariant wanted;
    if (!value.isNull()) {
        try {
            // Converted once to the field's type, so the text "12" finds the whole number 12.
            wanted = convertTo(value, field.dataType());
        } catch (const ConvertError&) {
            return false;  // no row can hold a value that is not of the field's type
        }
        // A null `wanted` means "look for empty fields" below, so a value that only became null by
        // conversion must not get that far.
        if (wanted.isNull()) return false;  // an empty text given for a number or date
    }
    auto matches = [&](const QVariant& v) { return wanted.isNull() ? v.isNull() : sameValue(v, wanted); };

    if (field.kind() == FieldKind::calculated) {
        // Calculated values exist for the current row only: visit the rows.
        const int start = d.current;
        for (size_t i = 0; i < d.rows.size(); ++i) {
            // Each step recalculates, so onCalcFields runs for every row up to the match, and the
            // search ends by returning to the starting row if there is none.
            d.moveTo(int(i));
            if (matches(d.computedValues[size_t(field.index_)])) return true;
        }
        d.moveTo(start);
        return false;
    }
    for (size_t i = 0; i < d.rows.size(); ++i) {
        // Read without moving, so no events run. A BLOB field is loaded for each row passed, and a
        // lookup field scans its source once per row.
        if (matches(d.fieldValueOfRow(field, d.rows[i]->values))) {
            d.moveTo(int(i));
            return true;
        }
    }
    return false;
}

// Compares the value as text, with case, from the first row on. An empty prefix matches the first
// row.
bool Dataset::locatePartial(const QString& fieldName, const QString& prefix) {
    Impl& d = *impl_;
    d.requireActive();
    Field& field = fieldByName(fieldName);
    d.checkBrowseMode();
    for (size_t i = 0; i < d.rows.size(); ++i) {
        const QVariant v = d.fieldValueOfRow(field, d.rows[i]->values);
        if (valueToString(v, field.dataType()).startsWith(prefix, Qt::CaseSensitive)) {
            d.moveTo(int(i));
            return true;
        }
    }
    return false;
}

void Dataset::setIndexFieldNames(const QString& names) {
    Impl& d = *impl_;
    if (!isActive()) {
        // While closed the names are only kept; open() checks them.
        indexFieldNames_ = names;
        return;
    }
    d.checkBrowseMode();
    const QString previous = indexFieldNames_;
    indexFieldNames_ = names;
    try {
        d.parseIndexFieldNames();
    } catch (...) {
        indexFieldNames_ = previous;
        // The failed parse may have left some of the new keys, so the previous ones are built
        // again before the error goes on.
        d.parseIndexFieldNames();
        throw;
    }
    // The current row stays current in the new order.
    const DatasetRow* currentRow = d.current >= 0 ? d.rows[size_t(d.current)].get() : nullptr;
    // Sorting moves the owning pointers, not the rows, so the address still finds the current row
    // afterwards. An empty list of names leaves the present order and does not bring back the
    // fetched one.
    d.sortRows();
    for (size_t i = 0; i < d.rows.size(); ++i)
        if (d.rows[i].get() == currentRow) d.current = int(i);
}

// ---- editing --------------------------------------------------------------------------------

void Dataset::append() {
    Impl& d = *impl_;
    d.requireActive();
    d.checkBrowseMode();
    // Where cancel() goes back to; -1 when there was no row.
    d.insertReturnTo = d.current;
    d.buffer.assign(d.stored.size(), QVariant());
    d.modified = false;
    state_ = DatasetState::insert;
    d.bof = false;
    d.eof = true;
    try {
        d.recalculate();
        if (onNewRecord) onNewRecord(*this);
    } catch (...) {
        // A failed new-record event leaves no new row behind.
        state_ = DatasetState::browse;
        d.buffer.clear();
        d.modified = false;
        // Comes after the return to browse state, so that the old row is recalculated and not the
        // discarded buffer.
        d.moveTo(d.insertReturnTo);
        throw;
    }
    d.modified = false;  // what the event set does not count as a change by the caller
}

void Dataset::edit() {
    Impl& d = *impl_;
    d.requireActive();
    if (state_ == DatasetState::edit || state_ == DatasetState::insert) return;
    if (d.current < 0 || d.rows.empty()) d.fail(kEmpty);
    // A copy, so cancel() has nothing to undo. BLOB references are copied unread.
    d.buffer = d.rows[size_t(d.current)]->values;
    d.modified = false;
    state_ = DatasetState::edit;
}

// The database is written before memory changes: when the write raises, the buffer and the state
// remain, and the caller can correct the values and post again or cancel.
void Dataset::post() {
    Impl& d = *impl_;
    d.requireActive();
    if (state_ != DatasetState::edit && state_ != DatasetState::insert) d.fail(kNotEditing);
    if (beforePost) beforePost(*this);
    if (state_ != DatasetState::edit && state_ != DatasetState::insert) return;  // the event cancelled

    // With cached updates the change is only marked for applyUpdates(); without a connection the
    // rows in memory are all there is.
    const bool immediate = connection_ && !cachedUpdates_;
    if (state_ == DatasetState::insert) {
        if (immediate) d.writeInsert(d.buffer);
        auto row = std::make_unique<DatasetRow>();
        row->values = std::move(d.buffer);
        if (cachedUpdates_) {
            row->status = RowStatus::inserted;
            ++d.pendingChanges;
        }
        d.rows.push_back(std::move(row));
        d.placeRow(int(d.rows.size()) - 1);
    } else {
        DatasetRow& row = *d.rows[size_t(d.current)];
        if (immediate) d.writeUpdate(row.values, d.buffer);
        // Only the first change keeps the original values, which the database still holds. A
        // second edit leaves them and the count alone, and an inserted row stays inserted.
        if (cachedUpdates_ && row.status == RowStatus::unchanged) {
            row.original = std::make_unique<RowValues>(std::move(row.values));
            row.status = RowStatus::modified;
            ++d.pendingChanges;
        }
        row.values = std::move(d.buffer);
        d.placeRow(d.current);
    }
    d.buffer = RowValues();
    d.modified = false;
    // Must precede moveTo, so that the values are recalculated from the posted row and not from
    // the emptied buffer.
    state_ = DatasetState::browse;
    d.moveTo(d.current);
}

void Dataset::cancel() {
    Impl& d = *impl_;
    if (state_ != DatasetState::edit && state_ != DatasetState::insert) return;
    // An insert returns to the row that was current before append(); an edit stays where it is.
    const int back = state_ == DatasetState::insert ? d.insertReturnTo : d.current;
    d.buffer.clear();
    d.modified = false;
    state_ = DatasetState::browse;
    d.moveTo(back);
    d.eof = d.bof = d.rows.empty();
}

// In an unposted insert this just cancels the new row. Otherwise a running edit is dropped and the
// held row deleted.
void Dataset::deleteRecord() {
    Impl& d = *impl_;
    d.requireActive();
    if (state_ == DatasetState::insert) {
        cancel();
        return;
    }
    cancel();
    if (d.current < 0 || d.rows.empty()) d.fail(kEmpty);
    DatasetRow& row = *d.rows[size_t(d.current)];
    if (cachedUpdates_) {
        // An inserted row never reached the database, so it is only uncounted. A modified one is
        // recorded with its original values, as the database knows it, and turns from a pending
        // change into a pending delete.
        switch (row.status) {
        case RowStatus::inserted: --d.pendingChanges; break;
        case RowStatus::modified:
            d.pendingDeletes.push_back(std::move(*row.original));
            --d.pendingChanges;
            break;
        case RowStatus::unchanged: d.pendingDeletes.push_back(row.values); break;
        }
    } else if (connection_) {
        // Before the row leaves memory, so a failed delete keeps it.
        d.writeDelete(row.values);
    }
    d.rows.erase(d.rows.begin() + d.current);
    // The following row moves into the gap and becomes current. Deleting index 2 of three rows
    // gives 1, and deleting the only row gives -1.
    d.moveTo(std::min(d.current, int(d.rows.size()) - 1));
    d.eof = d.bof = d.rows.empty();
}

bool Dataset::modified() const { return impl_->editing() && impl_->modified; }

// ---- cached updates -------------------------------------------------------------------------

void Dataset::setCachedUpdates(bool cached) {
    if (cached == cachedUpdates_) return;
    if (updatesPending())
        impl_->fail(QStringLiteral("%1: Cannot change the update mode while updates are pending").arg(name_));
    cachedUpdates_ = cached;
}

// Deletes are counted apart because their rows are no longer among the held ones.
bool Dataset::updatesPending() const { return impl_->pendingChanges > 0 || !impl_->pendingDeletes.empty(); }

void Dataset::applyUpdates() {
    Impl& d = *impl_;
    d.requireActive();
    // A changed row still in the buffer is posted first and so joins the updates applied here.
    d.checkBrowseMode();
    if (!updatesPending()) return;
    if (connection_) d.applyPending();
    // Reached only when applyPending() has not raised.
    d.markApplied();
}

// Restores the rows as they were before the pending changes: inserted ones go, modified ones get
// their original values, deleted ones return. A running edit is cancelled, not posted.
void Dataset::cancelUpdates() {
    Impl& d = *impl_;
    if (!isActive()) return;
    cancel();
    if (!updatesPending()) return;
    // Used only for comparing addresses. The old rows live until `kept` replaces them, so a row
    // made here cannot take the address of a discarded one.
    const DatasetRow* currentRow = d.current >= 0 ? d.rows[size_t(d.current)].get() : nullptr;
    std::vector<std::unique_ptr<DatasetRow>> kept;
    kept.reserve(d.rows.size() + d.pendingDeletes.size());
    for (auto& row : d.rows) {
        if (row->status == RowStatus::inserted) continue;
        if (row->status == RowStatus::modified) row->values = std::move(*row->original);
        row->status = RowStatus::unchanged;
        row->original.reset();
        kept.push_back(std::move(row));
    }
    // Deleted rows come back at the end; the sort below puts them in place when there are sort
    // keys.
    for (RowValues& values : d.pendingDeletes) {
        auto row = std::make_unique<DatasetRow>();
        row->values = std::move(values);
        kept.push_back(std::move(row));
    }
    d.rows = std::move(kept);
    d.pendingDeletes.clear();
    d.pendingChanges = 0;
    d.sortRows();
    // The first row is the fallback when the current row was an insert that is now gone.
    int target = d.rows.empty() ? -1 : 0;
    for (size_t i = 0; i < d.rows.size(); ++i)
        if (d.rows[i].get() == currentRow) target = int(i);
    d.moveTo(target);
}

void Dataset::recalculate() { impl_->recalculate(); }

}  // namespace velka::db
