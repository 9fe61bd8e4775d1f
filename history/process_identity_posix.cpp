/*
 * Identifies a process by its id, host and a tag of boot id and start ticks read from /proc.
 * current() records the three, and isAlive() builds the tag again for the same id and compares.
 */
#include "history/process_identity.h"

#include <unistd.h>

#include <QFile>
#include <QSysInfo>
#include <cerrno>
#include <csignal>

namespace velka::history {

namespace {

QString bootId() {
    QFile file(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(file.readAll().trimmed());
}

// Field 22 of /proc/<pid>/stat, counted after the command name (which may hold spaces).
QString startTicks(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray stat = file.readAll();
    // The name may itself hold ")", so the last one ends it: in "7 (a) b) S 1" the fields start at
    // "S".
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0) return {};
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    // fields[0] is field 3 (state); field 22 is fields[19].
    return fields.size() > 19 ? QString::fromLatin1(fields[19]) : QString();
}

QString startTagOf(qint64 pid) {
    const QString boot = bootId();
    const QString ticks = startTicks(pid);
    // Half a tag would never match a full one, so either missing part empties it.
    if (boot.isEmpty() || ticks.isEmpty()) return {};
    return boot + QLatin1Char(':') + ticks;
}

}  // namespace

ProcessIdentity ProcessIdentity::current() {
    const qint64 pid = ::getpid();
    return {pid, QSysInfo::machineHostName(), startTagOf(pid)};
}

bool ProcessIdentity::isAlive() const {
    // kill() takes 0 and negative ids as process groups, not as one process.
    if (pid <= 0) return false;
    if (host != QSysInfo::machineHostName()) return true;
    // Signal 0 only tests for existence; EPERM means the process exists but belongs to another
    // user.
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return false;
    return startTag.isEmpty() || startTagOf(pid) == startTag;
}

}  // namespace velka::history
