#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "util/system_platform.h"

namespace velka {

std::uint8_t windowsVersionCode() { return 0; }

bool isWindows64() { return false; }

bool createDirForEveryone(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    if (path.isEmpty() || ::mkdir(path.constData(), 0777) != 0) return false;
    // mkdir applies the umask; everyone's full use needs the mode set outright.
    return ::chmod(path.constData(), 0777) == 0;
}

bool createPrivateDir(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    if (path.isEmpty() || ::mkdir(path.constData(), 0700) != 0) return false;
    return ::chmod(path.constData(), 0700) == 0;
}

namespace {

bool isWritableFolder(const QString& folder) { return ::access(QFile::encodeName(folder).constData(), W_OK) == 0; }

}  // namespace

// The program folder when this user may write it and it holds "settings.ini" already (a
// portable ERP folder); else the per-user data folder ($XDG_DATA_HOME when it is an absolute
// path, else $HOME/.local/share, followed by "velkaconnector"); the program folder when even
// that cannot be named. So an installed program never writes beside itself in /usr/bin.
DataFolder defaultDataFolder(const std::function<QString(const char* name)>& variable, const QString& programFolder) {
    if (isWritableFolder(programFolder) && QFileInfo(programFolder + QStringLiteral("settings.ini")).isFile())
        return {programFolder, DataFolderSource::programFolder};

    QString dataHome = variable("XDG_DATA_HOME");
    if (!QDir::isAbsolutePath(dataHome)) dataHome.clear();
    if (dataHome.isEmpty()) {
        const QString userHome = variable("HOME");
        if (QDir::isAbsolutePath(userHome)) dataHome = userHome + QStringLiteral("/.local/share");
    }
    if (dataHome.isEmpty()) return {programFolder, DataFolderSource::programFolder};
    return {absoluteFolder(dataHome + QStringLiteral("/velkaconnector")), DataFolderSource::userData};
}

}  // namespace velka
