// How the ERP side reads a database error, by its kind (db::ErrorKind): the database is lost
// or out of reach, the account is refused, the database needs an upgrade, or a unique value was
// repeated; and the texts of the dialogs that follow.
#pragma once

#include "db/database_error.h"

#include <QString>

namespace velka::erp {

enum class DatabaseTrouble { lost, account, upgrade, unique, none };

// Whether a missing table, column or generator stops the program (the ERP's "u" switch, the
// CLI's --upgrade-ok, turns it off).
enum class UpgradeCheck { on, off };

// What `kind` means to the ERP side. A lock conflict counts as a database out of reach: at
// start-up it means the rows the program needs are held by another program.
DatabaseTrouble classifyDatabaseError(db::ErrorKind kind, UpgradeCheck upgradeCheck);

namespace dialog_text {
inline const QString lostConnection = QStringLiteral("Χάθηκε η σύνδεση με τη βάση δεδομένων!");
inline const QString systemMessage = QStringLiteral("Μήνυμα συστήματος");
inline const QString willClose = QStringLiteral("Η εφαρμογή θα κλείσει.");
inline const QString account =
    QStringLiteral("Ο χρήστης ή και ο κωδικός της βάσης δεδομένων δεν έχουν συμπληρωθεί ή είναι λάθος.");
inline const QString upgrade = QStringLiteral("Προσοχή! Πρέπει να γίνει αναβάθμιση στη βάση δεδομένων στις ρυθμίσεις.");
inline const QString unique = QStringLiteral("Προσοχή! Το πεδίο δέχεται μοναδικές τιμές. Ξαναπροσπάθησε.");
inline const QString companyMissing =
    QStringLiteral("Η επιλεγμένη χρήση/εταιρία δεν υπάρχει.\rΘα ανοίξει η κεντρική βάση.");
}  // namespace dialog_text

}  // namespace velka::erp
