// Pins the process-wide format settings for one test and puts the previous ones back after it.
#pragma once

#include "util/format_settings.h"

namespace velka::test {

class FormatSettingsGuard {
public:
    explicit FormatSettingsGuard(const FormatSettings& settings = FormatSettings::greek()) : saved_(formatSettings()) {
        formatSettings() = settings;
    }
    ~FormatSettingsGuard() { formatSettings() = saved_; }
    FormatSettingsGuard(const FormatSettingsGuard&) = delete;
    FormatSettingsGuard& operator=(const FormatSettingsGuard&) = delete;

private:
    FormatSettings saved_;
};

}  // namespace velka::test
