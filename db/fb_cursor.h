// The Cursor of a Firebird result set: it holds a busy prepared statement and the open result
// set, read in the caller's transaction or in the connection's read transaction; the result
// set is closed when the cursor reaches its end or is destroyed. Private to the data-access layer.
#pragma once

#include "db/connection_impl.h"
#include "db/fb_message.h"

namespace velka::db {

class FbCursor : public Cursor {
public:
    // Takes over `statement` (busy), `resultSet` (may be null for a statement that returned
    // its one row directly in `singleRow`) and `ownTransaction` (null: none to end).
    FbCursor(Connection::Impl& connection, PreparedStatement* statement, Firebird::IResultSet* resultSet,
             Firebird::ITransaction* ownTransaction, bool inCallerTransaction, std::vector<QVariant> singleRow = {});
    ~FbCursor() override;

    const std::vector<ColumnInfo>& columns() const override { return columns_; }
    bool fetch() override;
    QVariant value(int column) const override;

    bool usesCallerTransaction() const { return inCallerTransaction_; }
    // Ends the cursor: closes the result set and ends its own transaction (commit when
    // `commit`, else roll back) and gives its statement back. Never throws.
    void finish(bool commit);

private:
    Connection::Impl* connection_;
    PreparedStatement* statement_;
    Firebird::IResultSet* resultSet_;
    Firebird::ITransaction* ownTransaction_;
    bool inCallerTransaction_;
    std::vector<ColumnInfo> columns_;
    MessageLayout layout_;
    MessageBuffer buffer_;
    std::vector<QVariant> row_;
    std::vector<QVariant> singleRow_;
    bool hasSingleRow_ = false;
    bool onRow_ = false;
};

}  // namespace velka::db
