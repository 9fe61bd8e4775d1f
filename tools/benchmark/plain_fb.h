// The baseline's whole access to Firebird: the OO API with nothing between it and the program.
// One attachment, one read-committed read-only transaction that every select runs in, and a
// transaction of its own committed after every write, as the connector's data layer commits
// each statement on its own. Statements are prepared once by the caller and reused; every
// parameter is sent as UTF-8 text that the engine converts to the column's type.
//
// Every call raises PlainFbError with the engine's message when the engine reports an error.
#pragma once

#include <firebird/Interface.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace velka::db {
class FbClient;
}

namespace velka::bench {

struct PlainFbError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A parameter value: text, or NULL when empty.
using Param = std::optional<std::string>;

class PlainDatabase;

// A prepared statement. Owned by the caller; requires its database to outlive it.
class PlainStatement {
public:
    PlainStatement(PlainDatabase& db, const std::string& sql);
    ~PlainStatement();
    PlainStatement(const PlainStatement&) = delete;
    PlainStatement& operator=(const PlainStatement&) = delete;

    // A select: runs in the read transaction; call next() for each row, then the cursor closes
    // itself at the end (or at the next open).
    void open(const std::vector<Param>& params = {});
    bool next();
    // The current row's column as text ("" for NULL, BLOBs and unknown types), or as a number.
    std::string text(unsigned column) const;
    double number(unsigned column) const;
    bool isNull(unsigned column) const;
    // The index of an output column by name; raises PlainFbError when there is none.
    unsigned column(const char* name) const;

    // Any other statement: runs in a transaction of its own, committed before the call returns.
    // Returns the rows it affected.
    unsigned execute(const std::vector<Param>& params = {});

private:
    void bind(const std::vector<Param>& params);
    void closeCursor();

    PlainDatabase& db_;
    std::string sql_;
    Firebird::IStatement* statement_ = nullptr;
    Firebird::IMessageMetadata* input_ = nullptr;  // all VARCHAR, UTF8
    Firebird::IMessageMetadata* output_ = nullptr;
    Firebird::IResultSet* cursor_ = nullptr;
    std::vector<unsigned char> inBuffer_, outBuffer_;
};

class PlainDatabase {
public:
    // Attaches to `target` ("host/port:path", or a path for the embedded engine) as SYSDBA.
    PlainDatabase(const std::string& target, const std::string& password);
    ~PlainDatabase();
    PlainDatabase(const PlainDatabase&) = delete;
    PlainDatabase& operator=(const PlainDatabase&) = delete;

    Firebird::ThrowStatusWrapper* status() { return status_.get(); }
    Firebird::IAttachment* attachment() { return attachment_; }
    Firebird::IUtil* util();
    Firebird::IMaster* master();
    Firebird::ITransaction* readTransaction();
    Firebird::ITransaction* startWrite();

private:
    std::shared_ptr<db::FbClient> client_;
    Firebird::IStatus* rawStatus_ = nullptr;
    std::unique_ptr<Firebird::ThrowStatusWrapper> status_;
    Firebird::IAttachment* attachment_ = nullptr;
    Firebird::ITransaction* read_ = nullptr;
};

// Raises PlainFbError with the engine's text for a caught Firebird exception.
[[noreturn]] void rethrowPlain(PlainDatabase& db, const Firebird::FbException& e, const std::string& sql);

}  // namespace velka::bench
