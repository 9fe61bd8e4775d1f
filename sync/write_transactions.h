// How the imports write into the ERP when other writers may be at work (ERP users, a second
// connector, the same connector in a second process):
//
// - runOrderTransaction: one order, all of it or nothing, in one transaction. When another
//   writer held or changed a row it needed, the whole order runs again from the start, a
//   bounded number of times, then fails saying so.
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

// Runs `body` in one transaction of the ERP connection and commits it. On a concurrency conflict
// (db::DatabaseError::isConcurrencyConflict) rolls back, calls `undone` and runs `body` again,
// kOrderAttempts times in all; then raises velka::Error naming `what` and saying that another
// writer held the row. Any other exception: rolled back, `undone` called, the exception goes on.
// WriteMode::preview: `body` runs once behind a savepoint of the caller's transaction.
void runOrderTransaction(erp::ErpTransactions transactions, const QString& what, const std::function<void()>& body,
                         const std::function<void()>& undone, WriteMode mode = WriteMode::commit);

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
    // row that other writers kept holding.
    void row(const QString& what, const std::function<void()>& body);
    // Commits the open batch, if any.
    void finish();
    // WriteMode::preview: the rows run behind savepoints of the caller's transaction, which
    // the batch neither starts, commits nor rolls back. Requires: before the first row.
    void setWriteMode(WriteMode mode) { mode_ = mode; }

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
    bool open_ = false;
    int rowsInBatch_ = 0;
    QElapsedTimer batchTimer_;
};

}  // namespace velka::sync
