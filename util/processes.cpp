#include "util/processes.h"

namespace velka {

namespace {

// The program file name of `path`, without its folder.
QString fileName(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

// Upper-cases the letters a to z only, as the process names of the system are compared.
QString upperAscii(const QString& s) {
    QString result = s;
    for (QChar& c : result)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 32);
    return result;
}

}  // namespace

bool processMatches(const RunningProcess& process, const QString& exeName) {
    const QString wanted = upperAscii(exeName);
    if (wanted.isEmpty()) return false;
    for (const QString& name : {process.executable, process.argument0}) {
        if (name.isEmpty()) continue;
        if (upperAscii(fileName(name)) == wanted || upperAscii(name) == wanted) return true;
    }
    // Processes of other users hide their program file; the kernel's name still tells.
    return process.executable.isEmpty() && !process.shortName.isEmpty() && upperAscii(process.shortName) == wanted;
}

bool firebirdServiceRunning() {
    return serviceState(QString(), QStringLiteral("FirebirdServerDefaultInstance")) == kServiceRunning;
}

}  // namespace velka
