// The stored columns of an imported table and the dropping of a failed run's edits.
#include "erp/imported_table.h"

namespace velka::erp {

ImportedTable importedTableOf(const db::Dataset& dataset) {
    ImportedTable table{dataset.name(), {}};
    for (const auto& f : dataset.fields())
        if (f->kind() == db::FieldKind::stored && !f->readOnly) table.columns.push_back({f->name(), f->dataType()});
    return table;
}

void dropPendingEdit(db::Dataset& dataset, RowsAfterDrop rows) noexcept {
    try {
        if (dataset.state() == db::DatasetState::edit || dataset.state() == db::DatasetState::insert) dataset.cancel();
        if (rows == RowsAfterDrop::readAgain && dataset.isActive()) dataset.refresh();
    } catch (...) {
        try {
            dataset.close();
        } catch (...) {
            // Closing only drops memory; a dataset that refuses stays as it is.
        }
    }
}

}  // namespace velka::erp
