// The settings store as the datasets' hooks see it: one value per file name, section and key,
// read with a default (`restore`) or written (`save`). The data module implements it with its
// file and database back ends; "#" names the current user's default settings file.
#pragma once

#include "util/setting_mode.h"

#include <QString>

namespace velka::erp {

class SettingsAccess {
public:
    virtual ~SettingsAccess() = default;
    // `restore`: the stored value, or `value` when the key is missing or empty (which the store
    // then writes back as the key's default); `save`: writes `value` and returns empty text.
    // Errors of the underlying file or dataset propagate.
    virtual QString accessSetting(const QString& file, const QString& section, const QString& key, const QString& value,
                                  SettingMode mode) = 0;

    // The stored value, or `defaultValue`, written back when the key is missing or empty.
    QString settingOrDefault(const QString& file, const QString& section, const QString& key,
                             const QString& defaultValue) {
        return accessSetting(file, section, key, defaultValue, SettingMode::restore);
    }
    void saveSetting(const QString& file, const QString& section, const QString& key, const QString& value) {
        accessSetting(file, section, key, value, SettingMode::save);
    }
};

}  // namespace velka::erp
