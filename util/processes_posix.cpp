/*
 * Answers questions about running programs from a process table laid out like Linux's /proc, under
 * the root that systemEnvironment() names. Both serviceState and killProcessByName take a fresh
 * list from runningProcesses and leave the comparison of names to processMatches. Nothing is
 * cached, so a process may end between the listing and its use.
 */
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>

#include "util/processes.h"
#include "util/system.h"
#include "util/system_environment.h"

namespace velka {

namespace {

const QLatin1String kFirebirdService("FirebirdServerDefaultInstance");

QByteArray readSmallFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return {};
    return file.read(64 * 1024);
}

bool isLocalMachine(const QString& machine) {
    if (machine.isEmpty()) return true;
    const QString host = systemEnvironment().hostName();
    return machine.compare(host, Qt::CaseInsensitive) == 0 ||
           machine.compare(localComputerName(), Qt::CaseInsensitive) == 0 || machine == QLatin1String("localhost") ||
           machine == QLatin1String("127.0.0.1");
}

}  // namespace

std::vector<RunningProcess> runningProcesses() {
    const QString root = systemEnvironment().procRoot;
    std::vector<RunningProcess> result;
    const QStringList entries = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isPid = false;
        const int pid = entry.toInt(&isPid);
        // Numbered folders are the processes; names such as "self" fail the conversion, so this
        // process is not listed twice.
        if (!isPid || pid <= 0) continue;
        const QString dir = root + QLatin1Char('/') + entry + QLatin1Char('/');
        RunningProcess process;
        process.pid = pid;
        process.executable = QFileInfo(dir + QLatin1String("exe")).symLinkTarget();
        // Linux adds these 10 characters when the program file was removed or replaced during the
        // run, as an update does; with them the name would not match.
        if (process.executable.endsWith(QLatin1String(" (deleted)"))) process.executable.chop(10);
        const QByteArray cmdline = readSmallFile(dir + QLatin1String("cmdline"));
        // The arguments are separated by zero bytes, and the first is the program as started.
        process.argument0 = QString::fromLocal8Bit(cmdline.left(cmdline.indexOf('\0')));
        process.shortName = QString::fromLocal8Bit(readSmallFile(dir + QLatin1String("comm"))).trimmed();
        if (process.executable.isEmpty() && process.argument0.isEmpty() && process.shortName.isEmpty())
            continue;  // ended while we looked
        result.push_back(std::move(process));
    }
    return result;
}

std::int32_t serviceState(const QString& machine, const QString& service) {
    if (!isLocalMachine(machine) || service.isEmpty()) return 0;
    QStringList programs{service};
    // Either program is enough to report the service as running.
    if (service.compare(kFirebirdService, Qt::CaseInsensitive) == 0)
        programs = {QStringLiteral("fbguard"), QStringLiteral("firebird")};
    for (const RunningProcess& process : runningProcesses())
        for (const QString& program : programs)
            if (processMatches(process, program)) return kServiceRunning;
    return 0;
}

bool killProcessByName(const QString& exeName) {
    bool lastResult = false;
    for (const RunningProcess& process : runningProcesses()) {
        if (process.pid == getpid() || !processMatches(process, exeName)) continue;
        // SIGTERM can be handled or ignored, so true means that the signal was sent, not that the
        // process ended. Each match overwrites the result: a success followed by a refusal gives
        // false.
        lastResult = ::kill(process.pid, SIGTERM) == 0;
    }
    return lastResult;
}

}  // namespace velka
