#include "erp/startup_context.h"

#include "util/instance_count.h"
#include "util/processes.h"
#include "util/shell_open.h"
#include "util/system.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace velka::erp {
namespace {

QString withSlash(QString folder) {
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

// The folders the dynamic loader searches for a library named without a folder.
QStringList libraryFolders() {
    QStringList folders = qEnvironmentVariable("LD_LIBRARY_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    folders << QStringLiteral("/usr/lib/x86_64-linux-gnu") << QStringLiteral("/usr/lib/aarch64-linux-gnu")
            << QStringLiteral("/usr/lib64") << QStringLiteral("/usr/lib") << QStringLiteral("/usr/local/lib")
            << QStringLiteral("/opt/firebird/lib");
    return folders;
}

QString findLibrary(const QString& library) {
    if (library.contains(QLatin1Char('/'))) return QFileInfo(library).isFile() ? library : QString();
    for (const QString& folder : libraryFolders()) {
        const QString path = withSlash(folder) + library;
        if (QFileInfo(path).isFile()) return path;
    }
    return {};
}

bool hasEnginePlugin(const QString& pluginFolder) {
    return !QDir(pluginFolder).entryList({QStringLiteral("libEngine*.so")}, QDir::Files).isEmpty();
}

}  // namespace

bool hasEmbeddedEngine(const QString& library) {
    const QString name = library.trimmed().isEmpty() ? QStringLiteral("libfbclient.so.2") : library;
    const QString found = findLibrary(name);
    if (found.isEmpty()) return false;

    // The engine plugin beside an installation of its own (/opt/firebird/lib -> plugins), under
    // $FIREBIRD, or in the distribution's Firebird folders next to the library.
    const QString libFolder = QFileInfo(found).canonicalPath();
    QStringList pluginFolders{libFolder + QStringLiteral("/../plugins"), libFolder + QStringLiteral("/plugins")};
    const QString firebirdRoot = qEnvironmentVariable("FIREBIRD");
    if (!firebirdRoot.isEmpty()) pluginFolders << withSlash(firebirdRoot) + QStringLiteral("plugins");
    for (const QString& version :
         QDir(libFolder + QStringLiteral("/firebird")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        pluginFolders << libFolder + QStringLiteral("/firebird/") + version + QStringLiteral("/plugins");
    for (const QString& folder : pluginFolders)
        if (hasEnginePlugin(folder)) return true;
    return false;
}

StartupContext StartupContext::system(const StartupOptions& options) {
    StartupContext c;
    const DataFolder dataFolder = chooseDataFolder(
        options.dataFolder, [](const char* name) { return qEnvironmentVariable(name); },
        QCoreApplication::applicationDirPath());
    prepareDataFolder(dataFolder);
    c.programFolder = dataFolder.path;
    c.userName = CurrentUserName();
    c.profile = options.profile;
    c.upgradeCheck = options.upgradeCheck;
    c.now = options.clock ? options.clock : [] { return QDateTime::currentDateTime(); };
    c.ui = options.ui;
    c.mainWindowVisible = options.mainWindowVisible ? options.mainWindowVisible : [] { return true; };
    c.firebirdServerRunning = [] { return FirebirdServiceRunning(); };
    c.embeddedEngineInstalled = [](const QString& library) { return hasEmbeddedEngine(library); };
    c.adjustInstanceCount = [](InstanceCountStep step) { return AdjustInstanceCount(step); };
    c.createDirForEveryone = [](const QString& folder) { return CreateDirForEveryone(folder); };
    c.createUserFolder = [](const QString& folder) { return CreatePrivateDir(folder); };
    c.shellOpenFile = [](const QString& file) { ShellOpenFile(file); };
    c.killProcessByName = [](const QString& exe) { return KillProcessByName(exe); };
    c.isWindows64 = [] { return IsWindows64(); };
    c.windowsVersionCode = [] { return int(WindowsVersionCode()); };
    c.logEnvironment = LogEnvironment::system();
    return c;
}

}  // namespace velka::erp
