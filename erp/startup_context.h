// What the ERP side takes from the world it starts in: the data folder, the user, the start-up
// choices of the front end, the clock, the user interface and the system probes. system()
// answers from the running process; tests replace single members to pin them. Every member
// must be set (system() sets them all); `ui` is not owned and outlives the session.
#pragma once

#include "erp/database_errors.h"
#include "log/log_environment.h"
#include "util/instance_count.h"
#include "util/ui.h"

#include <QDateTime>
#include <QString>
#include <functional>

namespace velka::erp {

// What a front end says about the start, in types: both programs build one and create the core
// from it (sync/core_session.h).
struct StartupOptions {
    Ui* ui = nullptr;    // not owned; outlives the session
    QString dataFolder;  // empty: the rule of chooseDataFolder (util/system.h)
    QString profile;     // the settings profile; empty: none
    UpgradeCheck upgradeCheck = UpgradeCheck::on;
    std::function<QDateTime()> clock;         // empty: the system clock
    std::function<bool()> mainWindowVisible;  // empty: always (no window); the orderly close waits for it
};

struct StartupContext {
    QString programFolder;  // `dataFolder`, the data folder: ends with "/"
    QString userName;       // login name of the process's user
    QString profile;        // the settings profile; empty: none
    UpgradeCheck upgradeCheck = UpgradeCheck::on;
    std::function<QDateTime()> now;
    Ui* ui = nullptr;
    std::function<bool()> mainWindowVisible;  // the orderly close waits for it

    // System probes and actions (Windows services in the original, their Linux stand-ins here).
    std::function<bool()> firebirdServerRunning;
    std::function<bool(const QString& library)> embeddedEngineInstalled;
    std::function<int(InstanceCountStep step)> adjustInstanceCount;
    std::function<bool(const QString& folder)> createDirForEveryone;
    // Creates the per-user folder `personalFolder` (one level) for that user only.
    std::function<bool(const QString& folder)> createUserFolder;
    std::function<void(const QString& file)> shellOpenFile;
    std::function<bool(const QString& exeName)> killProcessByName;
    std::function<bool()> isWindows64;
    std::function<int()> windowsVersionCode;
    LogEnvironment logEnvironment;

    // The running process. `dataFolder` is the data folder by the rule of chooseDataFolder (util/system.h):
    // options.dataFolder (--home), $VELKA_HOME, a service's state folder, the program's folder
    // when it is a portable ERP folder, else the user's data folder, made when it is missing.
    // Requires: options.ui set.
    static StartupContext system(const StartupOptions& options);
};

// True when `library` (empty: the system client "libfbclient.so.2") can open a database file
// in-process: the library file is found and a Firebird engine plugin is installed beside it or
// in the system's Firebird plugin folder. On Windows (embedded_engine_windows.cpp): the library
// is "fbembed.dll" or has "plugins\engine*.dll" beside it. Never raises.
bool hasEmbeddedEngine(const QString& library);

}  // namespace velka::erp
