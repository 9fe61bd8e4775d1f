/*
 * Owns the single POS connection and hands each call on to it or to the free read functions of
 * this namespace. The keys are filled in first, then connect() opens; the import queries and the
 * named reads all share that connection.
 */
#include "pos/pos_database.h"

#include "pos/order_fingerprints.h"
#include "pos/pos_reads.h"

namespace velka::pos {

using namespace Qt::Literals::StringLiterals;

PosDatabase::PosDatabase() : connection_(), queries_(connection_) {
    // Set before the first connect. Running a statement again suits reads only, so a statement
    // that writes must not go through this connection.
    connection_.onConnectionLost = [](db::Connection&) { return db::RetryMode::reconnectExecute; };
}

PosDatabase::~PosDatabase() = default;

void PosDatabase::setKeys(const PosConnectionKeys& keys) {
    // Keys given while connected are dropped, not kept for later: after close() they must be set
    // again.
    if (connection_.isConnected()) return;
    db::ConnectionParams& p = connection_.params();
    p.port = keys.port;
    p.server = keys.server;
    p.user = keys.user;
    p.password = keys.password;
    p.database = keys.database;
    p.clientLibrary = keys.clientLibrary;
    p.charset = u"UTF8"_s;
}

void PosDatabase::connect() { connection_.open(); }

void PosDatabase::close() { connection_.close(); }

bool PosDatabase::isConnected() const { return connection_.isConnected(); }

bool PosDatabase::dropIfLost() { return connection_.dropIfLost(); }

QString PosDatabase::connectString() const { return connection_.params().connectString(); }

QString PosDatabase::user() const { return connection_.params().user; }

void PosDatabase::setErrorListener(std::function<void(const QString& message)> listener) {
    // Replaces the listener set before. An empty function is accepted and switches the messages
    // off.
    connection_.onError = [listener = std::move(listener)](db::Connection&, const db::DatabaseError& e) {
        if (listener) listener(e.message());
    };
}

// The pos:: prefix is needed here and below: the bare name would find the member function itself.
QDateTime PosDatabase::serverClock() { return pos::serverClock(connection_); }

QDateTime PosDatabase::stampPlusMinutes(const QString& stamp, int minutes) {
    return pos::stampPlusMinutes(connection_, stamp, minutes);
}

bool PosDatabase::holdsGreekText() { return pos::holdsGreekText(connection_); }

std::optional<QVariant> PosDatabase::orderDate(qint64 orderId) { return pos::orderDate(connection_, orderId); }

std::vector<std::pair<QString, QString>> PosDatabase::orderFingerprintsSince(const QDateTime& from) {
    return pos::orderFingerprintsSince(connection_, from);
}

}  // namespace velka::pos
