#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "util/shell_open.h"
#include "util/system_environment.h"

namespace velka {

namespace {

// True for a file the system can run: executable, and a binary or a script. Documents on
// shares mounted from Windows carry the executable bit too and must still be opened.
bool isProgramFile(const QFileInfo& info) {
    if (!info.isFile() || !info.isExecutable()) return false;
    QFile file(info.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray start = file.read(4);
    return start ==
               "\x7F"
               "ELF" ||
           start.startsWith("#!");
}

// The program file that `fileName` names, or empty text when it names a document.
QString executableFor(const QString& fileName) {
    const QFileInfo info(fileName);
    if (isProgramFile(info)) return info.absoluteFilePath();
    if (!fileName.contains(QLatin1Char('/'))) return QStandardPaths::findExecutable(fileName);
    return {};
}

}  // namespace

void shellOpenFile(const QString& fileName, const QStringList& arguments) {
    if (fileName.isEmpty()) return;
    const QString program = executableFor(fileName);
    if (!program.isEmpty())
        QProcess::startDetached(program, ShellArguments(arguments));
    else  // an absolute path, so that a name starting with "-" is never read as an option
        QProcess::startDetached(systemEnvironment().documentOpener, {QFileInfo(fileName).absoluteFilePath()});
}

}  // namespace velka
