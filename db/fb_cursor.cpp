/*
 * Steps through the rows of one executed statement, each fetch decoding one message buffer into a
 * row that value() reads from. A statement that gave its row directly has no result set: the first
 * fetch hands that row over, the next ends the cursor. The end of the data, an error and the
 * destructor all go through finish, which works once.
 */
#include "db/fb_cursor.h"

#include "db/fb_status.h"

namespace velka::db {

// hasSingleRow_ is worked out from the member singleRow_ after the move, which relies on
// singleRow_ being declared before it.
FbCursor::FbCursor(Connection::Impl& connection, PreparedStatement* statement, Firebird::IResultSet* resultSet,
                   Firebird::ITransaction* ownTransaction, bool inCallerTransaction, std::vector<QVariant> singleRow)
    : connection_(&connection),
      statement_(statement),
      resultSet_(resultSet),
      ownTransaction_(ownTransaction),
      inCallerTransaction_(inCallerTransaction),
      columns_(statement->columns),
      layout_(statement->outputLayout),
      singleRow_(std::move(singleRow)),
      hasSingleRow_(resultSet == nullptr && !singleRow_.empty()) {
    buffer_.resize(layout_.length);
    connection_->cursors.insert(this);
}

FbCursor::~FbCursor() { finish(true); }

void FbCursor::finish(bool commit) {
    // A null connection_ marks a finished cursor, so a second call does nothing.
    if (!connection_) return;
    Connection::Impl* connection = connection_;
    connection_ = nullptr;
    connection->cursors.erase(this);
    onRow_ = false;
    if (resultSet_) {
        try {
            resultSet_->close(connection->st());
        } catch (const Firebird::FbException&) {
            // A successful close also frees the result set; after a failed one the reference is
            // still held.
            resultSet_->release();
        }
        resultSet_ = nullptr;
    }
    if (ownTransaction_) connection->finishOwn(ownTransaction_, commit);
    ownTransaction_ = nullptr;
    if (statement_) connection->giveBack(statement_);
    statement_ = nullptr;
}

bool FbCursor::fetch() {
    if (hasSingleRow_) {
        hasSingleRow_ = false;
        row_ = std::move(singleRow_);
        onRow_ = true;
        return true;
    }
    if (!connection_ || !resultSet_) {
        finish(true);
        return false;
    }
    Connection::Impl* connection = connection_;
    try {
        const int result = resultSet_->fetchNext(connection->st(), buffer_.data());
        if (result == Firebird::IStatus::RESULT_NO_DATA) {
            finish(true);
            return false;
        }
        row_.resize(layout_.fields.size());
        for (std::size_t i = 0; i < layout_.fields.size(); ++i)
            row_[i] = decodeField(layout_.fields[i], buffer_.data(), *connection->codec);
        onRow_ = true;
        return true;
    } catch (const Firebird::FbException& e) {
        // Converted before finish, which reuses the connection's status and clears statement_, the
        // source of the SQL text.
        DatabaseError error = statusToError(connection->util(), e.getStatus(), statement_ ? statement_->sql : QString(),
                                            connection->codec.get());
        finish(false);
        // Rows already delivered cannot be fetched again: a loss here is not repeated.
        if (error.connectionLost()) error = connection->lostWithoutRecovery(error, error.sql());
        connection->owner.raise(connection->withCharsetAdvice(error));
    } catch (const DatabaseError& e) {
        finish(false);
        connection->owner.raise(e);
    }
}

QVariant FbCursor::value(int column) const {
    // Before the first row, after the end or outside the columns the value is an invalid QVariant.
    if (!onRow_ || column < 0 || column >= int(row_.size())) return {};
    return row_[std::size_t(column)];
}

}  // namespace velka::db
