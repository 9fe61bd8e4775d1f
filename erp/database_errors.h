// How the data module reads a database error: the phrases of its message that mean the
// database is lost, the account is wrong, the database needs an upgrade or a unique value was
// repeated, checked in that order; and the texts of the dialogs that follow.
#pragma once

#include <QString>
#include <QStringList>

namespace velka::erp {

enum class DatabaseTrouble { lost, account, upgrade, unique, none };

// The phrases that count as a lost or unreachable database, matched in this order.
const QStringList& lostDatabasePhrases();

// The first class that `message` (any letter case) falls into. With `upgradeCheckOff` (first
// command-line argument "u") "unknown" and "not found" do not count as an upgrade need.
DatabaseTrouble classifyDatabaseError(const QString& message, bool upgradeCheckOff);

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
