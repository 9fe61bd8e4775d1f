// The tables the imports write, as a run and the installation checks handle them: the stored,
// writable columns a table needs, and the edits a failed run leaves behind to drop.
#pragma once

#include "db/dataset.h"

#include <QString>
#include <vector>

namespace velka::erp {

// A table the imports read or write, with the stored, writable columns they need in it.
struct ImportedTable {
    struct Column {
        QString name;
        db::DataType type;
    };
    QString name;
    std::vector<Column> columns;
};

// The table of `dataset` with its stored, writable fields.
ImportedTable importedTableOf(const db::Dataset& dataset);

// What a table holds after its edits were dropped: the rows as they were, or read again.
enum class RowsAfterDrop { kept, readAgain };

// Drops the edit under way of `dataset` and, with RowsAfterDrop::readAgain, reads its rows
// again (a posted row may be gone). A dataset that fails to do so is closed; the next run opens
// it again. Raises nothing.
void dropPendingEdit(db::Dataset& dataset, RowsAfterDrop rows) noexcept;

}  // namespace velka::erp
