// The transactions of the ERP connection as the imports' write policy uses them
// (sync/write_transactions.h says when each runs): begin, commit, roll back, and the two
// savepoints, one around an order and one around a row of a batch. Every transaction and
// savepoint statement the imports send is named here.
//
// ErpTransactions is a handle on the ERP connection, cheap to copy; ErpDatasets::transactions()
// hands it out. It is made from a connection only inside erp/ and by tests.
#pragma once

#include "db/connection.h"

#include <QString>
#include <vector>

namespace velka::erp {

// How long a statement waits for a row another writer holds, and the tables reserved for
// protected write when the transaction starts (db::TransactionOptions).
using TransactionOptions = db::TransactionOptions;

class ErpTransactions {
public:
    // A handle on `connection` (erp/ and tests; the program takes one from ErpDatasets::transactions()).
    explicit ErpTransactions(db::Connection& connection) : connection_(connection) {}

    void begin(const TransactionOptions& options);
    void commit();
    void rollback();
    bool active() const;

    // The point an order (Savepoint::order) or a row of a batch (Savepoint::row) can be undone
    // to without ending the transaction.
    enum class Savepoint { order, row };
    void setSavepoint(Savepoint savepoint);
    void rollbackToSavepoint(Savepoint savepoint);
    void releaseSavepoint(Savepoint savepoint);

private:
    db::Connection& connection_;
};

// One transaction of the ERP connection, rolled back when it ends without commit().
class ErpTransaction {
public:
    ErpTransaction(ErpTransactions transactions, const TransactionOptions& options);
    ~ErpTransaction();
    void commit();
    ErpTransaction(const ErpTransaction&) = delete;
    ErpTransaction& operator=(const ErpTransaction&) = delete;

private:
    ErpTransactions transactions_;
    bool done_ = false;
};

}  // namespace velka::erp
