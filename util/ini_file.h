// The one way the system reads or writes a key of an INI file. Each call loads the whole file,
// does one read or one write, and replaces the file when it changed; nothing is cached, so a
// value another program wrote is seen at the next call. The format is that of IniDocument.
#pragma once

#include <QString>

#include "util/ini_document.h"
#include "util/setting_mode.h"

namespace velka {

// `save`: stores `value` under section/key and returns empty text. `restore`: returns the
// stored value; when it is missing or empty (length 0; spaces count as a value) stores
// `value` as the default and returns it. A missing file reads as empty; folders are not created.
// The file is replaced atomically: a failed write leaves the old file as it was. A new file is
// readable by its owner only (settings files hold passwords); a symbolic link in the file's
// place is refused, never followed.
// Raises FileError naming the path and the cause when the file cannot be written (missing
// folder, read-only file or folder, full disk), FileOpenError when an existing file cannot be
// read, and Error "EIniFileException" for a name or value a file line cannot hold.
QString IniReadWrite(const QString& fileName, const QString& section, const QString& key, const QString& value,
                     SettingMode mode);

// The whole file as IniReadWrite sees it (FileOpenError when it exists but cannot be read),
// and the atomic replacement it writes with (FileError).
IniDocument loadIniFile(const QString& fileName);
void saveIniFile(const QString& fileName, const IniDocument& doc);

}  // namespace velka
