/*
 * Returns the one shared settings object, built with its defaults on first call.
 */
#include "util/format_settings.h"

namespace velka {

FormatSettings& formatSettings() {
    static FormatSettings settings;
    return settings;
}

}  // namespace velka
