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

OrderGroup::OrderGroup(erp::ErpTransactions transactions, Hooks hooks, Limits limits, WriteMode mode)
    : transactions_(transactions), hooks_(std::move(hooks)), limits_(limits), mode_(mode) {}

OrderGroup::~OrderGroup() {
    if (open_) abandonAfterError();
}

void OrderGroup::begin(const QString& what) {
    const erp::TransactionOptions options{limits_.lockTimeoutSeconds, {}};
    for (int attempt = 1;; ++attempt) {
        try {
            if (mode_ == WriteMode::commit) transactions_.begin(options);
            open_ = true;
            ordersInGroup_ = 0;
            groupTimer_.start();
            hooks_.begun();
            return;
        } catch (const db::DatabaseError& e) {
            abandonAfterError();
            if (!e.isConcurrencyConflict() || e.connectionLost()) throw;
            if (attempt == limits_.attemptsPerOrder) throw heldByAnotherWriter(what, attempt, e);
        } catch (...) {
            abandonAfterError();
            throw;
        }
        pauseBeforeAttempt(attempt);
    }
}

void OrderGroup::abandonAfterError() noexcept {
    open_ = false;
    try {
        // A dry run's transaction is its caller's: the error on its way ends it.
        if (mode_ == WriteMode::commit && transactions_.active()) transactions_.rollback();
    } catch (...) {
        // The rollback mostly fails on the very connection that was lost: the error on its way
        // is the one to report, and the server drops the transaction with the connection.
    }
    try {
        hooks_.abandoned();
    } catch (...) {
    }
}

bool OrderGroup::undoOrder(const std::function<void()>& undone, bool connectionLost) noexcept {
    bool wholeGroup = connectionLost;
    // Without a savepoint the order wrote at most one statement, which the engine undid when it
    // failed: there is nothing to undo in the database.
    if (!wholeGroup && savepointSet_) {
        try {
            transactions_.rollbackToSavepoint(erp::ErpTransactions::Savepoint::order);
        } catch (...) {
            wholeGroup = true;
        }
    }
    if (wholeGroup) abandonAfterError();
    try {
        undone();
    } catch (...) {
    }
    return !wholeGroup;
}

void OrderGroup::keepOrdersBefore() noexcept {
    try {
        finish();
    } catch (...) {
        // The group was rolled back (finish says so through `abandoned`); the order's own error
        // is the one to report, and the next run takes the group's orders again.
    }
}

void OrderGroup::protectOrder() {
    if (savepointSet_) return;
    transactions_.setSavepoint(erp::ErpTransactions::Savepoint::order);
    savepointSet_ = true;
}

void OrderGroup::order(const QString& what, const std::function<void()>& body, const std::function<void()>& undone,
                       OrderSavepoint savepoint) {
    for (int attempt = 1;; ++attempt) {
        if (!open_) begin(what);
        try {
            // The savepoint marks where this order began: a conflict or an error undoes only it.
            savepointSet_ = false;
            if (savepoint == OrderSavepoint::atStart) protectOrder();
            body();
            break;
        } catch (const db::DatabaseError& e) {
            const bool undoneAlone = undoOrder(undone, e.connectionLost());
            const bool conflict = e.isConcurrencyConflict() && !e.connectionLost();
            if (!undoneAlone) {
                if (conflict) throw heldByAnotherWriter(what, attempt, e);
                throw;
            }
            if (conflict && attempt < limits_.attemptsPerOrder) {
                pauseBeforeAttempt(attempt);
                continue;
            }
            keepOrdersBefore();
            if (conflict) throw heldByAnotherWriter(what, attempt, e);
            throw;
        } catch (...) {
            if (undoOrder(undone, false)) keepOrdersBefore();
            throw;
        }
    }
    ++ordersInGroup_;
    if (mode_ == WriteMode::preview || ordersInGroup_ >= limits_.orders ||
        groupTimer_.elapsed() >= limits_.milliseconds)
        finish();
}

void OrderGroup::finish() {
    if (!open_) return;
    try {
        hooks_.committing();
        if (mode_ == WriteMode::commit) transactions_.commit();
    } catch (...) {
        abandonAfterError();
        throw;
    }
    open_ = false;
    hooks_.committed();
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
    try {
        abandoned_();
    } catch (...) {
    }
}

void RowBatch::protectRow() {
    if (savepointSet_) return;
    transactions_.setSavepoint(erp::ErpTransactions::Savepoint::row);
    savepointSet_ = true;
}

void RowBatch::row(const QString& what, const std::function<void()>& body, RowSavepoint savepoint) {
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
        savepointSet_ = false;
        if (savepoint == RowSavepoint::atStart) protectRow();
        try {
            body();
            break;
        } catch (const db::DatabaseError& e) {
            if (!e.isConcurrencyConflict() || e.connectionLost() || attempt == limits_.attemptsPerRow) {
                abandonAfterError();
                if (e.isConcurrencyConflict() && !e.connectionLost()) throw heldByAnotherWriter(what, attempt, e);
                throw;
            }
            // Without a savepoint the row's one statement was undone by the engine when it failed.
            if (savepointSet_) transactions_.rollbackToSavepoint(erp::ErpTransactions::Savepoint::row);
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
    if (mode_ == WriteMode::commit) {
        try {
            transactions_.commit();
        } catch (...) {
            // The commit's error is the one to report: reading memory back on the very
            // connection that was lost fails too, and must not take its place.
            abandonAfterError();
            throw;
        }
    }
    committed_();
}

}  // namespace velka::sync
