#include "tests/support/template_database.h"

#include "schema/schema.h"
#include "tests/support/test_database.h"

#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

namespace velka::test {

namespace {

// The template of one kind (and ERP flavour) for the current script. Made under a unique name
// and renamed into place, so parallel test processes never see half a file.
QString templateDatabase(DatabaseKind kind, const ErpFlavour& flavour) {
    const bool erp = kind == DatabaseKind::erp;
    const bool minimal = erp && flavour.schema == ErpSchema::minimal;
    QByteArray script = (erp ? (minimal ? minimalErpScript() : schema::erpScript()) : schema::posScript()).toUtf8();
    if (erp) script += QByteArray("\n-- ") + flavour.charset;
    const QString hash =
        QString::fromLatin1(QCryptographicHash::hash(script, QCryptographicHash::Sha1).toHex().left(16));
    const QString cache = QStringLiteral(VELKA_TEST_CACHE_DIR);
    const QString name = !erp ? QStringLiteral("pos") : minimal ? QStringLiteral("erp-minimal") : QStringLiteral("erp");
    const QString path = cache + QStringLiteral("/%1-template-%2.fdb").arg(name, hash);
    if (QFile::exists(path)) return path;
    QTemporaryDir work(cache + QStringLiteral("/%1-template-XXXXXX").arg(name));
    const QString fresh = work.path() + QStringLiteral("/fresh.fdb");
    // Tests trade the safety of synchronous writes against a crash of the machine for speed.
    if (erp)
        createErpDatabase(flavour, embeddedParams(fresh));
    else
        schema::createPosDatabase(embeddedParams(fresh), schema::Writes::asynchronous);
    QFile::rename(fresh, path);  // fails harmlessly when another process was first
    return path;
}

void copyTemplate(const QString& from, const QString& path) {
    if (!QFile::copy(from, path)) {
        ADD_FAILURE() << "cannot copy a fresh database to " << path.toStdString();
        return;
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

}  // namespace

void copyFreshDatabase(DatabaseKind kind, const QString& path) {
    copyTemplate(templateDatabase(kind, fullErp()), path);
}

void copyFreshErpDatabase(const ErpFlavour& flavour, const QString& path) {
    copyTemplate(templateDatabase(DatabaseKind::erp, flavour), path);
}

}  // namespace velka::test
