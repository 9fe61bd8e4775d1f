/*
 * Asks the system for the user, host and program file, and holds these functions in one object,
 * built on first use and handed out by reference, so a replaced member serves every later caller.
 */
#include "util/system_environment.h"

#include <pwd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QSysInfo>
#include <vector>

namespace velka {

namespace {

QString realLoginName() {
    // sysconf gives -1 when it has no limit to report.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<size_t>(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    // A user id without an entry returns 0 but leaves `found` null.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return {};
    return QString::fromLocal8Bit(found->pw_name);
}

QString realProgramFilePath() {
    // applicationFilePath needs the application object; before that exists, the /proc link names
    // the program.
    if (QCoreApplication::instance()) return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

}  // namespace

SystemEnvironment SystemEnvironment::real() {
    return {realLoginName, [] { return QSysInfo::machineHostName(); }, realProgramFilePath, QStringLiteral("/proc"),
            QStringLiteral("xdg-open")};
}

SystemEnvironment& systemEnvironment() {
    static SystemEnvironment environment = SystemEnvironment::real();
    return environment;
}

}  // namespace velka
