// A connection to one Firebird database, embedded (a local path and no server) or through a
// server. Every statement commits on its own unless the caller has started a transaction on
// the connection, which then commits or rolls back as a whole. Statements are prepared once
// and reused while their text is unchanged; values always travel as parameters.
//
// Every database error passes through `onError` before it is raised as DatabaseError. When the
// attachment is lost, `onConnectionLost` chooses what happens; with RetryMode::reconnectExecute
// the connection reconnects and repeats the interrupted statement once. A loss that is not
// recovered (no handler, a failed reconnection, a loss inside the caller's transaction, while
// fetching rows or reading a BLOB) raises an error whose message starts "Connection lost".
//
// Selects outside the caller's transaction read in one read-only transaction that stays open
// while the connection is (the server lets a transaction read only the BLOBs it fetched).
#pragma once

#include "db/database_error.h"
#include "db/value.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velka::db {

class FbClient;
class Cursor;
class SqlMonitor;

struct ConnectionParams {
    QString server;    // host name or address; empty: local file, embedded engine
    int port = 3050;   // used only with a server
    QString database;  // path or alias
    QString user = QStringLiteral("SYSDBA");
    QString password;
    QString role;
    QString clientLibrary;                     // empty: "libfbclient.so.2"
    QString charset = QStringLiteral("UTF8");  // always sent as the connection character set
    bool useUnicode = true;                    // "UseUnicode": texts cross the client as UTF8 whatever `charset` says
    // Where `charset` is configured (e.g. [DB] "charset" in a settings file); when set, a text
    // that the connection's set cannot hold is reported with advice to change that setting.
    QString charsetSetting;

    // "server/port:database", "database" when local: the string the client attaches to.
    QString connectString() const;
};

// raise: report the loss; reconnect: reconnect, then report the loss of the statement;
// reconnectExecute: reconnect and run the statement again.
enum class RetryMode { raise, reconnect, reconnectExecute };

// How the caller's transaction meets rows and tables other transactions hold. Every
// transaction reads committed data and waits for a row another transaction holds; when that
// one commits, the waiting statement fails with ErrorKind::updateConflict.
struct TransactionOptions {
    // Seconds a statement (or the start, for reserved tables) waits for what another
    // transaction holds before it fails with ErrorKind::lockTimeout; 0: as long as it takes.
    int lockTimeoutSeconds = 0;
    // Tables (names as the database stores them) reserved for protected write when the
    // transaction starts: others may read them, but writers of them wait until it ends, and
    // its start waits until their writers end. Serialises "look up, then insert if absent".
    std::vector<QString> protectedTables;
};

class Connection {
public:
    explicit Connection(ConnectionParams params = {});
    ~Connection();  // closes; rolls back an open transaction
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    ConnectionParams& params() { return params_; }
    const ConnectionParams& params() const { return params_; }

    // Raises DatabaseError (through onError) when the library cannot be loaded or the
    // database cannot be attached (wrong password, missing file, server down ...).
    void open();
    void close();
    bool isConnected() const;
    // Asks the server a cheap question ("select 1 from rdb$database") and, when the attachment
    // is lost (a server restarted, a network that dropped it), lets it go, so that the caller
    // connects again before its work instead of failing in its middle. True when it let one go.
    // Asks nothing when not connected or inside the caller's transaction. Never raises.
    bool dropIfLost();

    // Creates a new database with the default character set `characterSet` (embedded when
    // params.server is empty). Raises DatabaseError when it exists already or cannot be created.
    // Without forced writes the server does not wait for each page to reach the disk: faster,
    // but a crash of the machine can lose committed work (for scratch and sample databases only).
    enum class Writes { forced, async };
    static void createDatabase(const ConnectionParams& params, int pageSize = 8192, Writes writes = Writes::forced,
                               const QString& characterSet = QStringLiteral("UTF8"));
    // Drops the database the params name. Raises DatabaseError on failure.
    static void dropDatabase(const ConnectionParams& params);

