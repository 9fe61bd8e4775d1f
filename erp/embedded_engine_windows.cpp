#include "erp/startup_context.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace velka::erp {

// On Windows a client can open database files itself when it is the embedded server of
// Firebird 2.5 (a file "fbembed.dll"), or a Firebird 3 or later client with its engine plugin
// ("plugins\\engine*.dll" beside it). Without a name, the client beside the program counts,
// as the client library is looked for there first.
bool hasEmbeddedEngine(const QString& library) {
    const QString file = library.trimmed().isEmpty()
                             ? QCoreApplication::applicationDirPath() + QStringLiteral("/fbclient.dll")
                             : QDir::fromNativeSeparators(library.trimmed());
    const QFileInfo info(file);
    if (!info.isFile()) return false;
    if (info.fileName().compare(QLatin1String("fbembed.dll"), Qt::CaseInsensitive) == 0) return true;
    return !QDir(info.absolutePath() + QStringLiteral("/plugins"))
                .entryList({QStringLiteral("engine*.dll")}, QDir::Files)
                .isEmpty();
}

}  // namespace velka::erp
