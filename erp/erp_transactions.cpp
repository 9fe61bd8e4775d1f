/*
 * Sends transaction and savepoint statements over one shared ERP connection. A savepoint must be
 * set within a transaction before it can be rolled back to or released. ErpTransaction begins in
 * its constructor and ends with commit, or with a rollback in its destructor that swallows errors.
 */
#include "erp/erp_transactions.h"

namespace velka::erp {

using namespace Qt::Literals::StringLiterals;

namespace {

QString nameOf(ErpTransactions::Savepoint savepoint) {
    return savepoint == ErpTransactions::Savepoint::order ? u"velka_order"_s : u"velka_row"_s;
}

}  // namespace

void ErpTransactions::begin(const TransactionOptions& options) { connection_.startTransaction(options); }

void ErpTransactions::commit() { connection_.commit(); }

void ErpTransactions::rollback() { connection_.rollback(); }

bool ErpTransactions::active() const { return connection_.inTransaction(); }

void ErpTransactions::setSavepoint(Savepoint savepoint) {
    connection_.executeWithoutCount(u"savepoint "_s + nameOf(savepoint));
}

void ErpTransactions::rollbackToSavepoint(Savepoint savepoint) {
    connection_.executeWithoutCount(u"rollback to savepoint "_s + nameOf(savepoint));
}

void ErpTransactions::releaseSavepoint(Savepoint savepoint) {
    connection_.executeWithoutCount(u"release savepoint "_s + nameOf(savepoint));
}

ErpTransaction::ErpTransaction(ErpTransactions transactions, const TransactionOptions& options)
    : transactions_(transactions) {
    transactions_.begin(options);
}

ErpTransaction::~ErpTransaction() {
    if (done_) return;
    try {
        transactions_.rollback();
    } catch (...) {
    }
}

void ErpTransaction::commit() {
    transactions_.commit();
    // Set only once the commit has returned, so a commit that raises still leads to the rollback
    // in the destructor.
    done_ = true;
}

}  // namespace velka::erp
