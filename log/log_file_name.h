// How the disk log names its file and chooses its folder. Pure functions of their arguments;
// none raises. Folders are returned with a trailing "/".
#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>

namespace velka {

// Naming scheme of the log file.
enum class LogFileNaming : std::uint8_t {
    perStartDateTime = 0,  // 2024_01_15_13_05_09<instance>.log, a new file per start
    programName = 1,       // <program><instance>.log
    daily = 2,             // 2024_01_15<instance>.log, one file per day
    dailyProgramName = 3,  // 2024_01_15_<program><instance>.log
    dailyTitle = 4,        // 2024_01_15_<title>_<instance>.log
    isoDaily = 5,          // 2024-01-15.log, one file per day shared by every running copy; its
                           // lines carry the ISO date, time and level
};

// Folder scheme of the log file.
enum class LogFolder : std::uint8_t {
    userDataFolder = 0,  // per-user application data folder, by application title
    programFolder = 1,   // folder of the program file
    stateFolder = 2,     // where Linux keeps a program's logs: see stateLogFolder
};

// True for the schemes that keep one file per day and continue it on the next start.
bool isDailyFormat(LogFileNaming format);

// `name` with its extension replaced by `ending`: the extension is what follows the last "."
// when no "/" or ":" comes after it; a name without one simply gets `ending` appended.
QString replaceExtension(const QString& name, const QString& ending);

// `path` with a trailing "/" added when it lacks one; empty text becomes "/".
QString withTrailingSeparator(const QString& path);

// The folder part of a path, up to and including its last "/"; empty when it has none.
QString folderOf(const QString& path);

// The file name part of a path, after its last "/".
QString fileNameOf(const QString& path);

// The log file's name (without folder). `instance` is added only when greater than 0.
QString logFileName(LogFileNaming format, const QDateTime& now, int instance, const QString& programFileName,
                    const QString& applicationTitle);

// The log folder of `stateFolder`, from the environment: $LOGS_DIRECTORY (the logs folder systemd
// gives a service; its first entry); $STATE_DIRECTORY/logs (a service's state folder); else
// $XDG_STATE_HOME/velkaconnector/logs when that is an absolute path, else
// $HOME/.local/state/velkaconnector/logs. Empty text when none of them is set.
QString stateLogFolder(const std::function<QString(const char* name)>& variable);

// The log file's folder. `appData` is the per-user application data folder, `programFolder`
// the folder of the program file.
QString logFolder(LogFolder savePath, const QString& appData, const QString& applicationTitle,
                  const QString& programFolder);

}  // namespace velka
