/*
 * Supplies connection parameters for the embedded engine and the local server, and creates and
 * drops a scratch database around a test. The engine chosen in the ScratchDatabase constructor
 * fixes the parameters, which are kept for connect() and for the drop in the destructor. Failures
 * to create or drop become gtest failures, whereas connect() lets an error from opening reach the
 * test.
 */
#include "tests/support/test_database.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileDevice>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velka::test {

db::ConnectionParams embeddedParams(const QString& path) {
    db::ConnectionParams params;
    params.database = path;
    params.user = QStringLiteral("SYSDBA");
    params.password = QStringLiteral("masterkey");  // the embedded engine does not check it
    return params;
}

// The environment variable wins over the file. An empty result means no password is known, which
// serverAvailable() takes as no server.
QString serverPassword() {
    const QByteArray fromEnv = qgetenv("VELKA_TEST_SERVER_PASSWORD");
    if (!fromEnv.isEmpty()) return QString::fromUtf8(fromEnv);
    QFile file(QStringLiteral("/etc/firebird/3.0/SYSDBA.password"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1String("ISC_PASSWORD="))) {
            // The prefix is 13 characters long, so ISC_PASSWORD="abc" leaves "abc" with its
            // quotes, which are then stripped to abc. The size check keeps a lone quote from
            // counting as both the opening and the closing one.
            QString value = line.mid(13).trimmed();
            if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
                value = value.mid(1, value.size() - 2);
            return value;
        }
    }
    return {};
}

db::ConnectionParams serverParams(const QString& path) {
    db::ConnectionParams params;
    params.server = QStringLiteral("127.0.0.1");
    params.port = 3050;
    params.database = path;
    params.user = QStringLiteral("SYSDBA");
    params.password = serverPassword();
    return params;
}

bool serverAvailable() {
    // The static is initialised by the first call, so a server that starts or stops later in the
    // process does not change the answer.
    static const bool available = [] {
        if (serverPassword().isEmpty()) return false;
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0) return false;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(3050);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Only the TCP connection is tried; the password is not tested here.
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return ok;
    }();
    return available;
}

ScratchDatabase::ScratchDatabase(Engine engine, const QString& name) : dir_(QStringLiteral("/tmp/velka-db-XXXXXX")) {
    // The server runs as its own user: it must be able to create and delete the file.
    QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                           QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                           QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    path_ = dir_.path() + QLatin1Char('/') + name;
    params_ = engine == Engine::server ? serverParams(path_) : embeddedParams(path_);
    try {
        // Scratch databases need no forced writes: tests run many times faster without them.
        db::Connection::createDatabase(params_, 8192, db::Connection::Writes::async);
    } catch (const db::DatabaseError& e) {
        ADD_FAILURE() << "cannot create " << path_.toStdString() << ": " << e.message().toStdString();
    }
}

ScratchDatabase::~ScratchDatabase() {
    try {
        // A database that was never created, or that the test already removed, is not dropped. The
        // folder goes afterwards, when dir_ is destroyed.
        if (QFile::exists(path_)) db::Connection::dropDatabase(params_);
    } catch (const db::DatabaseError& e) {
        ADD_FAILURE() << "cannot drop " << path_.toStdString() << ": " << e.message().toStdString();
    }
}

std::unique_ptr<db::Connection> ScratchDatabase::connect(const QString& charset) const {
    // Works on a copy, so the character set chosen for one connection does not affect later ones
    // or the drop.
    db::ConnectionParams params = params_;
    params.charset = charset;
    params.useUnicode = charset == QLatin1String("UTF8");
    auto connection = std::make_unique<db::Connection>(params);
    connection->open();
    return connection;
}

}  // namespace velka::test
