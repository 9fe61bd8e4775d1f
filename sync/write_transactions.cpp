#include "sync/write_transactions.h"

#include "util/errors.h"

#include <QThread>

namespace velka::sync {

using namespace Qt::Literals::StringLiterals;

namespace {

// A short pause before another attempt, longer each time, so that the writer that held the
// row can finish.
void pauseBeforeAttempt(int attempt) { QThread::msleep(20UL * static_cast<unsigned long>(attempt)); }

Error heldByAnotherWriter(const QString& what, int attempts, const db::DatabaseError& last) {
    return Error(last.className(),
                 u"%1 was not written: another writer held its rows in the ERP database through %2 attempts (%3). "
                 "Nothing of it was kept; run the sync again when the other writer (an ERP user editing the same "
                 "row, or another connector) has finished."_s.arg(what)
                     .arg(attempts)
                     .arg(last.message()));
}

}  // namespace

void runOrderTransaction(erp::ErpTransactions transactions, const QString& what, const std::function<void()>& body,
                         const std::function<void()>& undone, WriteMode mode) {
    if (mode == WriteMode::preview) {
        transactions.setSavepoint(erp::ErpTransactions::Savepoint::order);
        try {
            body();
        } catch (...) {
            if (transactions.active()) transactions.rollbackToSavepoint(erp::ErpTransactions::Savepoint::order);
            undone();
            throw;
        }
        transactions.releaseSavepoint(erp::ErpTransactions::Savepoint::order);
        return;
    }
    const erp::TransactionOptions options{kOrderLockTimeoutSeconds, {}};
    for (int attempt = 1;; ++attempt) {
        try {
            erp::ErpTransaction transaction(transactions, options);
            body();
            transaction.commit();
            return;
        } catch (const db::DatabaseError& e) {
            undone();
            if (!e.isConcurrencyConflict() || e.connectionLost()) throw;
            if (attempt == kOrderAttempts) throw heldByAnotherWriter(what, attempt, e);
        } catch (...) {
            undone();
            throw;
        }
        pauseBeforeAttempt(attempt);
    }
}

RowBatch::RowBatch(erp::ErpTransactions transactions, std::vector<QString> protectedTables,
                   std::function<void()> restoreMemory, Limits limits)
    : transactions_(transactions),
      options_{limits.lockTimeoutSeconds, std::move(protectedTables)},
      restoreMemory_(std::move(restoreMemory)),
      limits_(limits) {}

RowBatch::~RowBatch() {
    if (open_) abandonAfterError();
}

void RowBatch::begin() {
    if (mode_ == WriteMode::commit) transactions_.begin(options_);
    open_ = true;
    rowsInBatch_ = 0;
    batchTimer_.start();
}

void RowBatch::abandon() {
    open_ = false;
    try {
        // A dry run's transaction is its caller's: the error on its way ends it.
        if (mode_ == WriteMode::commit && transactions_.active()) transactions_.rollback();
    } catch (...) {
        restoreMemory_();
        throw;
    }
    restoreMemory_();
}

void RowBatch::abandonAfterError() noexcept {
    try {
        abandon();
    } catch (...) {
    }
}

void RowBatch::row(const QString& what, const std::function<void()>& body) {
    for (int attempt = 1;; ++attempt) {
        try {
            if (!open_) begin();
        } catch (const db::DatabaseError& e) {
            open_ = false;
            if (!e.isConcurrencyConflict() || e.connectionLost()) throw;
            if (attempt == limits_.attemptsPerRow) throw heldByAnotherWriter(what, attempt, e);
            pauseBeforeAttempt(attempt);
            continue;
        }
        // The savepoint marks where this row began: a conflict undoes only the row.
        transactions_.setSavepoint(erp::ErpTransactions::Savepoint::row);
        try {
            body();
            break;
        } catch (const db::DatabaseError& e) {
            if (!e.isConcurrencyConflict() || e.connectionLost() || attempt == limits_.attemptsPerRow) {
                abandonAfterError();
                if (e.isConcurrencyConflict() && !e.connectionLost()) throw heldByAnotherWriter(what, attempt, e);
                throw;
            }
            transactions_.rollbackToSavepoint(erp::ErpTransactions::Savepoint::row);
            restoreMemory_();
        } catch (...) {
            abandonAfterError();
            throw;
        }
        pauseBeforeAttempt(attempt);
    }
    ++rowsInBatch_;
    if (rowsInBatch_ >= limits_.rows || batchTimer_.elapsed() >= limits_.milliseconds) finish();
}

void RowBatch::finish() {
    if (!open_) return;
    open_ = false;
    if (mode_ == WriteMode::preview) return;
    try {
        transactions_.commit();
    } catch (...) {
        try {
            if (transactions_.active()) transactions_.rollback();
        } catch (...) {
        }
        restoreMemory_();
        throw;
    }
}

}  // namespace velka::sync
