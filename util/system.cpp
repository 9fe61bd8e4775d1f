#include "util/system.h"

#include <sys/stat.h>

#include <QFile>

#include "util/system_environment.h"

namespace velka {

QString CurrentUserName() {
    const QString name = systemEnvironment().loginName();
    return name.isEmpty() ? QStringLiteral("Unknown") : name;
}

QString LocalComputerName() {
    const QString host = systemEnvironment().hostName();
    return host.section(QLatin1Char('.'), 0, 0).left(15);
}

std::uint8_t WindowsVersionCode() { return 0; }

bool IsWindows64() { return false; }

bool CreateDirForEveryone(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    if (path.isEmpty() || ::mkdir(path.constData(), 0777) != 0) return false;
    // mkdir applies the umask; everyone's full use needs the mode set outright.
    return ::chmod(path.constData(), 0777) == 0;
}

}  // namespace velka
