// How the imports write into the ERP when other writers may be at work (ERP users, a second
// connector, the same connector in a second process):
//
// - OrderGroup: orders in transactions of a bounded number of orders and a bounded time, each
//   order behind a savepoint of its own, so each order is all of it or nothing and a commit
//   carries many orders. When another writer held or changed a row an order needed, only that
//   order is undone and runs again from the start, a bounded number of times, then fails saying
//   so. An order that fails is undone alone; the orders before it are committed.
// - RowBatch: master-data rows (customers, items) in transactions of a bounded number of rows
//   and a bounded time, so the rows it locks are freed well under a second later. Each row
//   runs behind a savepoint: when another writer held a row, only that row is undone and run
//   again. A row that fails otherwise undoes its whole batch before the error goes on.
//
// After any undo the caller's `restoreMemory` reloads what it keeps in memory of the rows it
// writes (tax offices, groups), so memory matches the database again.
#pragma once

#include "erp/erp_transactions.h"

#include <QElapsedTimer>
#include <QString>
#include <functional>

namespace velka::sync {

// commit: each order and batch commits its own transaction. preview: a dry run; the caller
// holds one transaction over the whole run and rolls it back at the end, so an order runs
// behind a savepoint and a batch neither starts nor commits a transaction.
enum class WriteMode { commit, preview };

// Tries an order's transaction at most this often when other writers hold its rows.
inline constexpr int kOrderAttempts = 5;
// Seconds an order's statement waits for a row another writer holds. The longest wait of a
// run is then bounded, and an ERP user who keeps a document type open does not hang the run.
inline constexpr int kOrderLockTimeoutSeconds = 10;

// The orders of a run, in groups: each transaction carries at most Limits::orders orders and
// lasts about Limits::milliseconds at most, so the rows it locks (the document type's above all)
// are freed soon; each order runs behind its own savepoint.
//
// A crash or a lost connection loses only the orders of the open group, which were never
// committed; the hooks say when a group began, is about to commit, committed or was undone
// whole, so the caller counts and records an order only once it is committed.
class OrderGroup {
public:
    struct Limits {
        int orders = 100;
        int milliseconds = 250;
        int attemptsPerOrder = kOrderAttempts;
        int lockTimeoutSeconds = kOrderLockTimeoutSeconds;
    };
    struct Hooks {
        // First thing in every transaction of the group (a lock the group holds, a read under it).
        std::function<void()> begun = [] {};
        // Last thing before every commit, in the transaction (a counter advanced once per group).
        std::function<void()> committing = [] {};
        // After every commit: the orders run since the last one are in the database.
        std::function<void()> committed = [] {};
        // After the group's transaction was rolled back whole: none of its orders are kept.
        std::function<void()> abandoned = [] {};
    };

    OrderGroup(erp::ErpTransactions transactions, Hooks hooks, Limits limits, WriteMode mode = WriteMode::commit);
    OrderGroup(erp::ErpTransactions transactions, Hooks hooks, WriteMode mode = WriteMode::commit)
        : OrderGroup(transactions, std::move(hooks), Limits{}, mode) {}
    // Rolls back a group that was not finished (an error is on its way): its orders run again
    // in the next run.
    ~OrderGroup();
    OrderGroup(const OrderGroup&) = delete;
    OrderGroup& operator=(const OrderGroup&) = delete;

