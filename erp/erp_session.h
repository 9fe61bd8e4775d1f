// The ERP session (one per program, created by sync::CoreSession): the ERP connection and the
// datasets of ErpDatasets plus the start-up of the ERP side, the settings store, the handling
// of database errors, the preferences and the sign-in check. What the start-up read is handed
// out read-only as SessionSettings; the users and rights tables stay inside.
//
// Construction only wires events and fixes the folders; start() does the start-up and raises
// what a step raises (velka::Error and its kinds, db::DatabaseError), leaving what was set up so
// far. A condition the program cannot go on after is shown to the user and raised as FatalError
// with its exit code; the front end ends. shutDown() writes the settings rows back and closes;
// its errors reach the caller.
#pragma once

#include "db/sql_monitor.h"
#include "erp/erp_datasets.h"
#include "erp/preferences.h"
#include "erp/session_settings.h"
#include "erp/settings_access.h"
#include "erp/settings_store.h"
#include "erp/startup_context.h"
#include "log/log_disk.h"

#include <QString>
#include <QTimer>
#include <memory>

namespace velka::erp {

class ErpSession : public ErpDatasets, public SettingsAccess {
    // First: the members below and the store read them while they are built.
    StartupContext context_;
    SessionSettings sessionSettings_;

public:
    // Requires: context.ui set and every function of the context set (StartupContext::system).
    explicit ErpSession(StartupContext context);
    ~ErpSession() override;

    // The start-up, steps 1 to 30, in order.
    void start();
    // Keyboard off, settings rows written back, running-copy count lowered, connection closed.
    void shutDown();

    // What the start-up read (folders known from the construction on); filled by start().
    const SessionSettings& sessionSettings() const { return sessionSettings_; }

    QString accessSetting(const QString& file, const QString& section, const QString& key, const QString& value,
                          SettingMode mode) override;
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
    void handleDatabaseError(db::Connection& sender, const db::DatabaseError& error);
    // The attachment was lost during a statement: reconnect and repeat it.
    db::RetryMode handleConnectionLost(db::Connection& sender);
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
    QString signInFile() const { return sessionSettings_.personalFolder + context_.userName + QStringLiteral(".prv"); }
    // The ERP users ("xrhstes") and their rights ("dikaivmata") are open (start-up step 22).
    bool usersAndRightsOpen() const;
    // "Aa" of the rights record the sign-in chose for the signed-in user; 0 when there is none.
    qint32 signedInRights() const;

    // Switches the SQL monitor: while on, every ERP statement is written to personalFolder +
    // "sqlmonitor.log" (its own trace file, never the disk log).
    void setSqlMonitorActive(bool on);

    DiskLog diskLog;

    const StartupContext& context() const { return context_; }

private:
    // Tests pin what the start-up would have read (tests/erp/startup_fixture.h).
    friend struct SessionTestPeer;

    // Steps of start (startup_connection.cpp, preferences.cpp, index_statistics.cpp,
    // signin.cpp).
    void setRegionalFormats();
    void makePersonalFolder();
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
    QString workstationIni() const { return sessionSettings_.dataFolder + QStringLiteral("settings.ini"); }
    QString personalIni() const { return sessionSettings_.personalFolder + QStringLiteral("settings.ini"); }

    SettingsStore store_;
    db::Dataset users_{&erpDatabase, QStringLiteral("xrhstes")};
    db::Dataset rights_{&erpDatabase, QStringLiteral("dikaivmata")};
    QString rememberedPassword_;  // of sessionSettings_.rememberedUser
    QString theme_;               // [General] "theme" of the personal file; blank: none
    QTimer closeTimer_;
    bool closePending_ = false;
    bool startupDone_ = false;  // start has ended: database losses end runs, not the process
    std::unique_ptr<db::TraceFileMonitor> sqlMonitor_;
};

}  // namespace velka::erp
