/*
 * Gives tests a temporary folder and whole-file reads and writes. A folder or file that cannot be
 * created is reported as a non-fatal gtest failure, so the test goes on.
 */
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

namespace velka::test {

ScratchDir::ScratchDir() : dir_(QDir::tempPath() + QStringLiteral("/velka-test-XXXXXX")) {
    if (!dir_.isValid()) ADD_FAILURE() << "cannot create a scratch folder: " << dir_.errorString().toStdString();
}

QString ScratchDir::path() const { return dir_.path() + QLatin1Char('/'); }

QString ScratchDir::file(const QString& name) const { return path() + name; }

QByteArray readFileBytes(const QString& path) {
    QFile f(path);
    // A file that cannot be opened looks the same as an empty one to the caller.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

void writeFileBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return;
    }
    f.write(bytes);
}

}  // namespace velka::test