    // Runs one order's `body` behind a savepoint in the open group (starting one when none is
    // open) and commits the group when it reached its limits. On a concurrency conflict
    // (db::DatabaseError::isConcurrencyConflict) the order is undone to its savepoint, `undone`
    // is called and `body` runs again, Limits::attemptsPerOrder times in all; then the order is
    // undone, the orders before it are committed and velka::Error naming `what` says that
    // another writer held the row. Any other exception: the order is undone (`undone` called),
    // the orders before it are committed, and the exception goes on; a lost connection ends the
    // whole group instead. `what` names the order in errors.
    // WriteMode::preview: the caller's transaction holds the group, which neither starts,
    // commits nor rolls it back; `committed` follows each order.
    //
    // OrderSavepoint::onRequest: the savepoint is set only when the body calls protectOrder(),
    // which it must do before its first write unless that write is one statement and the last
    // thing the order does: a statement that fails is undone whole by the engine, so such an
    // order needs no savepoint (and no exchange with the server for one).
    enum class OrderSavepoint { atStart, onRequest };
    void order(const QString& what, const std::function<void()>& body, const std::function<void()>& undone,
               OrderSavepoint savepoint = OrderSavepoint::atStart);
    // Sets the savepoint of the order under way, unless it is set.
    void protectOrder();
    // Commits the open group, if any, and calls `committed`.
    void finish();

private:
    void begin(const QString& what);
    void abandonAfterError() noexcept;
    // Undoes the order that failed to its savepoint and calls `undone`; when the savepoint
    // cannot be reached (the connection is gone), the whole group instead. True: the order alone.
    bool undoOrder(const std::function<void()>& undone, bool connectionLost) noexcept;
    // After an order failed for good: commits the orders before it.
    void keepOrdersBefore() noexcept;

    erp::ErpTransactions transactions_;
    Hooks hooks_;
    Limits limits_;
    WriteMode mode_;
    bool open_ = false;
    bool savepointSet_ = false;  // of the order under way
    int ordersInGroup_ = 0;
    QElapsedTimer groupTimer_;
};

class RowBatch {
public:
    struct Limits {
        int rows = 100;
        int milliseconds = 250;
        int attemptsPerRow = 5;
        int lockTimeoutSeconds = 5;
    };

    // `protectedTables`: reserved for protected write by every batch transaction (the tables
    // the rows look up and insert into). `restoreMemory` runs after every undo.
    RowBatch(erp::ErpTransactions transactions, std::vector<QString> protectedTables,
             std::function<void()> restoreMemory, Limits limits);
    RowBatch(erp::ErpTransactions transactions, std::vector<QString> protectedTables,
             std::function<void()> restoreMemory)
        : RowBatch(transactions, std::move(protectedTables), std::move(restoreMemory), Limits{}) {}
    // Rolls back a batch that was not finished (the caller's error is on its way).
    ~RowBatch();
    RowBatch(const RowBatch&) = delete;
    RowBatch& operator=(const RowBatch&) = delete;

    // Runs one row's `body` in the current batch (starting one when none is open) and commits
    // the batch when it reached its limits. `what` names the row in errors. Raises what
    // `body` raises (after undoing the batch), or velka::Error after the last attempt of a
    // row that other writers kept holding. RowSavepoint::onRequest: as OrderSavepoint::onRequest,
    // the body calls protectRow() before its first write unless that write is its only one.
    enum class RowSavepoint { atStart, onRequest };
    void row(const QString& what, const std::function<void()>& body, RowSavepoint savepoint = RowSavepoint::atStart);
    // Sets the savepoint of the row under way, unless it is set.
    void protectRow();
    // Commits the open batch, if any.
    void finish();
    // WriteMode::preview: the rows run behind savepoints of the caller's transaction, which
    // the batch neither starts, commits nor rolls back. Requires: before the first row.
    void setWriteMode(WriteMode mode) { mode_ = mode; }
    // `committed` runs after every commit of a batch (in preview, where it would commit);
    // `abandoned` after a batch was undone whole: the caller counts a row only once its batch
    // committed. Requires: before the first row.
    void setCountHooks(std::function<void()> committed, std::function<void()> abandoned) {
        committed_ = std::move(committed);
        abandoned_ = std::move(abandoned);
    }

private:
    void begin();
    void abandon();
    // abandon() on the way out of an error: that error is the one to report. A rollback that
    // fails then (mostly on the very connection that was lost) must not take its place.
    void abandonAfterError() noexcept;

    erp::ErpTransactions transactions_;
    erp::TransactionOptions options_;
    std::function<void()> restoreMemory_;
    Limits limits_;
    WriteMode mode_ = WriteMode::commit;
    std::function<void()> committed_ = [] {};
    std::function<void()> abandoned_ = [] {};
    bool open_ = false;
    bool savepointSet_ = false;  // of the row under way
    int rowsInBatch_ = 0;
    QElapsedTimer batchTimer_;
};

}  // namespace velka::sync
