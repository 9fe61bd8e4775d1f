/*
 * Tells whether the Firebird client library can open database files itself, judging by files on
 * disk without loading anything. The library file is located first, then the folders where its
 * engine plugin may lie are searched, starting from the library's real place. A library that is
 * not found means no.
 */
#include "erp/startup_context.h"

#include <QDir>
#include <QFileInfo>

namespace velka::erp {
namespace {

QString withSlash(QString folder) {
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

// The folders the dynamic loader searches for a library named without a folder.
QStringList libraryFolders() {
    // Order matters, as findLibrary() takes the first hit. Empty parts are skipped because
    // withSlash() would turn them into the root folder.
    QStringList folders = qEnvironmentVariable("LD_LIBRARY_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    folders << QStringLiteral("/usr/lib/x86_64-linux-gnu") << QStringLiteral("/usr/lib/aarch64-linux-gnu")
            << QStringLiteral("/usr/lib64") << QStringLiteral("/usr/lib") << QStringLiteral("/usr/local/lib")
            << QStringLiteral("/opt/firebird/lib");
    return folders;
}

// A name with a slash is taken as a path and not searched for; an empty result means not found.
QString findLibrary(const QString& library) {
    if (library.contains(QLatin1Char('/'))) return QFileInfo(library).isFile() ? library : QString();
    for (const QString& folder : libraryFolders()) {
        const QString path = withSlash(folder) + library;
        if (QFileInfo(path).isFile()) return path;
    }
    return {};
}

// A folder that does not exist lists no files and so counts as having no plugin.
bool hasEnginePlugin(const QString& pluginFolder) {
    return !QDir(pluginFolder).entryList({QStringLiteral("libEngine*.so")}, QDir::Files).isEmpty();
}

}  // namespace

bool hasEmbeddedEngine(const QString& library) {
    const QString name = library.trimmed().isEmpty() ? QStringLiteral("libfbclient.so.2") : library;
    const QString found = findLibrary(name);
    if (found.isEmpty()) return false;

    // The engine plugin beside an installation of its own (/opt/firebird/lib -> plugins), under
    // $FIREBIRD, or in the distribution's Firebird folders next to the library.
    const QString libFolder = QFileInfo(found).canonicalPath();
    QStringList pluginFolders{libFolder + QStringLiteral("/../plugins"), libFolder + QStringLiteral("/plugins")};
    const QString firebirdRoot = qEnvironmentVariable("FIREBIRD");
    if (!firebirdRoot.isEmpty()) pluginFolders << withSlash(firebirdRoot) + QStringLiteral("plugins");
    // Version folders are listed rather than assumed, so "firebird/3.0/plugins" is found as well
    // as that of another version.
    for (const QString& version :
         QDir(libFolder + QStringLiteral("/firebird")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        pluginFolders << libFolder + QStringLiteral("/firebird/") + version + QStringLiteral("/plugins");
    for (const QString& folder : pluginFolders)
        if (hasEnginePlugin(folder)) return true;
    return false;
}

}  // namespace velka::erp
