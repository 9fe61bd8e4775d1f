// The inside of a Connection: the attachment, the caller's transaction, the cache of prepared
// statements, the open cursors and the text codec. Private to the data-access layer; every
// call here throws DatabaseError without passing onError (the public Connection calls do that).
#pragma once

#include "db/connection.h"
#include "db/fb_client.h"
#include "db/fb_message.h"
#include "db/text_codec.h"

#include <firebird/Interface.h>

#include <set>

namespace velka::db {

class FbCursor;

// A statement prepared on the attachment, with its message formats and result columns.
struct PreparedStatement {
    QString sql;
    Firebird::IStatement* statement = nullptr;
    Firebird::IMessageMetadata* input = nullptr;
    InputFormats inputFormats;  // of `input`
    Firebird::IMessageMetadata* output = nullptr;
    unsigned type = 0;  // isc_info_sql_stmt_...
    std::vector<ColumnInfo> columns;
    MessageLayout outputLayout;
    bool busy = false;   // an open cursor uses it
    bool cached = true;  // kept for reuse (DDL statements are not)
    quint64 lastUse = 0;

    bool returnsRows() const { return !columns.empty(); }
    bool isSelect() const;
    void free(Firebird::ThrowStatusWrapper* status);  // frees it on the server (quietly)
};

struct Connection::Impl {
    explicit Impl(Connection& owner) : owner(owner) {}
    ~Impl();

    Connection& owner;
    std::shared_ptr<FbClient> client;
    Firebird::IStatus* rawStatus = nullptr;
    std::unique_ptr<Firebird::ThrowStatusWrapper> status;
    Firebird::IAttachment* attachment = nullptr;
    Firebird::ITransaction* userTransaction = nullptr;
    // The read-only transaction that selects outside the caller's transaction read in. It stays
    // open while the connection is: the server lets a transaction read only the BLOBs it
    // fetched, and BLOBs are read on demand, long after their rows were fetched.
    Firebird::ITransaction* readTransaction = nullptr;
    std::unique_ptr<TextCodec> codec;
    std::vector<std::unique_ptr<PreparedStatement>> cache;
    std::set<FbCursor*> cursors;
    quint64 useCounter = 0;
    // How many statements were prepared (tests check that texts are prepared once).
    int prepareCount = 0;

    static constexpr std::size_t cacheLimit = 128;

    Firebird::ThrowStatusWrapper* st() { return status.get(); }
    Firebird::IUtil* util() const { return client->util(); }
    DatabaseError translate(const Firebird::FbException& e, const QString& sql = {}) const;

    // Loads the client (once) and attaches. Throws DatabaseError.
    void attach();
    // Ends every cursor, frees the statements, rolls back the caller's transaction and detaches.
    // `orderly` false: the attachment is dead, release the interfaces without server calls.
    void detach(bool orderly);

    Firebird::ITransaction* startTransaction(bool readOnly, const TransactionOptions& options = {});
    Firebird::ITransaction* readingTransaction();
    // Transaction for one statement: the caller's, or a new one that `finishOwn` ends.
    Firebird::ITransaction* statementTransaction(bool readOnly);
    void finishOwn(Firebird::ITransaction* transaction, bool commit);

    // A prepared statement for `sql`, marked busy; release with `giveBack`.
    PreparedStatement* acquire(const QString& sql, Firebird::ITransaction* transaction);
    void giveBack(PreparedStatement* statement);
    void freeStatements();

    // Runs `prepared` with an output message; the one row it answers (empty when it returns none).
    std::vector<QVariant> executeForRow(PreparedStatement& prepared, Firebird::ITransaction* transaction,
                                        InputMessage& input);
    // Commits a transaction of the statement's own; when the commit fails, ends it and rethrows.
    void commitOwn(Firebird::ITransaction* transaction);

    int executeOnce(const QString& sql, const Params& params, Connection::AffectedRows count);
    std::unique_ptr<Cursor> openCursorOnce(const QString& sql, const Params& params);
    std::vector<QVariant> queryRowOnce(const QString& sql, const Params& params);
    // A text fault on a connection whose set a setting chooses (ConnectionParams::charsetSetting)
    // gains advice naming that setting and the database's own set; other errors are returned as
    // they are.
    DatabaseError withCharsetAdvice(const DatabaseError& error);
    QByteArray readBlobOnce(const BlobRef& blob);

    // Runs `body`; when the attachment is lost, asks onConnectionLost and, with
    // reconnectExecute, reconnects and runs `body` once more.
    template <class Body>
    auto withRecovery(const QString& sql, Body&& body) -> decltype(body());
    // Handles a lost attachment; returns normally when the statement may be repeated.
    void recover(const DatabaseError& error, const QString& sql);
    // The error that reports an unrecovered loss: the message starts with "Connection lost".
    DatabaseError lostError(const DatabaseError& cause, const QString& sql) const;
    // A connection-lost error met where a repeat is impossible: drop the attachment, report.
    DatabaseError lostWithoutRecovery(const DatabaseError& error, const QString& sql);

    void monitor(const QString& sql, const Params& params);
};

template <class Body>
auto Connection::Impl::withRecovery(const QString& sql, Body&& body) -> decltype(body()) {
    try {
        return body();
    } catch (const DatabaseError& error) {
        if (!error.connectionLost()) throw;
        recover(error, sql);
    }
    try {
        return body();
    } catch (const DatabaseError& error) {
        if (error.connectionLost()) throw lostWithoutRecovery(error, sql);
        throw;
    }
}

}  // namespace velka::db
