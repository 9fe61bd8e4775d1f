// What the disk log asks of the machine it runs on: the clock, environment variables, the
// program file, the application title and the user and computer names. system() answers from
// the running process; tests replace single members to pin them. Every member must be set.
// None of them raises: a name that cannot be read is empty text.
#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

namespace velka {

struct LogEnvironment {
    std::function<QDateTime()> now;                     // current local date and time
    std::function<QString(const char* name)> variable;  // environment variable, empty when unset
    std::function<QString()> programFilePath;           // full path of the running program file
    std::function<QString()> applicationTitle;
    std::function<QString()> userName;      // login name of the process's user
    std::function<QString()> computerName;  // host name

    static LogEnvironment system();
};

// The per-user application data folder (APPDATA on Windows): $APPDATA when set, else
// $XDG_DATA_HOME, else $HOME/.local/share; empty text when none of them is set.
QString appDataFolder(const LogEnvironment& env);

}  // namespace velka
