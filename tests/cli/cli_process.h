// Runs the real velkaconnector-cli as a process for the tests: its exit code and what it wrote.
// The child's per-user folders (data, and state with the daily log) point into the test's
// scratch folder.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace velka::test {

struct CliResult {
    int exitCode = -1;
    QString out;
    QString err;
};

inline QProcessEnvironment cliEnvironment(const QString& scratch) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("APPDATA"));
    env.remove(QStringLiteral("JOURNAL_STREAM"));
    env.remove(QStringLiteral("NOTIFY_SOCKET"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), scratch + QStringLiteral("xdg"));
    env.insert(QStringLiteral("XDG_STATE_HOME"), scratch + QStringLiteral("xdg/state"));  // the daily logs
    env.remove(QStringLiteral("LOGS_DIRECTORY"));
    env.remove(QStringLiteral("STATE_DIRECTORY"));
    return env;
}

// `input` is what the program reads on stdin (nothing by default).
inline CliResult runCli(const QStringList& arguments, const QProcessEnvironment& env, const QByteArray& input = {}) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(VELKA_CLI), arguments);
    if (!input.isEmpty()) process.write(input);
    process.closeWriteChannel();
    CliResult result;
    if (!process.waitForFinished(120000)) return result;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

}  // namespace velka::test
