/*
 * Builds the context an ERP session starts from. The folder, the login name and the profile are
 * taken once, while the clock and the system probes are stored as functions that ask again at each
 * call.
 */
#include "erp/startup_context.h"

#include "util/instance_count.h"
#include "util/processes.h"
#include "util/shell_open.h"
#include "util/system.h"

#include <QCoreApplication>

namespace velka::erp {

StartupContext StartupContext::system(const StartupOptions& options) {
    StartupContext c;
    // applicationDirPath needs the QCoreApplication object, so the program must create it before
    // calling this.
    const DataFolder dataFolder = chooseDataFolder(
        options.dataFolder, [](const char* name) { return qEnvironmentVariable(name); },
        QCoreApplication::applicationDirPath());
    prepareDataFolder(dataFolder);
    c.programFolder = dataFolder.path;
    c.userName = currentUserName();
    c.profile = options.profile;
    c.upgradeCheck = options.upgradeCheck;
    // Calling an empty std::function throws, so a missing option gets a working default here.
    c.now = options.clock ? options.clock : [] { return QDateTime::currentDateTime(); };
    c.ui = options.ui;
    c.mainWindowVisible = options.mainWindowVisible ? options.mainWindowVisible : [] { return true; };
    c.firebirdServerRunning = [] { return firebirdServiceRunning(); };
    c.embeddedEngineInstalled = [](const QString& library) { return hasEmbeddedEngine(library); };
    // The velka:: prefix is needed: inside this class the bare name would find the member of the
    // same name, not the free function. The same holds for the prefixed calls below.
    c.adjustInstanceCount = [](InstanceCountStep step) { return velka::adjustInstanceCount(step); };
    c.createDirForEveryone = [](const QString& folder) { return velka::createDirForEveryone(folder); };
    c.createUserFolder = [](const QString& folder) { return createPrivateDir(folder); };
    c.shellOpenFile = [](const QString& file) { velka::shellOpenFile(file); };
    c.killProcessByName = [](const QString& exe) { return velka::killProcessByName(exe); };
    c.isWindows64 = [] { return velka::isWindows64(); };
    c.windowsVersionCode = [] { return int(velka::windowsVersionCode()); };
    c.logEnvironment = LogEnvironment::system();
    return c;
}

}  // namespace velka::erp
