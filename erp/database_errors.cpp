// What a database error means to the ERP side, by its kind.
#include "erp/database_errors.h"

namespace velka::erp {

// The kind alone decides, except for missingObject: with the upgrade check off it yields none, so
// handleDatabaseError logs the error and returns without a dialog.
DatabaseTrouble classifyDatabaseError(db::ErrorKind kind, UpgradeCheck upgradeCheck) {
    using db::ErrorKind;
    switch (kind) {
    case ErrorKind::connectionLost:
    case ErrorKind::lockConflict: return DatabaseTrouble::lost;
    case ErrorKind::loginRefused: return DatabaseTrouble::account;
    case ErrorKind::missingObject:
        return upgradeCheck == UpgradeCheck::on ? DatabaseTrouble::upgrade : DatabaseTrouble::none;
    case ErrorKind::uniqueViolation: return DatabaseTrouble::unique;
    // None still leaves a trace: handleDatabaseError writes its log line before it asks for this
    // classification.
    case ErrorKind::updateConflict:
    case ErrorKind::deadlock:
    case ErrorKind::lockTimeout:
    case ErrorKind::foreignKeyViolation:
    case ErrorKind::conversion:
    case ErrorKind::notOpen:
    case ErrorKind::other: return DatabaseTrouble::none;
    }
    return DatabaseTrouble::none;
}

}  // namespace velka::erp
