// What the parts of the ERP session share: the world it started in, what the start-up has read
// so far and the disk log. ErpSession owns all three and hands each part this view of them; a
// part must not outlive the session.
#pragma once

#include "erp/session_settings.h"
#include "erp/startup_context.h"
#include "log/log_disk.h"

#include <QString>

namespace velka::erp {

struct StartupState {
    const StartupContext& context;
    SessionSettings& settings;
    DiskLog& diskLog;

    QString workstationIni() const { return settings.dataFolder + QStringLiteral("settings.ini"); }
    QString personalIni() const { return settings.personalFolder + QStringLiteral("settings.ini"); }
    // The sign-in file of this login: personal/<login>/<login>.prv.
    QString signInFile() const { return settings.personalFolder + context.userName + QStringLiteral(".prv"); }
};

}  // namespace velka::erp
