/*
 * Runs SQL on a Firebird server through the client library's interfaces and turns its failures
 * into DatabaseError. A public statement call passes through withRecovery, which deals with a lost
 * connection, then through limited, which sets a time limit on the try, and reaches an Impl method
 * that makes one try. That method picks a transaction, takes a prepared statement from the cache,
 * builds the input message, runs it and gives the statement back. All tries share one attachment,
 * one status, one lazily started read transaction, the caller's transaction if there is one, the
 * statement cache and the set of open cursors. These depend on one another, so detach takes them
 * down in a fixed order, and an attachment pointer of null is what "not connected" means.
 */
#include "db/connection.h"

#include "db/call_deadline.h"
#include "db/connection_impl.h"
#include "db/fb_cursor.h"
#include "db/fb_status.h"
#include "db/sql_monitor.h"
#include "util/progress_beat.h"

#include <algorithm>
#include <utility>

namespace velka::db {

namespace {

using Firebird::FbException;

// Lowers the risk of a frozen start when a server does not answer.
constexpr int kConnectTimeoutSeconds = 15;

// Builds one parameter block (DPB for an attachment, TPB for a transaction). It owns the builder,
// and copying is off because two owners would dispose it twice. The status is borrowed and must
// outlive the object; a failing insert throws FbException through it.
class Xpb {
public:
    Xpb(FbClient& client, Firebird::ThrowStatusWrapper* status, unsigned kind)
        : status_(status), builder_(client.util()->getXpbBuilder(status, kind, nullptr, 0)) {}
    ~Xpb() { builder_->dispose(); }
    Xpb(const Xpb&) = delete;
    Xpb& operator=(const Xpb&) = delete;

