#include "util/system_environment.h"

#include <windows.h>

#include <QCoreApplication>
#include <QDir>
#include <QSysInfo>

namespace velka {

namespace {

QString realLoginName() {
    wchar_t name[256];
    DWORD size = 256;
    if (!GetUserNameW(name, &size) || size == 0) return {};
    return QString::fromWCharArray(name, int(size - 1));  // the size counts the terminating zero
}

QString realProgramFilePath() {
    if (QCoreApplication::instance()) return QCoreApplication::applicationFilePath();
    std::wstring path(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    return QDir::fromNativeSeparators(QString::fromWCharArray(path.data(), int(length)));
}

}  // namespace

// Windows has no process table in files nor a document opener program: processes_windows.cpp
// asks the system for the processes and shell_open_windows.cpp has the shell open documents.
SystemEnvironment SystemEnvironment::real() {
    return {realLoginName, [] { return QSysInfo::machineHostName(); }, realProgramFilePath, QString(), QString()};
}

SystemEnvironment& systemEnvironment() {
    static SystemEnvironment environment = SystemEnvironment::real();
    return environment;
}

}  // namespace velka
