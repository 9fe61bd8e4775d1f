// Databases for tests: connection parameters for the embedded engine and for the server on
// 127.0.0.1, and ScratchDatabase, a fresh empty database that is dropped with the object.
// Server tests check serverAvailable() and skip when no server answers.
#pragma once

#include "db/connection.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace velka::test {

// A local path opened in-process by the embedded engine, as SYSDBA.
db::ConnectionParams embeddedParams(const QString& path);
// The server on 127.0.0.1:3050 as SYSDBA; the password comes from VELKA_TEST_SERVER_PASSWORD or
// the ISC_PASSWORD line of /etc/firebird/3.0/SYSDBA.password.
db::ConnectionParams serverParams(const QString& path);
QString serverPassword();
// True when the server port accepts connections and a password is known (checked once).
bool serverAvailable();

enum class Engine { embedded, server };

class ScratchDatabase {
public:
    // Creates `name` in a new folder that the server's user can write. On failure the test
    // gets a failure and params() still names the intended file.
    explicit ScratchDatabase(Engine engine = Engine::embedded, const QString& name = QStringLiteral("scratch.fdb"));
    ~ScratchDatabase();  // drops the database; connections to it must be closed first
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    const db::ConnectionParams& params() const { return params_; }
    const QString& path() const { return path_; }
    // A new open connection to the database (UTF8 unless `charset` names another set).
    std::unique_ptr<db::Connection> connect(const QString& charset = QStringLiteral("UTF8")) const;

private:
    QTemporaryDir dir_;
    QString path_;
    db::ConnectionParams params_;
};

}  // namespace velka::test
