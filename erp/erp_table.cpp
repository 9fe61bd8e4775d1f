/*
 * The calls work on the one dataset the handle refers to, so two handles on the same dataset share
 * its current row, loaded rows and edit state. A write runs as a search, then beginEdit on a hit
 * or beginNew on a miss, then set or setText, and at the end post or cancel. Columns are read from
 * and written to whichever row is current at that moment.
 */
#include "erp/erp_table.h"

#include "db/connection.h"

namespace velka::erp {

bool ErpTable::findByCode(const QString& code) {
    dataset_.execute(QStringLiteral("select * from \"%1\" where \"Kvdikos\" = ?").arg(dataset_.name()), {code});
    return !dataset_.isEmpty();
}

bool ErpTable::findByCodeOrNumberNew(const QString& code, RecordHooks& hooks) {
    db::Connection* connection = dataset_.connection();
    // With no connection or a closed dataset no number is reserved; the plain search answers
    // alone.
    if (!connection || !dataset_.isActive()) return findByCode(code);
    // A generator stepped by 0 answers without moving: a row that is there takes no number.
    const std::vector<QVariant> row = connection->queryRow(
        QStringLiteral("select d.found, gen_id(%1, iif(d.found is null, 1, 0)) from (select (select first 1 1 from "
                       "\"%2\" where \"Kvdikos\" = ?) as found from rdb$database) d")
            .arg(RecordHooks::generatorName(dataset_), dataset_.name()),
        {code});
    // rdb$database holds one row, so the query answers on a miss too. With the generator at 41, a
    // miss gives null and 42, a hit gives 1 and 41.
    if (row[0].isNull()) {
        dataset_.emptyRows();
        // The generator has already moved to this number; the hooks keep it for the new row, which
        // would otherwise draw another.
        hooks.reserveTakenNumbers(dataset_, row[1].toLongLong(), 1);
        return false;
    }
    return findByCode(code);
}

bool ErpTable::locate(const QString& column, const QVariant& value) { return dataset_.locate(column, value); }

void ErpTable::refresh() { dataset_.refresh(); }

void ErpTable::refreshIfOpen() {
    if (dataset_.isActive()) dataset_.refresh();
}

void ErpTable::beginNew() { dataset_.append(); }

void ErpTable::beginEdit() { dataset_.edit(); }

bool ErpTable::isEditing() const {
    return dataset_.state() == db::DatasetState::edit || dataset_.state() == db::DatasetState::insert;
}

void ErpTable::post() { dataset_.post(); }

void ErpTable::cancel() { dataset_.cancel(); }

void ErpTable::dropPendingEdit() {
    if (isEditing()) dataset_.cancel();
}

void ErpTable::set(const QString& column, const QVariant& value) { dataset_.fieldByName(column).setValue(value); }

void ErpTable::setText(const QString& column, const QString& text) { dataset_.fieldByName(column).setAsString(text); }

QVariant ErpTable::value(const QString& column) const { return dataset_.fieldByName(column).value(); }

QString ErpTable::text(const QString& column) const { return dataset_.fieldByName(column).asString(); }

double ErpTable::number(const QString& column) const { return dataset_.fieldByName(column).asFloat(); }

std::vector<EditedColumn> ErpTable::editedColumns() const {
    std::vector<EditedColumn> columns;
    for (const std::unique_ptr<db::Field>& field : dataset_.fields()) {
        if (field->kind() != db::FieldKind::stored || field->readOnly || field->isNull()) continue;
        EditedColumn column{field->name(), field->dataType(), {}, 0};
        switch (field->dataType()) {
        case db::DataType::text:
        case db::DataType::fixedText: column.text = field->asString(); break;
        case db::DataType::floating: column.number = field->asFloat(); break;
        // Other types keep an empty text and 0, so a reader must check the type before using
        // either.
        default: break;
        }
        columns.push_back(std::move(column));
    }
    return columns;
}

}  // namespace velka::erp
