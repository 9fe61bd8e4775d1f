#include "history/process_identity.h"

#include <windows.h>

#include <QSysInfo>

namespace velka::history {

namespace {

// The moment the process started (100 ns since 1601), which the system never gives two
// processes of one id; empty when the process cannot be asked.
QString startTagOf(HANDLE process) {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return {};
    return QString::number((quint64(created.dwHighDateTime) << 32) | created.dwLowDateTime);
}

}  // namespace

ProcessIdentity ProcessIdentity::current() {
    return {qint64(GetCurrentProcessId()), QSysInfo::machineHostName(), startTagOf(GetCurrentProcess())};
}

bool ProcessIdentity::isAlive() const {
    if (pid <= 0) return false;
    if (host != QSysInfo::machineHostName()) return true;
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    // A process of another user may not be asked: it runs, its start cannot be compared.
    if (!process) return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD exitCode = 0;
    const bool running = GetExitCodeProcess(process, &exitCode) && exitCode == STILL_ACTIVE;
    const QString tag = startTagOf(process);
    CloseHandle(process);
    return running && (startTag.isEmpty() || tag == startTag);
}

}  // namespace velka::history
