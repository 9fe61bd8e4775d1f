#include "log/log_environment.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSysInfo>
#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace velka {
namespace {

// Names longer than this are cut, as the system calls of the original platform did.
constexpr qsizetype kMaxNameLength = 260;

QString programFile() {
    if (QCoreApplication::instance() != nullptr) return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

QString loginName() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
        return QString::fromLocal8Bit(found->pw_name).left(kMaxNameLength);
    return qEnvironmentVariable("USER").left(kMaxNameLength);
}

}  // namespace

LogEnvironment LogEnvironment::system() {
    LogEnvironment env;
    env.now = [] { return QDateTime::currentDateTime(); };
    env.variable = [](const char* name) { return qEnvironmentVariable(name); };
    env.programFilePath = [] { return programFile(); };
    env.applicationTitle = [] {
        // Without a title of its own, an application is titled by its program file.
        const QString name = QCoreApplication::applicationName();
        return name.isEmpty() ? QFileInfo(programFile()).completeBaseName() : name;
    };
    env.userName = [] { return loginName(); };
    env.computerName = [] { return QSysInfo::machineHostName().left(kMaxNameLength); };
    return env;
}

QString appDataFolder(const LogEnvironment& env) {
    if (const QString appData = env.variable("APPDATA"); !appData.isEmpty()) return appData;
    if (const QString xdg = env.variable("XDG_DATA_HOME"); !xdg.isEmpty()) return xdg;
    if (const QString home = env.variable("HOME"); !home.isEmpty())
        return home + QStringLiteral("/.local/share");
    return {};
}

}  // namespace velka
