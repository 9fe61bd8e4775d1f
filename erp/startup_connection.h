// Start-up steps 1 to 17: regional formats, folders, the workstation keys, the choice of the
// ERP database and its connection. The keys read land in the session's settings; the account
// and place of the database in the connection's parameters.
#pragma once

#include "db/connection.h"
#include "erp/startup_state.h"

#include <QString>
#include <functional>

namespace velka::erp {

class StartupConnection {
public:
    // `setSqlMonitor` switches the session's SQL monitor (step 11).
    StartupConnection(StartupState state, db::Connection& connection, std::function<void(bool on)> setSqlMonitor)
        : state_(state), connection_(connection), setSqlMonitor_(std::move(setSqlMonitor)) {}

    // Step 1: short dates with two-digit years, times in 24 hours.
    static void setRegionalFormats();
    // Step 2: the per-user folder, one level.
    void makePersonalFolder();
    // Steps 3 to 16: the workstation file's keys, the company selection, the connection's
    // parameters, the client library's check and the fiscal year.
    void readWorkstationKeys();
    // Step 17.
    void openConnection();

private:
    void checkClientLibrary(const QString& library);

    StartupState state_;
    db::Connection& connection_;
    std::function<void(bool on)> setSqlMonitor_;
};

}  // namespace velka::erp
