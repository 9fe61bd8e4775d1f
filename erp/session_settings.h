// What the ERP start-up read and the rest of the program may look at: the folders, the
// workstation keys, the store's preferences, the texts of the chosen language and the signed-in
// ERP user. ErpSession fills it during start() and hands it out read-only; every key the
// start-up reads is written back with its default when missing, whether or not a field keeps it.
#pragma once

#include "erp/preferences.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace velka::erp {

struct SessionSettings {
    // --- Folders (known from the construction on) ---------------------------------------
    QString dataFolder;      // the data folder, ends with "/"
    QString personalFolder;  // dataFolder + "personal/" + login name + "/"

    // --- Workstation file, dataFolder + "settings.ini" ----------------------------------
    bool settingsInFiles = false;   // [General] "fileini": the store keeps its values in INI files
    QString languageId;             // [General] "language", two letters
    bool syncUse = false;           // [DB] "sync_use", read only without a settings profile
    bool sqlMonitorActive = false;  // [DB] "sqlmonitor"; ErpSession::setSqlMonitorActive switches it
    QString fiscalYear;             // the current year as digits

    // --- Store preferences ----------------------------------------------------------------
    QString vatPrefix;  // [General] "vat_prefix"
    // Decimal places of the keys "Dekadika_m", "_s", "_f", "_p" and, for each, as many zeros.
    std::uint8_t decimalPlacesM = 0, decimalPlacesS = 0, decimalPlacesF = 0, decimalPlacesP = 0;
    QString decimalZerosM, decimalZerosS, decimalZerosF, decimalZerosP;
    Preferences preferences;
    // The theme's style sheet (dataFolder + "images/" + theme + ".qss"), which the window applies;
    // styleActive false: no theme or no such file.
    QString styleSheet;
    bool styleActive = false;

    // --- Language files -----------------------------------------------------------------------
    QString reportResources;       // "language/print_" + languageId + ".frc", for the printouts
    QStringList searchWordGroups;  // "language/search.txt", for the searches

    // --- ERP sign-in --------------------------------------------------------------------------
    QString rememberedUser;     // the ERP user name remembered for this login (in log lines)
    qint32 erpUserNumber = 0;   // "Aa" of the signed-in ERP user, -1 when none (0 until the sign-in)
    qint32 userCustomerId = 0;  // its "Pelaths"
    QString userEmail;          // its "Email"
    QString userPassword;       // its "Kvdikos"; never written to a log
};

}  // namespace velka::erp