    // Requires: open. Runs one statement that returns no rows; returns the rows it affected.
    int execute(const QString& sql, const Params& params = {});
    // The same without asking the server how many rows the statement affected: one exchange
    // with a server instead of two. For writes whose count nobody reads.
    void executeWithoutCount(const QString& sql, const Params& params = {});
    // Requires: open. Opens a forward-only cursor over a select (read in the connection's read
    // transaction, or in the caller's); the result set is released when the cursor reaches its
    // end or is destroyed. Cursors may be open side by side, also over the same text.
    std::unique_ptr<Cursor> openCursor(const QString& sql, const Params& params = {});
    // Requires: open. The first column of the only row of a select (queryRow); raises
    // DatabaseError naming the SQL when it returns no row or more than one. NULL comes back as
    // an invalid QVariant.
    QVariant queryValue(const QString& sql, const Params& params = {});
    // Requires: open. The values of the one row of a select that returns exactly one row (one
    // "from rdb$database", whose lookups are subqueries), fetched by the same exchange with the
    // server that runs it: one round trip where a cursor takes two. Also the one row of an
    // execute procedure or a statement with "returning"; a statement that returns nothing runs
    // and gives an empty row. Raises DatabaseError naming the SQL when a select returns no row
    // or more than one.
    std::vector<QVariant> queryRow(const QString& sql, const Params& params = {});
    // The contents of a BLOB fetched by a select of this connection: bytes, or the text of a
    // memo in the connection's character set. Valid until the connection closes (or the
    // caller's transaction that fetched it ends).
    QByteArray readBlob(const BlobRef& blob);
    QString readMemo(const BlobRef& blob);

    // A transaction of the caller: every statement until commit() or rollback() runs in it.
    // Raises DatabaseError (kind lockTimeout) when a reserved table stays held too long.
    void startTransaction(const TransactionOptions& options = {});
    void commit();
    void rollback();
    bool inTransaction() const;

    // Columns of a table, as the database stores them (for checks and posts).
    std::vector<ColumnInfo> tableColumns(const QString& table);

    // Seen by every database error before it is raised. May end the process; it cannot stop
    // the error from being raised.
    std::function<void(Connection&, const DatabaseError&)> onError;
    // Asked when the attachment is lost during a statement. Default: RetryMode::raise.
    std::function<RetryMode(Connection&)> onConnectionLost;

    // When set, every statement is written to the monitor before it runs.
    void setMonitor(SqlMonitor* monitor) { monitor_ = monitor; }
    SqlMonitor* monitor() const { return monitor_; }

    // Raises `error` after showing it to onError: the single exit of every database error.
    [[noreturn]] void raise(const DatabaseError& error);

    struct Impl;
    Impl& impl() { return *impl_; }
    // Whether a write asks the server for the rows it affected.
    enum class AffectedRows { count, none };

private:
    int executeCounting(const QString& sql, const Params& params, AffectedRows count);

    ConnectionParams params_;
    SqlMonitor* monitor_ = nullptr;
    std::unique_ptr<Impl> impl_;
};

// Starts a transaction on the connection and rolls it back unless commit() was called.
class Transaction {
public:
    explicit Transaction(Connection& connection, const TransactionOptions& options = {}) : connection_(connection) {
        connection_.startTransaction(options);
    }
    ~Transaction() {
        if (!done_) try {
                connection_.rollback();
            } catch (...) {
            }
    }
    void commit() {
        connection_.commit();
        done_ = true;
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Connection& connection_;
    bool done_ = false;
};

// A forward-only result of a select. Owned by the caller; closes itself when destroyed.
class Cursor {
public:
    virtual ~Cursor() = default;
    virtual const std::vector<ColumnInfo>& columns() const = 0;
    // Moves to the next row; false at the end (the cursor then releases its resources).
    virtual bool fetch() = 0;
    // Requires: the last fetch() returned true. Values of the current row, by column index.
    virtual QVariant value(int column) const = 0;
    // Index of a column by name, compared without case; -1 when absent.
    int columnIndex(const QString& name) const;
};

}  // namespace velka::db
