// The frame of a dry run ("--dry-run"): one ERP transaction around the whole run, rolled back
// at its end whatever happened, after which the datasets the imports wrote through drop what
// they hold of rows that no longer exist. Inside it the imports write as they would (behind
// savepoints, WriteMode::preview), so the counts are those of the real run; the stamps and the
// held rows are only read (SyncState and HeldRows in their read-only mode).
//
// What Firebird cannot roll back stays: the values a generator gave the inserted rows.
// While the dry run lasts its transaction holds the rows it wrote, as a real run holds them
// for one order or batch: other writers of the same rows wait.
#pragma once

#include "sync/write_transactions.h"

namespace velka::erp {
class ErpDatasets;
}

namespace velka::sync {

class DryRunTransaction {
public:
    // WriteMode::commit: does nothing. preview: starts the transaction on the ERP connection
    // (raises db::DatabaseError when it cannot).
    DryRunTransaction(erp::ErpDatasets& erp, WriteMode mode);
    // Rolls back and refreshes the datasets; never raises.
    ~DryRunTransaction();
    DryRunTransaction(const DryRunTransaction&) = delete;
    DryRunTransaction& operator=(const DryRunTransaction&) = delete;

private:
    erp::ErpDatasets& erp_;
    bool active_ = false;
};

}  // namespace velka::sync
