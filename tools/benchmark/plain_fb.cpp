/*
 * Wraps one Firebird attachment and the statements prepared on it. A select goes through open(),
 * next() and the column readers, all on the shared read transaction; a write goes through
 * execute(), which starts and commits its own. Input values are copied into a message buffer laid
 * out by input_, and rows arrive in another laid out by output_, so the offsets in those metadata
 * objects govern each access. The statements share the database's status object, and Firebird
 * errors leave as PlainFbError through rethrowPlain, except during cleanup, where they are
 * swallowed.
 */
#include "tools/benchmark/plain_fb.h"

#include "db/fb_client.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace velka::bench {

namespace {

constexpr unsigned kUtf8 = 4;           // the character set id of UTF8
constexpr unsigned kParamBytes = 4000;  // 1000 characters of up to four bytes

// Builds the transaction options that reads and writes share. Read committed lets the long-lived
// read transaction see what execute() has committed meanwhile, rec_version makes it read the last
// committed version of a record that is being changed, and wait makes a conflicting write wait for
// the other transaction instead of failing at once.
Firebird::ITransaction* start(PlainDatabase& db, bool readOnly) {
    Firebird::IXpbBuilder* tpb = db.util()->getXpbBuilder(db.status(), Firebird::IXpbBuilder::TPB, nullptr, 0);
    tpb->insertTag(db.status(), readOnly ? isc_tpb_read : isc_tpb_write);
    tpb->insertTag(db.status(), isc_tpb_read_committed);
    tpb->insertTag(db.status(), isc_tpb_rec_version);
    tpb->insertTag(db.status(), isc_tpb_wait);
    Firebird::ITransaction* t =
        db.attachment()->startTransaction(db.status(), tpb->getBufferLength(db.status()), tpb->getBuffer(db.status()));
    tpb->dispose();
    return t;
}

}  // namespace

// The SQL is added on a second line only when it is not empty. The function never returns, so
// callers need no return statement after it.
void rethrowPlain(PlainDatabase& db, const Firebird::FbException& e, const std::string& sql) {
    char text[1024];
    db.util()->formatStatus(text, sizeof text, e.getStatus());
    throw PlainFbError(std::string(text) + (sql.empty() ? "" : "\n  in: " + sql));
}

// ---------------------------------------------------------------------------------------------

