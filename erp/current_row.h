// Fields as the hooks reach them: by a name written in the code, and on the row another
// dataset is on, where a closed dataset, or one with no row, reads as an empty (NULL) value
// instead of raising.
#pragma once

#include "db/dataset.h"

#include <QVariant>

namespace velka::erp {

inline db::Field& field(db::Dataset& ds, const char* name) { return ds.fieldByName(name); }

inline bool hasCurrentRow(const db::Dataset& ds) {
    if (!ds.isActive()) return false;
    const db::DatasetState state = ds.state();
    return state == db::DatasetState::edit || state == db::DatasetState::insert || !ds.isEmpty();
}

// The value of `name` in the current row of `ds`, or NULL when there is no current row.
inline QVariant currentValue(const db::Dataset& ds, const char* name) {
    if (!hasCurrentRow(ds)) return {};
    return ds.fieldByName(name).value();
}

}  // namespace velka::erp
