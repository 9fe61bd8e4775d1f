// Writing posted rows to the update table, as the ERP's own data-access components do: an
// insert names only the fields that hold a value (the others are left to the table), an update
// sets only the fields whose values changed, so a column someone else changed in the meantime
// (a counter advanced by a statement) keeps that change and BLOBs that were not touched are
// not rewritten. Statement texts are made from the field list, not from the values: rows that
// fill the same fields send the same text and the connection reuses its prepared statement;
// values travel only as parameters.
#include "db/connection.h"
#include "db/dataset_impl.h"
#include "db/text_codec.h"

#include <QStringList>
#include <optional>

namespace velka::db {

namespace {

// Whether an update may leave a column out: the edited value is the one read. A BLOB never
// read during the edit still holds its reference and has not changed.
bool unchangedForUpdate(const QVariant& before, const QVariant& after) {
    if (isBlobRef(after)) return true;
    const bool beforeNull = !before.isValid() || before.isNull();
    const bool afterNull = !after.isValid() || after.isNull();
    if (beforeNull || afterNull) return beforeNull && afterNull;
    return before.typeId() == after.typeId() && sameValue(before, after);
}

// Rows inserted together: one EXECUTE BLOCK carries the inserts of at most this many rows, and
// its input message stays below the engine's limit of 64 KB (messageBytes counts each input at
// its widest, with its alignment and null flag). A text goes in as an input of a width a step
// above its length (blockTextWidth), not of its column's: a block of short texts carries many
// more rows.
constexpr size_t kRowsPerBlock = 50;
constexpr int kBlockMessageBytes = 60 * 1024;

int findTableColumn(const std::vector<ColumnInfo>& columns, const QString& name) {
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name == name) return int(i);
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

}  // namespace

QString Dataset::Impl::updateTableName() const {
    return self.updateTable_.isEmpty() ? inferredTable : self.updateTable_;
}

const UpdateStatements& Dataset::Impl::updateStatements() {
    const QString table = updateTableName();
    if (table.isEmpty()) fail(QStringLiteral("%1: The dataset has no update table").arg(self.name_));
    if (statements && statements->table == table) return *statements;

    if (tableColumnsOf != table) {
        tableColumns = self.connection_->tableColumns(table);
        tableColumnsOf = table;
    }
    if (tableColumns.empty())
        fail(QStringLiteral("%1: Table '%2' not found").arg(self.name_, table), ErrorKind::missingObject);

    auto built = std::make_unique<UpdateStatements>();
    built->table = table;
    QStringList names;
    int aaIndex = -1;
    for (size_t i = 0; i < stored.size(); ++i) {
        const Field& field = *stored[i];
        if (field.readOnly) continue;
        // A column of another table of the statement, or an expression, is not written.
        const QString& relation = i < columnRelation.size() ? columnRelation[i] : QString();
        if (!relation.isEmpty() && relation.compare(table, Qt::CaseInsensitive) != 0) continue;
        const int column = findTableColumn(tableColumns, field.name());
        if (column < 0 || tableColumns[size_t(column)].computed) continue;
        const QString& name = tableColumns[size_t(column)].name;
        if (name.compare(QLatin1String("Aa"), Qt::CaseInsensitive) == 0) aaIndex = int(built->written.size());
        built->written.push_back(int(i));
        names.append(name);
    }
    if (built->written.empty())
        fail(QStringLiteral("%1: No field of the dataset is a column of table '%2'").arg(self.name_, table));

    QStringList conditions;
    for (const QString& name : names) {
        built->columns.push_back(quoteIdentifier(name));
        built->assignments.push_back(quoteIdentifier(name) + QStringLiteral("=?"));
    }
    if (aaIndex >= 0) {
        // The record number identifies the row.
        built->key.push_back(built->written[size_t(aaIndex)]);
        conditions.append(quoteIdentifier(names[aaIndex]) + QStringLiteral("=?"));
    } else {
        // No record number: the row is the one whose stored values are all as they were read.
        for (size_t k = 0; k < built->written.size(); ++k) {
            if (stored[size_t(built->written[k])]->dataType() == DataType::blob) continue;
            built->key.push_back(built->written[k]);
            conditions.append(quoteIdentifier(names[int(k)]) + QStringLiteral(" is not distinct from ?"));
        }
    }
    const QString target = quoteIdentifier(table);
    const QString where = conditions.join(QLatin1String(" and "));
    built->insertHead = QStringLiteral("insert into %1 ").arg(target);
    built->updateHead = QStringLiteral("update %1 set ").arg(target);
    built->updateWhere = QStringLiteral(" where ") + where;
    built->deleteSql = QStringLiteral("delete from %1 where %2").arg(target, where);
    statements = std::move(built);
    return *statements;
}

Params Dataset::Impl::paramsFor(const std::vector<int>& indexes, RowValues& values) {
    Params params;
    params.reserve(qsizetype(indexes.size()));
    for (int index : indexes) params.append(storedValue(values, index));
    return params;
}

std::vector<size_t> Dataset::Impl::filledColumns(RowValues& values) {
    const UpdateStatements& s = updateStatements();
    std::vector<size_t> filled;
    for (size_t k = 0; k < s.written.size(); ++k) {
        const QVariant& value = values[size_t(s.written[k])];
        if (value.isValid() && !value.isNull()) filled.push_back(k);
    }
    return filled;
}

int Dataset::Impl::blockTextWidth(int index, const QVariant& value) {
    const Field& field = *stored[size_t(index)];
    if (field.dataType() != DataType::text) return 0;
    const int column = findTableColumn(tableColumns, field.name());
    if (column < 0 || tableColumns[size_t(column)].charset.isEmpty()) return 0;
    const int size = tableColumns[size_t(column)].size;
    if (size <= 0) return 0;
    // A few steps of width, so the rows of a table mostly send the same statement text, which
    // is then prepared once.
    const qsizetype length = value.typeId() == QMetaType::QString ? value.toString().size() : size;
    for (const int step : {32, 128, 512})
        if (length <= step && step < size) return step;
    return size;
}

int Dataset::Impl::messageBytes(int index, const QVariant& value) {
    const Field& field = *stored[size_t(index)];
    if (field.dataType() != DataType::text) return 16;  // a number, a date or a BLOB's reference
    const int width = blockTextWidth(index, value);
    if (width > 0) return width * 4 + 4;
    const int column = findTableColumn(tableColumns, field.name());
    const int characters = column < 0 ? 0 : tableColumns[size_t(column)].size;
    return characters > 0 ? characters * 4 + 4 : kBlockMessageBytes;  // no size known: a row alone
}

void Dataset::Impl::writeInsert(RowValues& values) {
    const UpdateStatements& s = updateStatements();
    QString names, markers;
    std::vector<int> filled;
    for (const size_t k : filledColumns(values)) {
        if (!filled.empty()) {
            names += QLatin1Char(',');
            markers += QLatin1Char(',');
        }
        names += s.columns[k];
        markers += QLatin1Char('?');
        filled.push_back(s.written[k]);
    }
    const QString sql = filled.empty() ? s.insertHead + QStringLiteral("default values")
                                       : s.insertHead + QLatin1Char('(') + names + QStringLiteral(") values (") +
                                             markers + QLatin1Char(')');
    try {
        self.connection_->executeWithoutCount(sql, paramsFor(filled, values));
    } catch (const DatabaseError& e) {
        if (!e.textFault()) throw;
        throw located(e, filled, values);
    }
}

std::vector<std::vector<Dataset::Impl::PendingInsert>> Dataset::Impl::insertStatements(
    const std::vector<PendingInsert>& rows) {
    std::vector<std::vector<PendingInsert>> statements;
    std::vector<PendingInsert> block;
    int blockBytes = 0;
    const auto close = [&] {
        if (!block.empty()) statements.push_back(std::exchange(block, {}));
        blockBytes = 0;
    };
    for (const PendingInsert& row : rows) {
        Impl& d = *row.dataset;
        const UpdateStatements& s = d.updateStatements();
        const std::vector<size_t> filled = d.filledColumns(*row.values);
        int rowBytes = filled.empty() ? kBlockMessageBytes : 0;  // "default values" goes alone
        for (const size_t k : filled) {
            const int index = s.written[k];
            rowBytes += d.stored[size_t(index)]->dataType() == DataType::blob
                            ? kBlockMessageBytes
                            : d.messageBytes(index, (*row.values)[size_t(index)]);
        }
        if (!block.empty() && (block.size() == kRowsPerBlock || blockBytes + rowBytes > kBlockMessageBytes)) close();
        block.push_back(row);
        blockBytes += rowBytes;
        if (blockBytes >= kBlockMessageBytes) close();
    }
    close();
    return statements;
}

void Dataset::Impl::writeInsertStatements(const std::vector<std::vector<PendingInsert>>& statements) {
    for (const std::vector<PendingInsert>& rows : statements) {
        if (rows.size() == 1)
            rows.front().dataset->writeInsert(*rows.front().values);
        else
            writeInsertBlock(rows);
    }
}

void Dataset::Impl::writeInserts(const std::vector<PendingInsert>& rows) {
    writeInsertStatements(insertStatements(rows));
}

void Dataset::Impl::writeInsertBlock(const std::vector<PendingInsert>& rows) {
    QString inputs, body;
    Params params;
    int parameter = 0;
    for (const PendingInsert& row : rows) {
        Impl& d = *row.dataset;
        const UpdateStatements& s = d.updateStatements();
        const QString table = quoteIdentifier(d.updateTableName());
        QString names, markers;
        for (const size_t k : d.filledColumns(*row.values)) {
            const QString name = QStringLiteral("p%1").arg(++parameter);
            if (parameter > 1) inputs += QLatin1Char(',');
            const int index = s.written[k];
            const int width = d.blockTextWidth(index, (*row.values)[size_t(index)]);
            if (width > 0) {
                const int column = findTableColumn(d.tableColumns, d.stored[size_t(index)]->name());
                inputs += QStringLiteral("%1 varchar(%2) character set %3 = ?")
                              .arg(name)
                              .arg(width)
                              .arg(d.tableColumns[size_t(column)].charset);
            } else {
                inputs += QStringLiteral("%1 type of column %2.%3 = ?").arg(name, table, s.columns[k]);
            }
            if (!names.isEmpty()) {
                names += QLatin1Char(',');
                markers += QLatin1Char(',');
            }
            names += s.columns[k];
            markers += QLatin1Char(':') + name;
            params.append(d.storedValue(*row.values, s.written[k]));
        }
        body +=
            s.insertHead + QLatin1Char('(') + names + QStringLiteral(") values (") + markers + QStringLiteral(");\n");
    }
    try {
        rows.front().dataset->self.connection_->executeWithoutCount(
            QStringLiteral("execute block (") + inputs + QStringLiteral(") as begin\n") + body + QStringLiteral("end"),
            params);
    } catch (const DatabaseError& e) {
        if (!e.textFault()) throw;
        // The block is undone whole; row by row, the server's refusal names its row and field.
        for (const PendingInsert& row : rows) row.dataset->writeInsert(*row.values);
    }
}

void Dataset::Impl::writeUpdate(RowValues& oldValues, RowValues& newValues) {
    const UpdateStatements& s = updateStatements();
    QString sql = s.updateHead;
    std::vector<int> changed;
    for (size_t k = 0; k < s.written.size(); ++k) {
        const size_t index = size_t(s.written[k]);
        if (unchangedForUpdate(oldValues[index], newValues[index])) continue;
        if (!changed.empty()) sql += QLatin1Char(',');
        sql += s.assignments[k];
        changed.push_back(int(index));
    }
    if (changed.empty()) return;  // nothing to write
    sql += s.updateWhere;
    Params params = paramsFor(changed, newValues);
    params.append(paramsFor(s.key, oldValues));
    int written = 0;
    try {
        written = self.connection_->execute(sql, params);
    } catch (const DatabaseError& e) {
        if (!e.textFault()) throw;
        std::vector<int> sent = changed;
        sent.insert(sent.end(), s.key.begin(), s.key.end());
        throw located(e, sent, newValues);
    }
    // A row that is gone (deleted or renumbered by someone else) must not pass for written.
    if (written == 0) fail(QStringLiteral("%1: Update failed. Found 0 records").arg(self.name_));
}

DatabaseError Dataset::Impl::located(const DatabaseError& error, const std::vector<int>& sent, RowValues& values) {
    TextFault fault = *error.textFault();
    fault.table = updateTableName();
    if (fault.parameter > 0 && size_t(fault.parameter) <= sent.size()) {
        fault.field = stored[size_t(sent[size_t(fault.parameter - 1)])]->name();
    } else {
        // The server did not say which text: the first one its column's set cannot hold.
        for (int index : sent) {
            const QVariant& value = values[size_t(index)];
            if (value.typeId() != QMetaType::QString) continue;
            const int column = findTableColumn(tableColumns, stored[size_t(index)]->name());
            if (column < 0 || tableColumns[size_t(column)].charset.isEmpty()) continue;
            try {
                TextCodec(tableColumns[size_t(column)].charset).encode(value.toString());
            } catch (const DatabaseError& e) {
                if (!e.textFault()) continue;
                fault.charset = e.textFault()->charset;
                fault.character = e.textFault()->character;
                fault.text = e.textFault()->text;
                fault.field = stored[size_t(index)]->name();
                break;
            }
        }
    }
    for (size_t i = 0; i < stored.size(); ++i) {
        if (stored[i]->name().compare(QLatin1String("Aa"), Qt::CaseInsensitive) != 0) continue;
        const QVariant& aa = values[i];
        if (aa.isValid() && !aa.isNull())
            fault.row = QStringLiteral("\"%1\" = %2").arg(stored[i]->name(), aa.toString());
        break;
    }
    return error.withTextFault(std::move(fault));
}

void Dataset::Impl::writeDelete(RowValues& oldValues) {
    const UpdateStatements& s = updateStatements();
    self.connection_->executeWithoutCount(s.deleteSql, paramsFor(s.key, oldValues));
}

void Dataset::Impl::applyPending() {
    Connection& connection = *self.connection_;
    // One transaction for all changes, unless the caller's transaction already holds them.
    std::optional<Transaction> transaction;
    if (!connection.inTransaction()) transaction.emplace(connection);
    for (RowValues& values : pendingDeletes) writeDelete(values);
    // Inserts next to each other go together; an update keeps its place between them.
    std::vector<PendingInsert> inserts;
    for (auto& row : rows) {
        if (row->status == RowStatus::inserted) {
            inserts.push_back({this, &row->values});
            continue;
        }
        writeInserts(inserts);
        inserts.clear();
        if (row->status == RowStatus::modified) writeUpdate(*row->original, row->values);
    }
    writeInserts(inserts);
    if (transaction) transaction->commit();
}

std::vector<Dataset::Impl::PendingInsert> Dataset::Impl::pendingInserts() {
    std::vector<PendingInsert> inserts;
    for (auto& row : rows)
        if (row->status == RowStatus::inserted) inserts.push_back({this, &row->values});
    return inserts;
}

void Dataset::Impl::markApplied() {
    for (auto& row : rows) {
        row->status = RowStatus::unchanged;
        row->original.reset();
    }
    pendingDeletes.clear();
    pendingChanges = 0;
}

void Dataset::applyUpdatesTogether(const std::vector<Dataset*>& datasets, const std::function<void()>& several) {
    std::vector<Impl::PendingInsert> inserts;
    bool onlyInserts = true;
    for (Dataset* dataset : datasets) {
        Impl& d = *dataset->impl_;
        d.requireActive();
        d.checkBrowseMode();
        if (!dataset->updatesPending()) continue;
        const std::vector<Impl::PendingInsert> own = d.pendingInserts();
        onlyInserts = onlyInserts && dataset->connection_ && dataset->connection_ == datasets.front()->connection_ &&
                      d.pendingDeletes.empty() && own.size() == size_t(d.pendingChanges);
        inserts.insert(inserts.end(), own.begin(), own.end());
    }
    if (!onlyInserts) {
        if (several) several();
        for (Dataset* dataset : datasets) dataset->applyUpdates();
        return;
    }
    if (inserts.empty()) return;
    const std::vector<std::vector<Impl::PendingInsert>> statements = Impl::insertStatements(inserts);
    if (statements.size() > 1 && several) several();
    Connection& connection = *datasets.front()->connection_;
    std::optional<Transaction> transaction;
    if (!connection.inTransaction()) transaction.emplace(connection);
    Impl::writeInsertStatements(statements);
    if (transaction) transaction->commit();
    for (Dataset* dataset : datasets) dataset->impl_->markApplied();
}

}  // namespace velka::db
