#include "util/system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "util/errors.h"
#include "util/private_file.h"
#include "util/system_environment.h"
#include "util/system_platform.h"

namespace velka {

QString currentUserName() {
    const QString name = systemEnvironment().loginName();
    return name.isEmpty() ? QStringLiteral("Unknown") : name;
}

QString localComputerName() {
    const QString host = systemEnvironment().hostName();
    return host.section(QLatin1Char('.'), 0, 0).left(15);
}

QString absoluteFolder(const QString& path) {
    QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

DataFolder chooseDataFolder(const QString& home, const std::function<QString(const char* name)>& variable,
                            const QString& programFolder) {
    if (!home.isEmpty()) return {absoluteFolder(home), DataFolderSource::commandLine};
    if (const QString named = variable("VELKA_HOME"); !named.isEmpty())
        return {absoluteFolder(named), DataFolderSource::environment};
    if (const QString state = variable("STATE_DIRECTORY").section(QLatin1Char(':'), 0, 0); !state.isEmpty())
        return {absoluteFolder(state), DataFolderSource::serviceState};
    return defaultDataFolder(variable, absoluteFolder(programFolder));
}

void prepareDataFolder(const DataFolder& folder) {
    switch (folder.source) {
    case DataFolderSource::serviceState:
    case DataFolderSource::userData: break;
    case DataFolderSource::commandLine:
    case DataFolderSource::environment:
        // A folder named by hand is never made (a mistyped name would start an empty
        // installation), but one that exists gets its personal folder, as a folder made for a
        // service by hand lacks it. An ERP folder shared by its users has one already.
        if (!QFileInfo(folder.path).isDir()) return;
        break;
    case DataFolderSource::programFolder: return;
    }
    try {
        createPrivateFolders(folder.path + QStringLiteral("personal"), QStringLiteral("%1: %2"));
        writeSearchGroups(folder.path);
    } catch (const FileError&) {
        // Reported by the first use of the folder, with the file's name.
    }
}

void writeSearchGroups(const QString& folder) {
    const QString path = folder + QStringLiteral("language/search.txt");
    if (QFileInfo::exists(path)) return;
    QFile file(path);
    if (!QDir().mkpath(folder + QStringLiteral("language")) || !file.open(QIODevice::WriteOnly) ||
        file.write(QStringLiteral("αάΑΆ\nεέΕΈ\nηήΗΉ\nιίϊΐΙΊΪ\nοόΟΌ\nυύϋΰΥΎΫ\nωώΩΏ\n").toUtf8()) < 0)
        throw FileError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
}

}  // namespace velka
