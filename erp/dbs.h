// The ERP session (one per program, created by sync::CoreSession): the ERP connection and the
// datasets of ErpDatasets plus the start-up of the ERP side, the settings store, the handling
// of database errors, the preferences and the sign-in check.
//
// Construction only wires events; start() does the start-up and raises what a step raises
// (velka::Error and its kinds, db::DatabaseError), leaving what was set up so far. A condition
// the program cannot go on after is shown to the user and raised as FatalError with its exit
// code; the front end ends. shutDown() writes the settings rows back and closes; its errors
// reach the caller.
#pragma once

#include "db/sql_monitor.h"
#include "erp/erp_datasets.h"
#include "erp/preferences.h"
#include "erp/settings_access.h"
#include "erp/settings_store.h"
#include "erp/startup_context.h"
#include "log/log_disk.h"

#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstdint>
#include <memory>

namespace velka::erp {

class ErpSession : public ErpDatasets, public SettingsAccess {
    // First: the fields below and the store read them while they are built.
    StartupContext context_;

public:
    // Requires: context.ui set and every function of the context set (StartupContext::system).
    explicit ErpSession(StartupContext context);
    ~ErpSession() override;

    // The start-up, steps 1 to 30, in order.
    void start();
    // Keyboard off, settings rows written back, running-copy count lowered, connection closed.
    void shutDown();

    QString newINI(const QString& filename_, const QString& root_, const QString& key_, const QString& value_,
                   grid_col action_) override;
    void deleteDuplicateSettings() { store_.deleteDuplicateSettings(); }

    // Starts or stops the on-screen keyboard; with KeyboardRule::whenAutoKeyboard only when the
    // preference "auto_keyboard" is on.
    enum class Keyboard { on, off };
    enum class KeyboardRule { always, whenAutoKeyboard };
    void switchOnScreenKeyboard(Keyboard state, KeyboardRule rule);

    // --- Database trouble ----------------------------------------------------------------
    // Sees every error of erpDatabase before it is raised: logs it and, for a lost database, a
    // wrong account or a missing table or generator, shows its dialog and ends the process.
    // Once the start-up is done a lost database no longer ends the process: the error is only
    // logged and raised, so the run that met it fails and the next run connects again.
    void handleDatabaseError(db::Connection& Sender, const db::DatabaseError& E);
    // The attachment was lost during a statement: reconnect and repeat it.
    db::RetryMode handleConnectionLost(db::Connection& Sender);
    // Judges an error met while the start-up opens the users and rights.
    void judgeUserTableError(const std::exception& error);
    // The tick of `closeTimer_`: once the main window is visible, an orderly close.
    void closeOnceWindowShown();
    // The timer `closeTimer_` (interval 10 ms) is enabled: an orderly close is due.
    bool closePending() const { return closePending_; }

    // --- The remembered ERP sign-in --------------------------------------------------------
    enum class SignInCheck { remembered, noUsers, noMatch };
    // Remembers `user` with `password` as the ERP user this login signs in as (the sign-in file
    // personal/<login>/<login>.prv, scrambled as the ERP writes it), when the ERP's users hold
    // that name and password; a service's login has no ERP program to sign in with. `noUsers`:
    // the ERP has no users, nobody needs to sign in; `noMatch`: no user has that name and
    // password, and nothing is written. The file's path is `signInFile()`. Raises FileError when
    // the file cannot be written.
    SignInCheck rememberSignIn(const QString& user, const QString& password);
    QString signInFile() const { return prvFile(); }

    // --- Fields -------------------------------------------------------------------------
    QString cur;      // program folder, ends with "/"
    QString tempcur;  // cur + "personal/" + user name + "/"
    bool settingsInFiles = false;
    QString languageId;
    bool syncUse = false;
    QString base;   // fiscal-year label
    QString user_;  // remembered ERP user name (in log lines)
    QString pass_;
    qint32 erpUserNumber = 0;  // signed-in ERP user, -1 when none (0 until the sign-in step)
    qint32 userCustomerId = 0;
    QString userEmail;
    QString userPassword;
    QString vatPrefix;
    std::uint8_t decimalPlacesM = 0, decimalPlacesS = 0, decimalPlacesF = 0, decimalPlacesP = 0;
    QString decimalZerosM, decimalZerosS, decimalZerosF, decimalZerosP;
    Preferences preferences;

    // The theme's style sheet (cur + "images/" + theme + ".qss"); empty when there is none.
    // The window applies it.
    QString theme;
    QString styleSheet;
    bool styleActive = false;
    // Texts kept for the report printouts ("print_" + languageId + ".frc") and the searches.
    QString reportResources;
    QStringList searchWordGroups;

    // The SQL monitor's switch ([DB] "sqlmonitor").
    bool sqlMonitorActive = false;
    // Switches the SQL monitor: while on, every ERP statement is written to tempcur +
    // "sqlmonitor.log" (its own trace file, never the disk log).
    void setSqlMonitorActive(bool on);

    DiskLog diskLog;

private:
    SettingsStore store_;

public:
    db::Dataset& settings;
    db::Dataset xrhstes{&erpDatabase, QStringLiteral("xrhstes")};
    db::Dataset dikaivmata{&erpDatabase, QStringLiteral("dikaivmata")};

    const StartupContext& context() const { return context_; }

private:
    // Steps of start (startup_connection.cpp, preferences.cpp, index_statistics.cpp,
    // signin.cpp).
    void setRegionalFormats();
    void fixFolders();
    void readWorkstationKeys();
    void openConnection();
    void checkClientLibrary(const QString& library);
    void readStorePreferences();
    void refreshIndexStatistics();
    void openUsersAndRights();
    void loadLanguageFiles();
    void signIn();
    void readColours();
    void readRemainingPreferences();
    void completeColourScheme();

    void defineUserDatasets();
    void setClosePending(bool on);
    QString workstationIni() const { return cur + QStringLiteral("settings.ini"); }
    QString personalIni() const { return tempcur + QStringLiteral("settings.ini"); }
    QString prvFile() const { return tempcur + context_.userName + QStringLiteral(".prv"); }

    QTimer closeTimer_;
    bool closePending_ = false;
    bool startupDone_ = false;  // start has ended: database losses end runs, not the process
    std::unique_ptr<db::TraceFileMonitor> sqlMonitor_;
};

}  // namespace velka::erp
