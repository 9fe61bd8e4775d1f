#include "log/log_environment.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "util/system_environment.h"

namespace velka {
namespace {

// Names longer than this are cut, as the system calls of the original platform did.
constexpr qsizetype kMaxNameLength = 260;

}  // namespace

LogEnvironment LogEnvironment::system() {
    // The machine's answers come from the process-wide system environment, read at each call,
    // so whatever pins that one pins the log too.
    LogEnvironment env;
    env.now = [] { return QDateTime::currentDateTime(); };
    env.variable = [](const char* name) { return qEnvironmentVariable(name); };
    env.programFilePath = [] { return systemEnvironment().programFilePath(); };
    env.applicationTitle = [] {
        // Without a title of its own, an application is titled by its program file.
        const QString name = QCoreApplication::applicationName();
        return name.isEmpty() ? QFileInfo(systemEnvironment().programFilePath()).completeBaseName() : name;
    };
    env.userName = [] { return systemEnvironment().loginName().left(kMaxNameLength); };
    env.computerName = [] { return systemEnvironment().hostName().left(kMaxNameLength); };
    return env;
}

QString appDataFolder(const LogEnvironment& env) {
    if (const QString appData = env.variable("APPDATA"); !appData.isEmpty()) return appData;
    if (const QString xdg = env.variable("XDG_DATA_HOME"); !xdg.isEmpty()) return xdg;
    if (const QString home = env.variable("HOME"); !home.isEmpty()) return home + QStringLiteral("/.local/share");
    return {};
}

}  // namespace velka
