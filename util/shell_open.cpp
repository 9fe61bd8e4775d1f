#include "util/shell_open.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "util/system_environment.h"
#include "util/text.h"

namespace velka {

namespace {

constexpr int kShellArgumentCount = 8;

// The program file that `fileName` names, or empty text when it names a document.
QString executableFor(const QString& fileName) {
    const QFileInfo info(fileName);
    if (info.isFile() && info.isExecutable()) return info.absoluteFilePath();
    if (!fileName.contains(QLatin1Char('/'))) return QStandardPaths::findExecutable(fileName);
    return {};
}

}  // namespace

QStringList ShellArguments(const QStringList& arguments) {
    QStringList result;
    for (int i = 0; i < kShellArgumentCount; ++i) {
        const QString argument = i < arguments.size() ? arguments[i] : QString();
        result << (IsBlank(argument) ? QStringLiteral(" ") : argument);
    }
    return result;
}

QString ShellParameterText(const QStringList& arguments) {
    QStringList quoted;
    for (const QString& argument : ShellArguments(arguments))
        quoted << QLatin1Char('"') + argument + QLatin1Char('"');
    return quoted.join(QLatin1Char(' '));
}

void ShellOpenFile(const QString& fileName, const QStringList& arguments) {
    if (fileName.isEmpty()) return;
    const QString program = executableFor(fileName);
    if (!program.isEmpty())
        QProcess::startDetached(program, ShellArguments(arguments));
    else  // an absolute path, so that a name starting with "-" is never read as an option
        QProcess::startDetached(systemEnvironment().documentOpener, {QFileInfo(fileName).absoluteFilePath()});
}

}  // namespace velka
