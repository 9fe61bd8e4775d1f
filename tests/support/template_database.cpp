#include "tests/support/template_database.h"

#include "schema/schema.h"
#include "tests/support/test_database.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velka::test {

namespace {

// The template of one kind for the current script. Made under a unique name and renamed into
// place, so parallel test processes never see half a file.
QString templateDatabase(DatabaseKind kind) {
    const bool erp = kind == DatabaseKind::erp;
    const QByteArray script = (erp ? schema::erpScript() : schema::posScript()).toUtf8();
    const QString hash =
        QString::fromLatin1(QCryptographicHash::hash(script, QCryptographicHash::Sha1).toHex().left(16));
    const QString cache = QStringLiteral(VELKA_TEST_CACHE_DIR);
    const QString name = erp ? QStringLiteral("erp") : QStringLiteral("pos");
    const QString path = cache + QStringLiteral("/%1-template-%2.fdb").arg(name, hash);
    if (QFile::exists(path)) return path;
    QTemporaryDir work(cache + QStringLiteral("/%1-template-XXXXXX").arg(name));
    const QString fresh = work.path() + QStringLiteral("/fresh.fdb");
    // Tests trade the safety of synchronous writes against a crash of the machine for speed.
    if (erp)
        schema::createErpDatabase(embeddedParams(fresh), schema::Writes::asynchronous);
    else
        schema::createPosDatabase(embeddedParams(fresh), schema::Writes::asynchronous);
    QFile::rename(fresh, path);  // fails harmlessly when another process was first
    return path;
}

}  // namespace

void copyFreshDatabase(DatabaseKind kind, const QString& path) {
    if (!QFile::copy(templateDatabase(kind), path)) {
        ADD_FAILURE() << "cannot copy a fresh database to " << path.toStdString();
        return;
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

}  // namespace velka::test
