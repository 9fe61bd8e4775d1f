// The settings store as the datasets' hooks see it: one value per file name, section and key,
// read with a default (`restore`) or written (`save`). The data module implements it with its
// file and database back ends; "#" names the current user's default settings file.
#pragma once

#include "util/grid_col.h"

#include <QString>

namespace velka::erp {

class SettingsAccess {
public:
    virtual ~SettingsAccess() = default;
    // Returns the stored value or the default (`restore`), or empty text (`save`). Errors of
    // the underlying file or dataset propagate.
    virtual QString newINI(const QString& filename_, const QString& root_, const QString& key_, const QString& value_,
                           grid_col action_) = 0;
};

}  // namespace velka::erp
