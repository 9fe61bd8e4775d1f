// The reader of the preferences (erp/preferences.h) the start-up takes through the settings store.
#pragma once

#include "erp/settings_access.h"
#include "erp/startup_state.h"

#include <QString>

namespace velka::erp {

// Start-up steps 20 and 28 to 30: the preferences read through the settings store, in the order
// of the key list, with the regional formats and the colour scheme they set; what they read
// lands in the session's settings.
class PreferencesReader {
public:
    PreferencesReader(StartupState state, SettingsAccess& store) : state_(state), store_(store) {}

    void readStorePreferences();      // 20
    void readColours();               // 28
    void readRemainingPreferences();  // 29
    void completeColourScheme();      // 30

private:
    QString setting(const QString& file, const QString& section, const QString& key, const QString& defaultValue) {
        return store_.settingOrDefault(file, section, key, defaultValue);
    }

    StartupState state_;
    SettingsAccess& store_;
    QString theme_;  // [General] "theme" of the personal file; blank: none
};

}  // namespace velka::erp
