// The ERP session (one per program, created by sync::CoreSession): the ERP datasets with their
// connection, the settings store, and the parts that start the ERP side and answer its database
// trouble, run in order by start(). What the start-up read is handed out read-only as
// SessionSettings; the users and rights tables stay inside the sign-in.
//
// Construction only wires events and fixes the folders; start() does the start-up and raises
// what a step raises (velka::Error and its kinds, db::DatabaseError), leaving what was set up so
// far. A condition the program cannot go on after is shown to the user and raised as FatalError
// with its exit code; the front end ends. shutDown() writes the settings rows back and closes;
// its errors reach the caller.
#pragma once

#include "db/sql_monitor.h"
#include "erp/database_trouble.h"
#include "erp/erp_datasets.h"
#include "erp/index_statistics.h"
#include "erp/language_files.h"
#include "erp/preferences_reader.h"
#include "erp/session_settings.h"
#include "erp/settings_access.h"
#include "erp/settings_store.h"
#include "erp/signin.h"
#include "erp/startup_connection.h"
#include "erp/startup_context.h"
#include "erp/startup_state.h"
#include "log/log_disk.h"

#include <QString>
#include <memory>

namespace velka::erp {

class ErpSession {
    // First: the members below and the parts read them while they are built.
    StartupContext context_;
    SessionSettings sessionSettings_;

public:
    // Requires: context.ui set and every function of the context set (StartupContext::system).
    explicit ErpSession(StartupContext context);
    ~ErpSession();
    ErpSession(const ErpSession&) = delete;
    ErpSession& operator=(const ErpSession&) = delete;

    // The start-up, steps 1 to 30, in order.
    void start();
    // Keyboard off, settings rows written back, running-copy count lowered, connection closed.
    void shutDown();

    // What the start-up read (folders known from the construction on); filled by start().
    const SessionSettings& sessionSettings() const { return sessionSettings_; }
    const StartupContext& context() const { return context_; }

    // The ERP datasets, their hooks and the ERP connection.
    ErpDatasets& datasets() { return datasets_; }
    // The settings store (files or the table "settings", as the start-up chose).
    SettingsAccess& settings() { return store_; }
    void deleteDuplicateSettings() { store_.deleteDuplicateSettings(); }

    // Starts or stops the on-screen keyboard; with KeyboardRule::whenAutoKeyboard only when the
    // preference "auto_keyboard" is on.
    enum class Keyboard { on, off };
    enum class KeyboardRule { always, whenAutoKeyboard };
    void switchOnScreenKeyboard(Keyboard state, KeyboardRule rule);

    // The handler of the ERP connection's errors and of the orderly close.
    DatabaseTroubleHandler& databaseTrouble() { return trouble_; }
    // An orderly close is due (a refused sign-in).
    bool closePending() const { return trouble_.closePending(); }

    // --- The remembered ERP sign-in (erp/signin.h) -------------------------------------------
    using SignInCheck = ErpSignIn::SignInCheck;
    // A service's login has no ERP program to sign in with. The file's path is `signInFile()`.
    SignInCheck rememberSignIn(const QString& user, const QString& password) {
        return signIn_.rememberSignIn(user, password);
    }
    QString signInFile() const { return sessionSettings_.personalFolder + context_.userName + QStringLiteral(".prv"); }
    bool usersAndRightsOpen() const { return signIn_.usersAndRightsOpen(); }
    qint32 signedInRights() const { return signIn_.signedInRights(); }

    // Switches the SQL monitor: while on, every ERP statement is written to personalFolder +
    // "sqlmonitor.log" (its own trace file, never the disk log).
    void setSqlMonitorActive(bool on);

    DiskLog diskLog;

private:
    // Tests pin what the start-up would have read (tests/erp/startup_fixture.h).
    friend struct SessionTestPeer;

    StartupState state() { return StartupState{context_, sessionSettings_, diskLog}; }

    // Declared before every part that works on its connection, so destroyed after them.
    ErpDatasets datasets_;
    SettingsStore store_;
    DatabaseTroubleHandler trouble_;
    StartupConnection connection_;
    PreferencesReader preferences_;
    IndexStatistics indexStatistics_;
    ErpSignIn signIn_;
    LanguageFiles languageFiles_;
    std::unique_ptr<db::TraceFileMonitor> sqlMonitor_;
};

}  // namespace velka::erp
