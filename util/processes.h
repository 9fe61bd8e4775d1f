// The running processes of this machine, read from the process table of systemEnvironment(),
// and the helpers built on it: is a service (a server process) running, stop processes by
// name. None raises; unreadable entries of the table are skipped.
#pragma once

#include <sys/types.h>  // pid_t, also on Windows

#include <QString>
#include <cstdint>
#include <vector>

namespace velka {

struct RunningProcess {
    pid_t pid = 0;
    QString executable;  // full path of the program file; empty when not readable
    QString argument0;   // the program as it was started (may hold a folder)
    QString shortName;   // the kernel's name of the process (at most 15 characters)
};

std::vector<RunningProcess> runningProcesses();

// True when `process` runs the program `exeName`: its file name without folder, or its name
// as started or as a full path, equals `exeName` with the letters a to z compared without case.
bool processMatches(const RunningProcess& process, const QString& exeName);

// The service state numbers of the Windows service manager that this port reports.
inline constexpr std::int32_t kServiceRunning = 4;

// kServiceRunning when a process of `service` runs on `machine` (empty: this computer), else 0:
// another machine, no such process. "FirebirdServerDefaultInstance" is the Firebird server
// (fbguard or firebird); any other name is a program name. Stopped and unknown both give 0,
// which a process walk cannot tell apart.
std::int32_t serviceState(const QString& machine, const QString& service);

// True when a Firebird server process runs on this machine.
bool firebirdServiceRunning();

// Asks every process running `exeName` (see processMatches) to end, except this process.
// True when the last request succeeded, false when none matched.
bool killProcessByName(const QString& exeName);

}  // namespace velka
