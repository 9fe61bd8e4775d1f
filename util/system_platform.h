// The parts of util/system.h that differ between Linux and Windows (system_posix.cpp,
// system_windows.cpp), for system.cpp only.
#pragma once

#include <QString>
#include <functional>

#include "util/system.h"

namespace velka {

// `path` absolute and clean, ending with "/".
QString absoluteFolder(const QString& path);

// The data folder when neither --home, $VELKA_HOME nor a service's state folder names one.
// `programFolder` is absolute and ends with "/".
DataFolder defaultDataFolder(const std::function<QString(const char* name)>& variable, const QString& programFolder);

}  // namespace velka
