// What the monitoring of the runs reads from velka.ini: the timers (which kinds should run, how
// often) and [History] alert_after_minutes, alert_url, alert_command, ping_url and metrics_file.
// Read without writing anything back, so `status` and the alerts never change a settings file.
#pragma once

#include <QString>
#include <QStringList>

#include "history/run_status.h"

namespace velka::sync {

struct MonitorSettings {
    history::StatusSettings status;
    QString alertUrl;      // a JSON POST on every change of state
    QString alertCommand;  // run through /bin/sh on every change of state
    QString pingUrl;       // called at the start and end of every run ("/start", "/fail" appended)
    QString metricsFile;   // Prometheus text file written after every run
    QStringList problems;  // settings that were not understood, each naming key, file and fix
};

// Reads the velka.ini of `dataFolder` (with trailing "/"). Raises velka::Error when it cannot be
// read; a missing file gives the defaults.
MonitorSettings monitorSettings(const QString& dataFolder);

}  // namespace velka::sync
