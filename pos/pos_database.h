// The POS database as the rooms above hold it: its connection, owned here, the import queries
// on it and the named reads of it that are no import (the server's clock, a stamp read back,
// whether its texts are Greek, an order's date, the orders' fingerprints). The POS is only
// read: a statement met by a lost attachment runs again once the connection is made again (a
// loss while rows are fetched still raises). Every read raises db::DatabaseError when the
// database cannot be read.
#pragma once

#include "db/connection.h"
#include "pos/pos_queries.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace velka::pos {

// Where the POS database is and who signs in; the character set is always UTF8.
struct PosConnectionKeys {
    QString server;  // empty: a local file through the embedded engine
    int port = 3050;
    QString database;  // path or alias
    QString user;
    QString password;
    QString clientLibrary;  // empty: the default Firebird client
};

class PosDatabase {
public:
    PosDatabase();
    ~PosDatabase();
    PosDatabase(const PosDatabase&) = delete;
    PosDatabase& operator=(const PosDatabase&) = delete;

    // --- The connection ---------------------------------------------------------------------
    // Takes `keys` for the next connect(); a connection already made keeps its own.
    void setKeys(const PosConnectionKeys& keys);
    // Connects with the keys set. Raises db::DatabaseError.
    void connect();
    void close();
    bool isConnected() const;
    // Asks the server a cheap question and lets a lost connection go (see db::Connection).
    bool dropIfLost();
    // "server/port:path" of the database (empty before the keys are set), and its user.
    QString connectString() const;
    QString user() const;
    // Hears the message of every error of the POS connection before it is raised.
    void setErrorListener(std::function<void(const QString& message)> listener);

    // --- The import queries -----------------------------------------------------------------
    PosQueries& queries() { return queries_; }

    // --- Reads that are no import (statements in pos_statements.h) -----------------------------
    // The server's wall clock now, the clock the POS rows are dated by.
    QDateTime serverClock();
    // `stamp` (text the server reads as month/day/year) moved by `minutes`, as the server reads it.
    QDateTime stampPlusMinutes(const QString& stamp, int minutes);
    // True when the first customers, products or ingredients hold a Greek letter.
    bool holdsGreekText();
    // The ORDERDATE of the order `orderId` (null when it has none); nothing when there is no such order.
    std::optional<QVariant> orderDate(qint64 orderId);
    // (ID, fingerprint) of the orders dated `from` or later, oldest first.
    std::vector<std::pair<QString, QString>> orderFingerprintsSince(const QDateTime& from);

private:
    friend class PosOrderReader;

    // Declared first: the queries work on it and must be destroyed before it.
    db::Connection connection_;
    PosQueries queries_;
};

}  // namespace velka::pos