    void tag(unsigned char t) { builder_->insertTag(status_, t); }
    void integer(unsigned char t, int value) { builder_->insertInt(status_, t, value); }
    // The length passed on is that of the UTF-8 bytes, not of the QString: two Greek letters have
    // size 2 but go out as 4 bytes.
    void string(unsigned char t, const QString& value) {
        const QByteArray bytes = value.toUtf8();
        builder_->insertBytes(status_, t, bytes.constData(), unsigned(bytes.size()));
    }
    // Length and buffer belong to the builder, so the call that uses them has to come before this
    // object goes out of scope.
    unsigned length() { return builder_->getBufferLength(status_); }
    const unsigned char* buffer() { return builder_->getBuffer(status_); }

private:
    Firebird::ThrowStatusWrapper* status_;
    Firebird::IXpbBuilder* builder_;
};

// The character set texts cross the client in: UTF8 with UseUnicode, else the Charset option.
QString wireCharset(const ConnectionParams& params) {
    // UseUnicode wins over a charset that is also set. With useUnicode off, " WIN1253 " gives
    // "WIN1253" and a blank one gives "UTF8". The name goes both to the server, in fillAccount,
    // and to the TextCodec made in attach; the two must agree or texts would be read in the wrong
    // set.
    if (params.useUnicode || params.charset.trimmed().isEmpty()) return QStringLiteral("UTF8");
    return params.charset.trimmed();
}

// The part of the DPB that attaching, creating and dropping a database have in common. An empty
// role is left out rather than sent as an empty name, and the connect timeout goes along just when
// a server is named.
void fillAccount(Xpb& dpb, const ConnectionParams& params) {
    dpb.string(isc_dpb_user_name, params.user);
    dpb.string(isc_dpb_password, params.password);
    if (!params.role.isEmpty()) dpb.string(isc_dpb_sql_role_name, params.role);
    dpb.string(isc_dpb_lc_ctype, wireCharset(params));
    if (!params.server.isEmpty()) dpb.integer(isc_dpb_connect_timeout, kConnectTimeoutSeconds);
    dpb.string(fb4::dpbSetBind, QString::fromLatin1(fb4::legacyBinds));
}

// A status of its own for the static calls that have no connection.
struct OwnStatus {
    // The wrapper is built on raw, so raw has to stay declared before it: members are initialised
    // in order of declaration. Declare an OwnStatus ahead of the Xpb that borrows its wrapper, so
    // that it is destroyed after it.
    explicit OwnStatus(FbClient& client) : raw(client.master()->getStatus()), wrapper(raw) {}
    ~OwnStatus() { raw->dispose(); }
    Firebird::IStatus* raw;
    Firebird::ThrowStatusWrapper wrapper;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// PreparedStatement

bool PreparedStatement::isSelect() const {
    // Decides how a statement is run: executeOnce and openCursorOnce open a result set for these
    // two types and execute the others directly. Outside the caller's transaction it also decides
    // whether a query may stay in the read transaction. INSERT ... RETURNING and EXECUTE PROCEDURE
    // give a row but are not selects here.
    return type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
}

// Also works on a half-built statement, since acquire calls it when preparing fails midway and the
// pointers not yet set are null.
void PreparedStatement::free(Firebird::ThrowStatusWrapper* status) {
    inputFormats.release();
    if (input) input->release();
    if (output) output->release();
    if (statement) {
        // free() ends the statement on the server at once (its tables are no longer in use).
        try {
            // A successful free() also gives up the interface, so release() is called just when it
            // throws; doing both would drop the reference twice.
            statement->free(status);
        } catch (const FbException&) {
            statement->release();
        }
    }
    input = output = nullptr;
    statement = nullptr;
}

// ---------------------------------------------------------------------------------------------
// ConnectionParams

QString ConnectionParams::connectString() const {
    // With server "db1", port 3050 and database "/data/x.fdb" this gives "db1/3050:/data/x.fdb".
    // Without a server the database is returned as it stands and the port is ignored.
    if (server.trimmed().isEmpty()) return database;
    return server.trimmed() + QLatin1Char('/') + QString::number(port) + QLatin1Char(':') + database;
}

// ---------------------------------------------------------------------------------------------
// Connection::Impl

Connection::Impl::~Impl() {
    // The orderly detach reports through the status, so the status is disposed after it.
    detach(true);
    if (rawStatus) rawStatus->dispose();
}

DatabaseError Connection::Impl::translate(const FbException& e, const QString& sql) const {
    return statusToError(util(), e.getStatus(), sql, codec.get());
}

// Expects no attachment to be open: open returns early if there is one, and recover detaches
// first. If attaching fails, the pointer stays null and isConnected keeps answering false.
void Connection::Impl::attach() {
    const ConnectionParams& params = owner.params();
    // A loaded client is kept across reconnections and replaced when the configured library is
    // another one. The status comes from the client's master, so it is dropped before the client
    // changes, and its pointer is cleared so that the destructor finds nothing to dispose if the
    // load throws.
    if (!client || client->path() != FbClient::libraryName(params.clientLibrary)) {
        if (rawStatus) rawStatus->dispose();
        rawStatus = nullptr;
        status.reset();
        client = FbClient::load(params.clientLibrary);
        rawStatus = client->master()->getStatus();
        status = std::make_unique<Firebird::ThrowStatusWrapper>(rawStatus);
    }
    // Has to exist before the attach call, because translate passes it on when that call fails.
    codec = std::make_unique<TextCodec>(wireCharset(params));
    try {
        Xpb dpb(*client, st(), Firebird::IXpbBuilder::DPB);
        fillAccount(dpb, params);
        const QByteArray target = params.connectString().toUtf8();
        attachment = client->provider()->attachDatabase(st(), target.constData(), dpb.length(), dpb.buffer());
    } catch (const FbException& e) {
        throw translate(e);
    }
}

// Takes everything down from the inside out: cursors, statements, transactions, attachment. With
// orderly false the server is not asked to end transactions or the attachment. The loop over
// cursors relies on finish taking the cursor out of the set; otherwise it would not end. Open
// transactions are rolled back, not committed.
void Connection::Impl::detach(bool orderly) {
    while (!cursors.empty()) (*cursors.begin())->finish(orderly);
    freeStatements();
    // A dead attachment answers nothing: its interfaces are only released.
    for (Firebird::ITransaction** t : {&readTransaction, &userTransaction}) {
        if (!*t) continue;
        // A rollback or detach that succeeds uses up the interface. The flag makes sure release()
        // follows only if the call was skipped or failed.
        bool ended = false;
        if (orderly) {
            try {
                (*t)->rollback(st());
                ended = true;
            } catch (const FbException&) {
            }
        }
        if (!ended) (*t)->release();
        *t = nullptr;
    }
    if (attachment) {
        bool ended = false;
        if (orderly) {
            try {
                attachment->detach(st());
                ended = true;
            } catch (const FbException&) {
            }
        }
        if (!ended) attachment->release();
        attachment = nullptr;
    }
}

// Starts a read-committed transaction that sees the last committed version of a row and waits on
// lock conflicts. A lock timeout above 0 bounds that wait; with 0 or less no bound is sent. The
// new transaction is the caller's to store or finish.
Firebird::ITransaction* Connection::Impl::startTransaction(bool readOnly, const TransactionOptions& options) {
    Xpb tpb(*client, st(), Firebird::IXpbBuilder::TPB);
    tpb.tag(readOnly ? isc_tpb_read : isc_tpb_write);
    tpb.tag(isc_tpb_read_committed);
    tpb.tag(isc_tpb_rec_version);
    tpb.tag(isc_tpb_wait);
    if (options.lockTimeoutSeconds > 0) tpb.integer(isc_tpb_lock_timeout, options.lockTimeoutSeconds);
    // Order matters: the protected tag applies to the table named just before it. Tables A and B
    // give lock_write A, protected, lock_write B, protected.
    for (const QString& table : options.protectedTables) {
        tpb.string(isc_tpb_lock_write, table);
        tpb.tag(isc_tpb_protected);
    }
    return attachment->startTransaction(st(), tpb.length(), tpb.buffer());
}

// Started at the first read and then shared by the reads made outside the caller's transaction. It
// may stay open for long: being read committed, later statements in it still see what others have
// committed since.
Firebird::ITransaction* Connection::Impl::readingTransaction() {
    if (!readTransaction) readTransaction = startTransaction(true);
    return readTransaction;
}

// Returns either the caller's transaction, which must be left alone, or a new one that the calling
// method has to finish. Comparing the result with userTransaction tells the two apart.
Firebird::ITransaction* Connection::Impl::statementTransaction(bool readOnly) {
    return userTransaction ? userTransaction : startTransaction(readOnly);
}

// Ends a transaction made for a single statement; null, the caller's and the shared read
// transaction are passed over. A failure is swallowed and the interface released, so that clean-up
// after an error does not replace that error.
void Connection::Impl::finishOwn(Firebird::ITransaction* transaction, bool commit) {
    if (!transaction || transaction == userTransaction || transaction == readTransaction) return;
    try {
        if (commit)
            transaction->commit(st());
        else
            transaction->rollback(st());
    } catch (const FbException&) {
        transaction->release();
    }
}

// Returns a statement marked busy, which the taker must hand to giveBack or to a cursor. A cached
// one is reused when its text is identical and it is idle; if a cursor still holds the same text,
// a second copy is prepared. The cache holds pointers to the statements, so the result stays valid
// while other entries come and go.
PreparedStatement* Connection::Impl::acquire(const QString& sql, Firebird::ITransaction* transaction) {
    ++useCounter;
    for (auto& entry : cache) {
        if (!entry->busy && entry->sql == sql) {
            entry->busy = true;
            entry->lastUse = useCounter;
            return entry.get();
        }
    }
    auto prepared = std::make_unique<PreparedStatement>();
    prepared->sql = sql;
    try {
        // The server reads the statement in the connection character set.
        const QByteArray text = codec->encode(sql);
        prepared->statement = attachment->prepare(st(), transaction, unsigned(text.size()), text.constData(),
                                                  SQL_DIALECT_V6, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        ++prepareCount;
        prepared->type = prepared->statement->getType(st());
        prepared->input = prepared->statement->getInputMetadata(st());
        prepared->inputFormats.declared = prepared->input;
        // The client version carries the major number above the low byte: 0x0400 >> 8 is 4. The
        // layout and the columns are both derived from the metadata returned here, so a statement
        // has to be run with this same output or its rows would be decoded at the wrong offsets.
        prepared->output = readableOutput(st(), attachment, util()->getClientVersion() >> 8,
                                          prepared->statement->getOutputMetadata(st()));
        prepared->outputLayout = layoutOf(st(), prepared->output);
        prepared->columns = describeColumns(st(), prepared->output, prepared->outputLayout, *codec);
    } catch (const FbException& e) {
        // Frees whatever was obtained before the failure. The exception holds its own copy of the
        // status, so using st() here does not lose the error that is translated next.
        prepared->free(st());
        throw translate(e, sql);
    }
    prepared->busy = true;
    prepared->lastUse = useCounter;
    if (prepared->type == isc_info_sql_stmt_ddl) {
        // A prepared statement keeps its tables in use; DDL must not meet cached ones, and
        // is not worth keeping itself.
        freeStatements();
        // The new statement is not in the cache yet, so the clearing above passes it by. Marking
        // it uncached makes giveBack free it after its one use.
        prepared->cached = false;
        // The read transaction keeps the tables it read in use too; end it unless a cursor
        // still reads in it (a BLOB fetched before cannot be read after this).
        const bool reading =
            std::any_of(cursors.begin(), cursors.end(), [](FbCursor* c) { return !c->usesCallerTransaction(); });
        // A read transaction in which this very statement was prepared has to stay, since the
        // calling method still holds it.
        if (readTransaction && !reading && transaction != readTransaction) {
            Firebird::ITransaction* ending = readTransaction;
            // Cleared before finishOwn is called, which ignores a transaction equal to
            // readTransaction and would leave this one open.
            readTransaction = nullptr;
            finishOwn(ending, true);
        }
    }
    PreparedStatement* result = prepared.get();
    cache.push_back(std::move(prepared));
    // Drops the idle statement used longest ago, at most one per call. With idle entries last used
    // at 4, 9 and 6 and a busy one at 2, the one at 4 goes. The statement just added is busy and
    // cannot be picked; if all are busy, the cache grows past its limit for now.
    if (cache.size() > cacheLimit) {
        auto oldest = cache.end();
        for (auto it = cache.begin(); it != cache.end(); ++it)
            if (!(*it)->busy && (oldest == cache.end() || (*it)->lastUse < (*oldest)->lastUse)) oldest = it;
        if (oldest != cache.end()) {
            (*oldest)->free(st());
            cache.erase(oldest);
        }
    }
    return result;
}

// Makes the statement free for reuse. An uncached one is destroyed here, so the pointer must not
// be used afterwards.
void Connection::Impl::giveBack(PreparedStatement* statement) {
    statement->busy = false;
    if (!statement->cached) {
        auto it = std::find_if(cache.begin(), cache.end(), [&](const auto& e) { return e.get() == statement; });
        if (it != cache.end()) {
            (*it)->free(st());
            cache.erase(it);
        }
    }
}

// Busy statements are left in place because a cursor or a running call still points to them. That
// is why detach finishes the cursors first.
void Connection::Impl::freeStatements() {
    for (auto it = cache.begin(); it != cache.end();) {
        if ((*it)->busy) {
            ++it;
            continue;
        }
        (*it)->free(st());
        it = cache.erase(it);
    }
}

// Called before the statement is prepared, so one that fails is reported too, and a repeated try
// is reported again. The queries this class runs for itself through openCursorOnce pass here as
// well.
void Connection::Impl::monitor(const QString& sql, const Params& params) {
    if (SqlMonitor* m = owner.monitor()) m->statement(sql, params);
}

// Runs a statement whose result, if it has one, comes back in a single output message. When
// returnsRows() is false, both the metadata and the buffer are passed as null. The values are
// decoded before the local buffer goes away.
std::vector<QVariant> Connection::Impl::executeForRow(PreparedStatement& prepared, Firebird::ITransaction* transaction,
                                                      InputMessage& input) {
    MessageBuffer output;
    output.resize(prepared.outputLayout.length);
    prepared.statement->execute(st(), transaction, input.metadata(), input.data(),
                                prepared.returnsRows() ? prepared.output : nullptr,
                                prepared.returnsRows() ? output.data() : nullptr);
    std::vector<QVariant> row;
    row.reserve(prepared.outputLayout.fields.size());
    for (const FieldLayout& f : prepared.outputLayout.fields) row.push_back(decodeField(f, output.data(), *codec));
    return row;
}

void Connection::Impl::commitOwn(Firebird::ITransaction* transaction) {
    // The commit is where deferred work (DDL, checks) fails: its error is the statement's.
    try {
        transaction->commit(st());
    } catch (const FbException&) {
        // The rollback handles its own exception inside finishOwn, so the bare throw below still
        // rethrows the commit's error. Whatever happens, the transaction is used up when this
        // method is left.
        finishOwn(transaction, false);
        throw;
    }
}

// Makes one try of a statement and returns its affected rows, or 0 if no count was asked for.
// Outside the caller's transaction it runs in a writing transaction of its own, committed before
// the return. Inside it nothing is committed or rolled back here, even on failure: that stays with
// the caller.
int Connection::Impl::executeOnce(const QString& sql, const Params& params, Connection::AffectedRows count) {
    if (!attachment) throw DatabaseError::layer(QStringLiteral("The connection to the database is not open"));
    monitor(sql, params);
    Firebird::ITransaction* transaction = nullptr;
    PreparedStatement* prepared = nullptr;
    try {
        transaction = statementTransaction(false);
        prepared = acquire(sql, transaction);
        InputMessage input;
        input.build(st(), attachment, transaction, prepared->inputFormats, params, *codec);
        int affected = 0;
        // A select sent through execute is opened and closed without reading a row, and its count
        // stays 0.
        if (prepared->isSelect()) {
            Firebird::IResultSet* rs =
                prepared->statement->openCursor(st(), transaction, input.metadata(), input.data(), prepared->output, 0);
            rs->close(st());
        } else {
            MessageBuffer output;
            output.resize(prepared->outputLayout.length);
            prepared->statement->execute(st(), transaction, input.metadata(), input.data(),
                                         prepared->returnsRows() ? prepared->output : nullptr,
                                         prepared->returnsRows() ? output.data() : nullptr);
            // The count is one more exchange with a server: asked only when wanted.
            if (count == Connection::AffectedRows::count) affected = int(prepared->statement->getAffectedRecords(st()));
        }
        giveBack(prepared);
        prepared = nullptr;
        // commitOwn uses up the transaction whether it succeeds or throws. Emptying the variable
        // first keeps the handler below from finishing it a second time; prepared is cleared above
        // for the same reason.
        if (transaction != userTransaction) commitOwn(std::exchange(transaction, nullptr));
        return affected;
    } catch (...) {
        // The statement goes back before its transaction ends. The inner rethrow sorts the errors:
        // an FbException is translated, while a DatabaseError, such as one from acquire, passes
        // through unchanged.
        if (prepared) giveBack(prepared);
        const bool own = transaction && transaction != userTransaction;
        if (own) finishOwn(transaction, false);
        try {
            throw;
        } catch (const FbException& e) {
            throw translate(e, sql);
        }
    }
}

std::vector<QVariant> Connection::Impl::queryRowOnce(const QString& sql, const Params& params) {
    if (!attachment) throw DatabaseError::layer(QStringLiteral("The connection to the database is not open"));
    monitor(sql, params);
    const bool inCaller = userTransaction != nullptr;
    // A transaction is needed to prepare the statement, before its type is known. So the read
    // transaction serves for preparing, and a statement that turns out to write is then run in
    // another one.
    Firebird::ITransaction* transaction = inCaller ? userTransaction : readingTransaction();
    PreparedStatement* prepared = nullptr;
    Firebird::ITransaction* own = nullptr;
    try {
        prepared = acquire(sql, transaction);
        // Any other statement writes: outside the caller's transaction it commits in one of its own.
        if (!prepared->isSelect() && !inCaller) transaction = own = startTransaction(false);
        InputMessage input;
        input.build(st(), attachment, transaction, prepared->inputFormats, params, *codec);
        // A select run with an output message is a singleton: the engine sends its row with the
        // answer to the execution and fails when there is none or a second one follows.
        std::vector<QVariant> row = executeForRow(*prepared, transaction, input);
        giveBack(prepared);
        prepared = nullptr;
        if (own) commitOwn(std::exchange(own, nullptr));
        return row;
    } catch (...) {
        if (prepared) giveBack(prepared);
        if (own) finishOwn(own, false);
        try {
            throw;
        } catch (const FbException& e) {
            // Two engine codes get a message of their own: end of stream means no row, the
            // singleton error means a second row. Other errors keep the server's wording.
            const DatabaseError error = translate(e, sql);
            if (error.errorCode() == isc_stream_eof)
                throw DatabaseError(DatabaseError::layerClass,
                                    QStringLiteral("The statement returned no row: %1").arg(sql), sql);
            if (error.errorCode() == isc_sing_select_err)
                throw DatabaseError(DatabaseError::layerClass,
                                    QStringLiteral("The statement returned more than one row: %1").arg(sql), sql);
            throw error;
        }
    }
}

// Makes one try of opening a cursor. On success the cursor takes over the statement, which stays
// busy; on failure the handler gives it back and rolls back a transaction made here.
std::unique_ptr<Cursor> Connection::Impl::openCursorOnce(const QString& sql, const Params& params) {
    if (!attachment) throw DatabaseError::layer(QStringLiteral("The connection to the database is not open"));
    monitor(sql, params);
    Firebird::ITransaction* transaction = nullptr;
    PreparedStatement* prepared = nullptr;
    Firebird::ITransaction* own = nullptr;
    try {
        const bool inCaller = userTransaction != nullptr;
        transaction = inCaller ? userTransaction : readingTransaction();
        prepared = acquire(sql, transaction);
        if (!prepared->isSelect() && !inCaller) transaction = own = startTransaction(false);
        InputMessage input;
        input.build(st(), attachment, transaction, prepared->inputFormats, params, *codec);
        if (prepared->isSelect()) {
            Firebird::IResultSet* rs =
                prepared->statement->openCursor(st(), transaction, input.metadata(), input.data(), prepared->output, 0);
            // Here own is null, because a select stays in the caller's or the read transaction.
            return std::make_unique<FbCursor>(*this, prepared, rs, own, inCaller);
        }
        // execute procedure / insert ... returning: the one row comes back from the execute.
        std::vector<QVariant> row = executeForRow(*prepared, transaction, input);
        if (own) commitOwn(std::exchange(own, nullptr));
        // The cursor gets no result set, just the row already in hand. Outside the caller's
        // transaction the write is committed by now, so reading or dropping this cursor no longer
        // affects it.
        return std::make_unique<FbCursor>(*this, prepared, nullptr, nullptr, inCaller, std::move(row));
    } catch (...) {
        if (prepared) giveBack(prepared);
        if (own) finishOwn(own, false);
        try {
            throw;
        } catch (const FbException& e) {
            throw translate(e, sql);
        }
    }
}

QByteArray Connection::Impl::readBlobOnce(const BlobRef& blob) {
    if (!attachment) throw DatabaseError::layer(QStringLiteral("The connection to the database is not open"));
    // The BLOB was fetched either by a select of the read transaction or inside the caller's
    // transaction; only that one may read it.
    try {
        Firebird::ITransaction* first = readingTransaction();
        try {
            return readWholeBlob(st(), attachment, first, blob);
        } catch (const FbException& e) {
            // Without a caller's transaction there is no second place to look, so the first error
            // stands. After a lost connection a second attempt would fail as well. Both rethrows
            // land in the outer handler, which translates them.
            if (!userTransaction) throw;
            if (statusToError(util(), e.getStatus(), QString(), codec.get()).connectionLost()) throw;
        }
        return readWholeBlob(st(), attachment, userTransaction, blob);
    } catch (const FbException& e) {
        throw translate(e);
    }
}

// Marks the result as a lost connection and makes sure the message says so. "Read error" becomes
// "Connection lost to the database db1/3050:/data/x.fdb: Read error. Check that ..."; a text that
// already contains the words, in any case, is kept, so wrapping twice does no harm. An empty sql
// falls back to the one in the cause.
DatabaseError Connection::Impl::lostError(const DatabaseError& cause, const QString& sql) const {
    QString message = cause.message();
    if (!message.toLower().contains(QLatin1String("connection lost")))
        message =
            QStringLiteral(
                "Connection lost to the database %1: %2 Check that its server is running and can be "
                "reached, then run again.")
                .arg(owner.params().connectString(), message.endsWith(QLatin1Char('.')) ? message : message + u'.');
    return DatabaseError(DatabaseError::serverClass, message, sql.isEmpty() ? cause.sql() : sql, cause.errorCode(),
                         true);
}

// Drops the dead attachment, and with it the caller's transaction, and returns the error for the
// calling code to throw.
DatabaseError Connection::Impl::lostWithoutRecovery(const DatabaseError& error, const QString& sql) {
    detach(false);
    return lostError(error, sql);
}

// Returns normally only when the attachment is new and the statement may be repeated; in the other
// cases it throws. The transaction flag is read before detach, which clears the pointer.
void Connection::Impl::recover(const DatabaseError& error, const QString& sql) {
    // The caller's transaction dies with the attachment: repeating only the last statement of
    // it would commit half of its work, so that loss is never repeated.
    const bool hadTransaction = userTransaction != nullptr;
    detach(false);
    if (hadTransaction) throw lostError(error, sql);
    // The handler runs while the connection is detached. Without a handler the loss is simply
    // raised.
    const RetryMode mode = owner.onConnectionLost ? owner.onConnectionLost(owner) : RetryMode::raise;
    if (mode == RetryMode::raise) throw lostError(error, sql);
    try {
        attach();
    } catch (const DatabaseError& again) {
        throw lostError(again, sql);
    }
    // In this mode the connection is open again, but the statement that met the loss still fails;
    // the next one can run.
    if (mode == RetryMode::reconnect) throw lostError(error, sql);
}

// A text that the connection's own character set cannot hold, on a connection whose set a
// setting chooses: the error says what to set it to (the database's own set when that holds the
// text). Anything going wrong on the way leaves the error as it was.
DatabaseError Connection::Impl::withCharsetAdvice(const DatabaseError& error) {
    const ConnectionParams& params = owner.params();
    const std::optional<TextFault>& fault = error.textFault();
    // Leaves alone errors that are not about a text, those that already carry advice, and
    // connections with no setting to name.
    if (!fault || !fault->advice.isEmpty() || params.charsetSetting.isEmpty()) return error;
    const QString wire = wireCharset(params).toUpper();
    // The server's fault on a UTF8 connection is the database's own set: no setting helps.
    const bool serverFault = !fault->serverMessage.isEmpty();
    // A fault found on this side counts just when it concerns the connection's own set; one raised
    // by a codec for another set would get the wrong advice.
    if (serverFault ? wire == QLatin1String("UTF8") : fault->charset != wire) return error;
    QString databaseSet;
    try {
        // Goes straight to openCursorOnce, so a failure here starts neither a recovery nor another
        // round of advice.
        std::unique_ptr<Cursor> cursor =
            openCursorOnce(QStringLiteral("select trim(rdb$character_set_name) from rdb$database"), {});
        if (cursor->fetch()) databaseSet = cursor->value(0).toString().trimmed().toUpper();
        while (cursor->fetch()) {
        }
    } catch (...) {
        return error;
    }
    TextFault advised = *fault;
    bool holds = serverFault;  // what the server sends or was sent is in the database's set
    // Tries the text in the database's own set. With wire set ISO8859_1, database set WIN1253 and
    // a Greek text, the encoding succeeds, holds becomes true and the advice names WIN1253. If it
    // throws, holds stays false and the text itself is to be corrected.
    if (!holds && !databaseSet.isEmpty() && databaseSet != QLatin1String("NONE") &&
        databaseSet != QLatin1String("OCTETS")) {
        try {
            TextCodec(databaseSet).encode(fault->text.isEmpty() ? fault->character : fault->text);
            holds = true;
        } catch (const DatabaseError&) {
        }
    }
    // NONE and OCTETS name no real character set, so they cannot be recommended and general advice
    // is given. The last branch is a text that fits a database set equal to the wire set: changing
    // the setting would not help, so the error goes back as it was.
    if (databaseSet.isEmpty() || databaseSet == QLatin1String("NONE") || databaseSet == QLatin1String("OCTETS"))
        advised.advice = QStringLiteral(
                             "Set %1 to a character set that holds it (for Greek texts WIN1253, ISO8859_7 "
                             "or UTF8, as the database's texts are written).")
                             .arg(params.charsetSetting);
    else if (holds && databaseSet != wire)
        advised.advice =
            QStringLiteral("Set %1 to %2, the character set of the database.").arg(params.charsetSetting, databaseSet);
    else if (!holds)
        advised.advice = QStringLiteral(
                             "The database's own character set %1 cannot hold it either: correct the text "
                             "where it comes from.")
                             .arg(databaseSet);
    else
        return error;
    return error.withTextFault(std::move(advised));
}

// ---------------------------------------------------------------------------------------------
// Connection

Connection::Connection(ConnectionParams params) : params_(std::move(params)), impl_(std::make_unique<Impl>(*this)) {}

// Defined here, where Impl is a complete type, as its unique_ptr needs for the deletion.
Connection::~Connection() = default;

namespace {

// Seconds one call (a statement run, a cursor opened) may take before it is cancelled: 300, or
// $VELKA_DB_CALL_TIMEOUT (0: no limit). Lock waits end by the transaction's own timeout well
// within it.
int callTimeoutSeconds() {
    // Read once per process, so a later change of the variable has no effect. Unset, "abc" and
    // "-5" all give 300.
    static const int seconds = [] {
        bool ok = false;
        const int value = qEnvironmentVariableIntValue("VELKA_DB_CALL_TIMEOUT", &ok);
        return ok && value >= 0 ? value : 300;
    }();
    return seconds;
}

// Runs one try of a call under the call limit: a call cancelled for taking too long fails with an
// error that says so.
template <class Body>
auto limited(Connection::Impl& impl, const QString& sql, Body&& body) -> decltype(body()) {
    const int seconds = callTimeoutSeconds();
    // Made anew for the try because a reconnection replaces the attachment. Before the first open
    // there is no client, so null is passed and the body itself reports that the connection is not
    // open.
    const CallDeadline deadline(impl.client ? impl.client->master() : nullptr, impl.attachment, seconds);
    try {
        return body();
    } catch (const DatabaseError& e) {
        // Looked at only after a failure: a call that finishes just as the limit passes still
        // returns its result. The closing false says that the connection is not lost, so the slow
        // statement is not taken for one to repeat after reconnecting.
        if (!deadline.expired()) throw;
        throw DatabaseError(
            DatabaseError::serverClass,
            QStringLiteral("The database %1 did not answer within %2 s, so the call was cancelled (%3). Check the "
                           "server's load and whether another program holds the rows this one writes; the next run "
                           "tries again.")
                .arg(impl.owner.params().connectString())
                .arg(seconds)
                .arg(e.message()),
            sql, e.errorCode(), false);
    }
}

// Each answered call is a sign of life for the watchdog of a service (util/progress_beat.h).
struct ProgressOnReturn {
    // The beat comes from the destructor, so it also happens when the call ends in an exception.
    // Inside the try block it comes once, after the last try and before the error is handled.
    ProgressOnReturn() = default;
    ProgressOnReturn(const ProgressOnReturn&) = delete;
    ProgressOnReturn& operator=(const ProgressOnReturn&) = delete;
    ~ProgressOnReturn() { progressBeat(); }
};

}  // namespace

// Does not return: it tells the handler first, then throws. An exception thrown by the handler
// itself goes out instead of the error.
void Connection::raise(const DatabaseError& error) {
    if (onError) onError(*this, error);
    throw error;
}

void Connection::open() {
    if (isConnected()) return;
    try {
        impl_->attach();
    } catch (const DatabaseError& e) {
        raise(e);
    }
}

// Rolls back an open transaction of the caller's. The client library and the status stay loaded
// for a later open.
void Connection::close() { impl_->detach(true); }

// Tests the connection with a small query and returns true only if it was found lost and has been
// dropped. It does nothing while the caller has a transaction, which dropping would destroy.
bool Connection::dropIfLost() {
    if (!isConnected() || impl_->userTransaction) return false;
    try {
        // Called without withRecovery or raise, so a loss found here triggers neither the handlers
        // nor a reconnection. The cursor is gone before the detach below.
        const std::unique_ptr<Cursor> cursor = impl_->openCursorOnce(QStringLiteral("select 1 from rdb$database"), {});
        cursor->fetch();
        return false;
    } catch (const DatabaseError& e) {
        // Any other error is the run's to meet and report.
        if (!e.connectionLost()) return false;
    }
    impl_->detach(false);
    return true;
}

bool Connection::isConnected() const { return impl_->attachment != nullptr; }

int Connection::execute(const QString& sql, const Params& params) {
    return executeCounting(sql, params, AffectedRows::count);
}

void Connection::executeWithoutCount(const QString& sql, const Params& params) {
    executeCounting(sql, params, AffectedRows::none);
}

int Connection::executeCounting(const QString& sql, const Params& params, AffectedRows count) {
    try {
        const ProgressOnReturn beat;
        // The limit sits inside the recovery, so a repeated try gets the full time again.
        return impl_->withRecovery(
            sql, [&] { return limited(*impl_, sql, [&] { return impl_->executeOnce(sql, params, count); }); });
    } catch (const DatabaseError& e) {
        raise(impl_->withCharsetAdvice(e));
    }
}

// The limit covers opening the cursor; rows fetched later are outside it.
std::unique_ptr<Cursor> Connection::openCursor(const QString& sql, const Params& params) {
    try {
        const ProgressOnReturn beat;
        return impl_->withRecovery(
            sql, [&] { return limited(*impl_, sql, [&] { return impl_->openCursorOnce(sql, params); }); });
    } catch (const DatabaseError& e) {
        raise(impl_->withCharsetAdvice(e));
    }
}

// Gives the first column and a null QVariant if the statement returns no columns. A select without
// a row is an error from queryRow, not a null value.
QVariant Connection::queryValue(const QString& sql, const Params& params) {
    const std::vector<QVariant> row = queryRow(sql, params);
    return row.empty() ? QVariant() : row.front();
}

std::vector<QVariant> Connection::queryRow(const QString& sql, const Params& params) {
    try {
        const ProgressOnReturn beat;
        return impl_->withRecovery(
            sql, [&] { return limited(*impl_, sql, [&] { return impl_->queryRowOnce(sql, params); }); });
    } catch (const DatabaseError& e) {
        raise(impl_->withCharsetAdvice(e));
    }
}

QByteArray Connection::readBlob(const BlobRef& blob) {
    try {
        return impl_->readBlobOnce(blob);
    } catch (const DatabaseError& e) {
        // A BLOB can be read only by the transaction that fetched it: after a reconnection
        // it is out of reach, so a loss here is not repeated.
        raise(e.connectionLost() ? impl_->lostWithoutRecovery(e, QString()) : e);
    }
}

// Decodes with the codec that attach made for the wire character set, the same one used for
// ordinary text columns.
QString Connection::readMemo(const BlobRef& blob) {
    const QByteArray bytes = readBlob(blob);
    return impl_->codec ? impl_->codec->decode(bytes) : QString::fromUtf8(bytes);
}

void Connection::startTransaction(const TransactionOptions& options) {
    try {
        if (impl_->userTransaction) throw DatabaseError::layer(QStringLiteral("A transaction is already active"));
        // Nothing has run in the transaction yet, so a lost attachment may be recovered here.
        impl_->withRecovery(QString(), [&] {
            if (!impl_->attachment)
                throw DatabaseError::layer(QStringLiteral("The connection to the database is not open"));
            try {
                // Set only if the start succeeds. At a lost connection it is therefore still null,
                // and recover does not mistake this for a transaction that had work in it.
                impl_->userTransaction = impl_->startTransaction(false, options);
            } catch (const FbException& e) {
                throw impl_->translate(e);
            }
        });
    } catch (const DatabaseError& e) {
        raise(e);
    }
}

namespace {

void endCallerTransaction(Connection::Impl& impl, Connection& connection, bool commit) {
    try {
        if (!impl.userTransaction) throw DatabaseError::layer(QStringLiteral("No transaction is active"));
        // Cursors reading in the transaction end with it.
        std::vector<FbCursor*> inTransaction;
        // The cursors are collected first because finish changes the set, which would upset a loop
        // running over it.
        for (FbCursor* c : impl.cursors)
            if (c->usesCallerTransaction()) inTransaction.push_back(c);
        for (FbCursor* c : inTransaction) c->finish(commit);
        try {
            if (commit)
                impl.userTransaction->commit(impl.st());
            else
                impl.userTransaction->rollback(impl.st());
            impl.userTransaction = nullptr;
        } catch (const FbException& e) {
            DatabaseError error = impl.translate(e);
            // The loss detaches everything, which also clears userTransaction, so it must not be
            // released again here.
            if (error.connectionLost()) throw impl.lostWithoutRecovery(error, QString());
            // After a failed commit the transaction stays active, so the caller can still roll it
            // back.
            if (!commit) {
                // A rollback that fails leaves nothing to keep.
                impl.userTransaction->release();
                impl.userTransaction = nullptr;
            }
            throw error;
        }
    } catch (const DatabaseError& e) {
        connection.raise(e);
    }
}

}  // namespace

void Connection::commit() { endCallerTransaction(*impl_, *this, true); }
void Connection::rollback() { endCallerTransaction(*impl_, *this, false); }
bool Connection::inTransaction() const { return impl_->userTransaction != nullptr; }

// Describes a table's columns in their declared order. The name is compared as it is stored, so
// one created without quotes has to be given in upper case. An unknown table gives an empty list,
// not an error.
std::vector<ColumnInfo> Connection::tableColumns(const QString& table) {
    static const QString sql = QStringLiteral(
        "select trim(rf.rdb$field_name), f.rdb$field_type, f.rdb$field_sub_type, f.rdb$field_scale, "
        "f.rdb$character_length, coalesce(rf.rdb$null_flag, f.rdb$null_flag, 0), "
        "iif(f.rdb$computed_blr is null, 0, 1), trim(cs.rdb$character_set_name) "
        "from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
        "left join rdb$character_sets cs on cs.rdb$character_set_id = f.rdb$character_set_id "
        "where rf.rdb$relation_name = ? order by rf.rdb$field_position");
    std::vector<ColumnInfo> columns;
    std::unique_ptr<Cursor> cursor = openCursor(sql, {table});
    while (cursor->fetch()) {
        ColumnInfo c;
        c.name = cursor->value(0).toString();
        c.relation = table;
        const int type = cursor->value(1).toInt();
        const int subType = cursor->value(2).toInt();
        const int scale = cursor->value(3).toInt();
        // The codes are those of RDB$FIELD_TYPE. NUMERIC and DECIMAL are stored as integers with a
        // negative scale: NUMERIC(9,2) is code 8 with scale -2 and is reported as floating, while
        // a plain INTEGER has scale 0. Codes not listed are reported as blob.
        switch (type) {
        case 7: c.type = scale < 0 ? DataType::floating : DataType::smallint; break;
        case 8: c.type = scale < 0 ? DataType::floating : DataType::integer; break;
        case 16: c.type = scale < 0 ? DataType::floating : DataType::bigint; break;
        case 10:
        case 11:
        case 27: c.type = DataType::floating; break;
        case 23: c.type = DataType::boolean; break;
        case 12: c.type = DataType::date; break;
        case 13: c.type = DataType::time; break;
        case 35: c.type = DataType::dateTime; break;
        case 14: c.type = DataType::fixedText; break;
        case 37: c.type = DataType::text; break;
        case 261: c.type = subType == 1 ? DataType::memo : DataType::blob; break;
        default: c.type = DataType::blob; break;
        }
        // This is the length in characters, not bytes; columns of other types keep the default
        // size.
        if (c.type == DataType::text || c.type == DataType::fixedText) c.size = cursor->value(4).toInt();
        // The query takes the column's own flag first, then that of its domain, then 0. A column
        // whose domain alone is NOT NULL yields 1 and so is not nullable.
        c.nullable = cursor->value(5).toInt() == 0;
        c.computed = cursor->value(6).toInt() != 0;
        if (c.type == DataType::text || c.type == DataType::fixedText || c.type == DataType::memo)
            c.charset = cursor->value(7).toString().trimmed();
        columns.push_back(c);
    }
    return columns;
}

// Works without a Connection: it loads the client, creates the database with the same account
// settings as an attach, and detaches at once. The database is left closed, and an error is
// translated without a codec.
void Connection::createDatabase(const ConnectionParams& params, int pageSize, Writes writes,
                                const QString& characterSet) {
    std::shared_ptr<FbClient> client = FbClient::load(params.clientLibrary);
    OwnStatus status(*client);
    try {
        Xpb dpb(*client, &status.wrapper, Firebird::IXpbBuilder::DPB);
        fillAccount(dpb, params);
        dpb.integer(isc_dpb_page_size, pageSize);
        dpb.string(isc_dpb_set_db_charset, characterSet);
        dpb.integer(isc_dpb_sql_dialect, 3);
        dpb.integer(isc_dpb_force_write, writes == Writes::forced ? 1 : 0);
        const QByteArray target = params.connectString().toUtf8();
        Firebird::IAttachment* attachment =
            client->provider()->createDatabase(&status.wrapper, target.constData(), dpb.length(), dpb.buffer());
        attachment->detach(&status.wrapper);
    } catch (const FbException& e) {
        throw statusToError(client->util(), e.getStatus());
    }
}

// Firebird drops a database through an attachment to it, so this attaches first and needs an
// account that may do both.
void Connection::dropDatabase(const ConnectionParams& params) {
    std::shared_ptr<FbClient> client = FbClient::load(params.clientLibrary);
    OwnStatus status(*client);
    try {
        Xpb dpb(*client, &status.wrapper, Firebird::IXpbBuilder::DPB);
        fillAccount(dpb, params);
        const QByteArray target = params.connectString().toUtf8();
        Firebird::IAttachment* attachment =
            client->provider()->attachDatabase(&status.wrapper, target.constData(), dpb.length(), dpb.buffer());
        try {
            attachment->dropDatabase(&status.wrapper);
        } catch (...) {
            // A successful drop uses up the attachment; after a failed one it is still held and is
            // released here. The rethrow reaches the outer handler, which translates it.
            attachment->release();
            throw;
        }
    } catch (const FbException& e) {
        throw statusToError(client->util(), e.getStatus());
    }
}

}  // namespace velka::db
