// The mode of every settings read or write: `save` writes the value, `restore` reads with a
// default (a missing or empty value yields the default, which the INI back ends write back).
#pragma once

#include <cstdint>

namespace velka {

enum class SettingMode : std::uint8_t { save = 0, restore = 1 };

}  // namespace velka