PlainDatabase::PlainDatabase(const std::string& target, const std::string& password) {
    client_ = db::FbClient::load({});
    rawStatus_ = client_->master()->getStatus();
    // The wrapper turns an error reported by the engine into a thrown FbException, which is why
    // the calls below check no result codes.
    status_ = std::make_unique<Firebird::ThrowStatusWrapper>(rawStatus_);
    try {
        Firebird::IXpbBuilder* dpb = util()->getXpbBuilder(status(), Firebird::IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(status(), isc_dpb_user_name, "SYSDBA");
        dpb->insertString(status(), isc_dpb_password, password.c_str());
        // Sets the character set of the connection, so text columns reach text() as UTF-8.
        dpb->insertString(status(), isc_dpb_lc_ctype, "UTF8");
        attachment_ = client_->provider()->attachDatabase(status(), target.c_str(), dpb->getBufferLength(status()),
                                                          dpb->getBuffer(status()));
        dpb->dispose();
    } catch (const Firebird::FbException& e) {
        rethrowPlain(*this, e, "attach " + target);
    }
}

PlainDatabase::~PlainDatabase() {
    try {
        // The read transaction ends before the detach, because Firebird refuses to detach while a
        // transaction is still open.
        if (read_) read_->commit(status());
        if (attachment_) attachment_->detach(status());
    } catch (const Firebird::FbException&) {
    }
    if (rawStatus_) rawStatus_->dispose();
}

Firebird::IUtil* PlainDatabase::util() { return client_->util(); }
Firebird::IMaster* PlainDatabase::master() { return client_->master(); }

Firebird::ITransaction* PlainDatabase::readTransaction() {
    // Started on first use and then kept; preparing a statement already counts as a use.
    if (!read_) read_ = start(*this, true);
    return read_;
}

Firebird::ITransaction* PlainDatabase::startWrite() { return start(*this, false); }

// ---------------------------------------------------------------------------------------------

PlainStatement::PlainStatement(PlainDatabase& db, const std::string& sql) : db_(db), sql_(sql) {
    auto* st = db_.status();
    try {
        // A write is prepared in the read transaction too, since preparing only needs a
        // transaction to look up metadata; execute() later runs the statement in another one.
        statement_ = db_.attachment()->prepare(st, db_.readTransaction(), 0, sql.c_str(), SQL_DIALECT_V6,
                                               Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        // Every parameter travels as nullable VARCHAR text.
        Firebird::IMessageMetadata* declared = statement_->getInputMetadata(st);
        Firebird::IMetadataBuilder* builder = declared->getBuilder(st);
        const unsigned count = declared->getCount(st);
        for (unsigned i = 0; i < count; ++i) {
            // The low bit of a Firebird type code marks it as nullable, so | 1 lets bind() send
            // NULL whatever the column allows.
            builder->setType(st, i, SQL_VARYING | 1);
            builder->setLength(st, i, kParamBytes);
            builder->setCharSet(st, i, kUtf8);
            builder->setSubType(st, i, 0);
            builder->setScale(st, i, 0);
        }
        input_ = builder->getMetadata(st);
        builder->release();
        declared->release();
        // The layout is final only after getMetadata, so the buffer takes its size from the built
        // metadata and not from the declared one.
        inBuffer_.resize(input_->getMessageLength(st));
        output_ = statement_->getOutputMetadata(st);
        outBuffer_.resize(output_->getMessageLength(st));
    } catch (const Firebird::FbException& e) {
        rethrowPlain(db_, e, sql_);
    }
}

PlainStatement::~PlainStatement() {
    // The cursor belongs to the statement and is closed before the statement is freed.
    closeCursor();
    if (input_) input_->release();
    if (output_) output_->release();
    try {
        if (statement_) statement_->free(db_.status());
    } catch (const Firebird::FbException&) {
    }
}

// Fills the input buffer in place. The number of values has to match the statement's parameters
// exactly; a mismatch throws PlainFbError, which the FbException handlers of open() and execute()
// let through unchanged.
void PlainStatement::bind(const std::vector<Param>& params) {
    auto* st = db_.status();
    const unsigned count = input_->getCount(st);
    if (params.size() != count) throw PlainFbError("wrong parameter count for: " + sql_);
    for (unsigned i = 0; i < count; ++i) {
        unsigned char* data = inBuffer_.data() + input_->getOffset(st, i);
        auto* null = reinterpret_cast<short*>(inBuffer_.data() + input_->getNullOffset(st, i));
        // For NULL only the indicator is set to -1; the data bytes keep their earlier content,
        // which the engine ignores.
        if (!params[i]) {
            *null = -1;
            continue;
        }
        *null = 0;
        const std::string& value = *params[i];
        // A VARCHAR field is a two-byte length followed by the bytes, so "abc" is stored as 3 and
        // then its three characters. The cap keeps the copy from running into the next field.
        const auto length = static_cast<unsigned short>(std::min<size_t>(value.size(), kParamBytes));
        std::memcpy(data, &length, sizeof length);
        std::memcpy(data + sizeof length, value.data(), length);
    }
}

// A successful close also releases the cursor object, so release() is called only when close
// failed. Setting the pointer to null makes a repeated call harmless.
void PlainStatement::closeCursor() {
    if (!cursor_) return;
    try {
        cursor_->close(db_.status());
    } catch (const Firebird::FbException&) {
        cursor_->release();
    }
    cursor_ = nullptr;
}

void PlainStatement::open(const std::vector<Param>& params) {
    closeCursor();
    try {
        bind(params);
        cursor_ = statement_->openCursor(db_.status(), db_.readTransaction(), input_, inBuffer_.data(), output_, 0);
    } catch (const Firebird::FbException& e) {
        rethrowPlain(db_, e, sql_);
    }
}

// After the last row the cursor is closed, so further calls keep returning false until the next
// open(). The column readers see the row of the latest successful fetch, which the next one
// overwrites.
bool PlainStatement::next() {
    if (!cursor_) return false;
    try {
        if (cursor_->fetchNext(db_.status(), outBuffer_.data()) == Firebird::IStatus::RESULT_OK) return true;
    } catch (const Firebird::FbException& e) {
        rethrowPlain(db_, e, sql_);
    }
    closeCursor();
    return false;
}

// Accepts either the underlying field name or the alias, with exact case, and returns the first
// match. It compares strings over the columns, so look the index up once before a loop over rows.
unsigned PlainStatement::column(const char* name) const {
    auto* st = db_.status();
    const unsigned count = output_->getCount(st);
    for (unsigned i = 0; i < count; ++i)
        if (std::strcmp(output_->getField(st, i), name) == 0 || std::strcmp(output_->getAlias(st, i), name) == 0)
            return i;
    throw PlainFbError(std::string("no column ") + name + " in: " + sql_);
}

bool PlainStatement::isNull(unsigned column) const {
    return *reinterpret_cast<const short*>(outBuffer_.data() + output_->getNullOffset(db_.status(), column)) != 0;
}

// Calls number() for numeric types, while number() calls text() only for character types, so the
// two never recurse endlessly.
std::string PlainStatement::text(unsigned column) const {
    auto* st = db_.status();
    if (isNull(column)) return {};
    const unsigned char* data = outBuffer_.data() + output_->getOffset(st, column);
    // Clears the nullable bit so that the type matches the plain SQL_ constants.
    const unsigned type = output_->getType(st, column) & ~1u;
    const int scale = output_->getScale(st, column);
    char buffer[64];
    switch (type) {
    case SQL_VARYING: {
        unsigned short length;
        std::memcpy(&length, data, sizeof length);
        return std::string(reinterpret_cast<const char*>(data + sizeof length), length);
    }
    case SQL_TEXT: {
        // CHAR values arrive padded with spaces to their declared length, hence the trimming.
        std::string s(reinterpret_cast<const char*>(data), output_->getLength(st, column));
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        // Integers with no scale print without decimals, as 42; a NUMERIC stored as 1234 with
        // scale -2 prints as 12.340000.
        if (scale == 0 && type != SQL_FLOAT && type != SQL_DOUBLE) {
            std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(number(column)));
        } else {
            std::snprintf(buffer, sizeof buffer, "%.6f", number(column));
        }
        return buffer;
    case SQL_BOOLEAN: return *data ? "1" : "0";
    case SQL_TYPE_DATE:
    case SQL_TIMESTAMP: {
        unsigned y, m, d, hh = 0, mm = 0, ss = 0, frac = 0;
        ISC_DATE date;
        std::memcpy(&date, data, sizeof date);
        db_.util()->decodeDate(date, &y, &m, &d);
        // A timestamp is a date followed by a time. A plain DATE has no time part and prints
        // 00:00:00, and fractions of a second are dropped.
        if (type == SQL_TIMESTAMP) {
            ISC_TIME time;
            std::memcpy(&time, data + sizeof date, sizeof time);
            db_.util()->decodeTime(time, &hh, &mm, &ss, &frac);
        }
        std::snprintf(buffer, sizeof buffer, "%04u-%02u-%02u %02u:%02u:%02u", y, m, d, hh, mm, ss);
        return buffer;
    }
    default: return {};
    }
}

double PlainStatement::number(unsigned column) const {
    auto* st = db_.status();
    if (isNull(column)) return 0;
    const unsigned char* data = outBuffer_.data() + output_->getOffset(st, column);
    const unsigned type = output_->getType(st, column) & ~1u;
    // Firebird scales are zero or negative powers of ten: a stored 1234 with scale -2 is
    // multiplied by 0.01 and gives 12.34.
    const double factor = std::pow(10.0, output_->getScale(st, column));
    switch (type) {
    case SQL_SHORT: {
        short v;
        std::memcpy(&v, data, sizeof v);
        return v * factor;
    }
    case SQL_LONG: {
        int v;
        std::memcpy(&v, data, sizeof v);
        return v * factor;
    }
    case SQL_INT64: {
        long long v;
        std::memcpy(&v, data, sizeof v);
        return static_cast<double>(v) * factor;
    }
    case SQL_FLOAT: {
        float v;
        std::memcpy(&v, data, sizeof v);
        return v;
    }
    case SQL_DOUBLE: {
        double v;
        std::memcpy(&v, data, sizeof v);
        return v;
    }
    case SQL_BOOLEAN: return *data ? 1 : 0;
    case SQL_VARYING:
    case SQL_TEXT: return std::atof(text(column).c_str());
    default: return 0;
    }
}

unsigned PlainStatement::execute(const std::vector<Param>& params) {
    Firebird::ITransaction* transaction = nullptr;
    try {
        bind(params);
        transaction = db_.startWrite();
        statement_->execute(db_.status(), transaction, input_, inBuffer_.data(), nullptr, nullptr);
        const auto affected = static_cast<unsigned>(statement_->getAffectedRecords(db_.status()));
        Firebird::ITransaction* committing = transaction;
        // Cleared before the commit, so the handler rolls back only when the failure came earlier,
        // from the execution or the count.
        transaction = nullptr;
        committing->commit(db_.status());
        return affected;
    } catch (const Firebird::FbException& e) {
        if (transaction) {
            try {
                transaction->rollback(db_.status());
            } catch (const Firebird::FbException&) {
            }
        }
        rethrowPlain(db_, e, sql_);
    }
}

}  // namespace velka::bench
