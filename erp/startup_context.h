// What the ERP data module takes from the world it starts in: the program folder, the user, the
// command line, the clock, the user interface, the way the process ends, and the system probes.
// system() answers from the running process; tests replace single members to pin them. Every
// member must be set (system() sets them all); `ui` is not owned and outlives the data module.
#pragma once

#include "erp/process_exit.h"
#include "log/log_environment.h"
#include "util/ui.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace velka::erp {

struct StartupContext {
    QString programFolder;  // `cur`, the data folder: ends with "/"
    QString userName;       // login name of the process's user
    QStringList arguments;  // command-line arguments after the program name
    std::function<QDateTime()> now;
    Ui* ui = nullptr;
    ProcessTerminator terminate;
    std::function<bool()> mainWindowVisible;  // the orderly close waits for it

    // System probes and actions (Windows services in the original, their Linux stand-ins here).
    std::function<bool()> firebirdServerRunning;
    std::function<bool(const QString& library)> embeddedEngineInstalled;
    std::function<int(bool decrement)> adjustInstanceCount;
    std::function<bool(const QString& folder)> createDirForEveryone;
    // Creates the per-user folder `tempcur` (one level) for that user only.
    std::function<bool(const QString& folder)> createUserFolder;
    std::function<void(const QString& file)> shellOpenFile;
    std::function<bool(const QString& exeName)> killProcessByName;
    std::function<bool()> isWindows64;
    std::function<int()> windowsVersionCode;
    LogEnvironment logEnvironment;

    // Argument 1 ("u" lets an outdated database pass) and argument 7 (the settings profile).
    QString firstArgument() const { return arguments.value(0); }
    QString profileArgument() const { return arguments.value(6); }

    // The running process. `cur` is the data folder by the rule of chooseDataFolder (util/system.h):
    // `home` (--home), $VELKA_HOME, a service's state folder, the program's folder when it is a
    // portable ERP folder, else the user's data folder, which is made when it is missing.
    static StartupContext system(Ui& ui, QStringList arguments, const QString& home = {});
};

// True when `library` (empty: the system client "libfbclient.so.2") can open a database file
// in-process: the library file is found and a Firebird engine plugin is installed beside it or
// in the system's Firebird plugin folder. Never raises.
bool hasEmbeddedEngine(const QString& library);

}  // namespace velka::erp
