// A fresh folder for one test, removed with the object. Tests write real files in it.
#pragma once

#include <QString>
#include <QTemporaryDir>

namespace velka::test {

class ScratchDir {
public:
    ScratchDir();
    // The folder with a trailing "/".
    QString path() const;
    // path() + name.
    QString file(const QString& name) const;

private:
    QTemporaryDir dir_;
};

// Reads a whole file as bytes; empty when it does not exist.
QByteArray readFileBytes(const QString& path);
// Writes bytes to a file, creating or replacing it.
void writeFileBytes(const QString& path, const QByteArray& bytes);

}  // namespace velka::test
