#include "sync/dry_run.h"

#include "erp/erp_datasets.h"

namespace velka::sync {

DryRunTransaction::DryRunTransaction(erp::ErpDatasets& erp, WriteMode mode) : erp_(erp) {
    if (mode != WriteMode::preview) return;
    erp_.transactions().begin(erp::TransactionOptions{kOrderLockTimeoutSeconds, {}});
    active_ = true;
}

DryRunTransaction::~DryRunTransaction() {
    if (!active_) return;
    try {
        erp::ErpTransactions transactions = erp_.transactions();
        if (transactions.active()) transactions.rollback();
    } catch (...) {
        // A lost connection took the transaction with it: nothing of it was kept.
    }
    // Rows the datasets posted are gone: the next run reads them again.
    erp_.dropPendingEdits(erp::ErpDatasets::RowsAfterDrop::readAgain);
}

}  // namespace velka::sync
