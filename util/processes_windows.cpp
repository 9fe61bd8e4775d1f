#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <QDir>

#include "util/processes.h"

namespace velka {

namespace {

// The full path of a process's program file; empty when the process may not be asked.
QString programFileOf(DWORD pid) {
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) return {};
    wchar_t path[MAX_PATH * 4];
    DWORD size = DWORD(std::size(path));
    QString result;
    if (QueryFullProcessImageNameW(process, 0, path, &size))
        result = QDir::fromNativeSeparators(QString::fromWCharArray(path, int(size)));
    CloseHandle(process);
    return result;
}

}  // namespace

// A snapshot of the system's process list: the program file name of each process, and its full
// path where this user may ask for it.
std::vector<RunningProcess> runningProcesses() {
    std::vector<RunningProcess> result;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return result;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == 0) continue;  // the system's idle process
        RunningProcess process;
        process.pid = pid_t(entry.th32ProcessID);
        process.shortName = QString::fromWCharArray(entry.szExeFile);
        process.executable = programFileOf(entry.th32ProcessID);
        process.argument0 = process.executable.isEmpty() ? process.shortName : process.executable;
        result.push_back(std::move(process));
    }
    CloseHandle(snapshot);
    return result;
}

// Asks the service control manager of `machine` (empty: this computer) for the service's state.
std::int32_t serviceState(const QString& machine, const QString& service) {
    const std::wstring machineName = machine.toStdWString();
    const SC_HANDLE manager =
        OpenSCManagerW(machine.isEmpty() ? nullptr : machineName.c_str(), nullptr, SC_MANAGER_CONNECT);
    if (!manager) return 0;
    std::int32_t state = 0;
    if (const SC_HANDLE handle =
            OpenServiceW(manager, reinterpret_cast<LPCWSTR>(service.utf16()), SERVICE_QUERY_STATUS)) {
        SERVICE_STATUS status{};
        if (QueryServiceStatus(handle, &status)) state = std::int32_t(status.dwCurrentState);
        CloseServiceHandle(handle);
    }
    CloseServiceHandle(manager);
    return state;
}

// Windows has no polite request to end a process that is not a window: the process ends at once.
bool killProcessByName(const QString& exeName) {
    bool lastResult = false;
    for (const RunningProcess& process : runningProcesses()) {
        if (DWORD(process.pid) == GetCurrentProcessId() || !processMatches(process, exeName)) continue;
        const HANDLE handle = OpenProcess(PROCESS_TERMINATE, FALSE, DWORD(process.pid));
        lastResult = handle && TerminateProcess(handle, 1);
        if (handle) CloseHandle(handle);
    }
    return lastResult;
}

}  // namespace velka
