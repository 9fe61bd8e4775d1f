// The session's answer to database trouble: every error of the ERP connection is logged and,
// for a lost database, a wrong account or a missing table or generator, shown in its dialog
// before the process ends (FatalError); errors met while the start-up opens the users and rights
// are judged the same way; and the orderly close a refused sign-in asks for waits until the
// main window shows.
#pragma once

#include "db/connection.h"
#include "db/database_error.h"
#include "erp/startup_state.h"

#include <QTimer>
#include <exception>

namespace velka::erp {

class DatabaseTroubleHandler {
public:
    explicit DatabaseTroubleHandler(StartupState state);
    ~DatabaseTroubleHandler();
    DatabaseTroubleHandler(const DatabaseTroubleHandler&) = delete;
    DatabaseTroubleHandler& operator=(const DatabaseTroubleHandler&) = delete;

    // Sees every error of the ERP connection before it is raised: logs it and, for a lost
    // database, a wrong account or a missing table or generator, shows its dialog and ends the
    // process. Once the start-up is done a lost database no longer ends the process: the error
    // is only logged and raised, so the run that met it fails and the next run connects again.
    void handleDatabaseError(db::Connection& sender, const db::DatabaseError& error);
    // The attachment was lost during a statement: reconnect and repeat it.
    db::RetryMode handleConnectionLost(db::Connection& sender);
    // Judges an error met while the start-up opens the users and rights.
    void judgeUserTableError(const std::exception& error);

    // The start-up has ended: database losses end runs, not the process.
    void setStartupDone() { startupDone_ = true; }

    // The tick of the close timer: once the main window is visible, an orderly close.
    void closeOnceWindowShown();
    // The close timer (interval 10 ms) is enabled: an orderly close is due.
    bool closePending() const { return closePending_; }
    void setClosePending(bool on);

private:
    StartupState state_;
    QTimer closeTimer_;
    bool closePending_ = false;
    bool startupDone_ = false;
};

}  // namespace velka::erp
