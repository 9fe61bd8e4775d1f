/*
 * Turns the timers and the [History] section of velka.ini into the monitoring settings, keeping
 * the defaults for what is not set and collecting a bad alert limit as a problem instead of
 * raising.
 */
#include "sync/monitor_settings.h"

#include "sync/connector_settings.h"
#include "util/ini_file.h"

namespace velka::sync {

using namespace Qt::Literals::StringLiterals;

MonitorSettings monitorSettings(const QString& dataFolder) {
    MonitorSettings settings;
    const QString file = ConnectorSettings::fileIn(dataFolder);
    const IniDocument ini = loadIniFile(file);
    auto text = [&](const QString& section, const QString& key) {
        return ini.value(section, key).value_or(QString()).trimmed();
    };
    // A kind gets an interval only when its timer text yields one; otherwise it has no entry.
    // Milliseconds become whole minutes, so 900000 gives 15 and a remainder is dropped.
    auto timer = [&](history::RunKind kind, const QString& key) {
        if (const auto ms = timerIntervalMs(text(u"General"_s, key))) settings.status.intervals[kind] = *ms / 60000;
    };
    timer(history::RunKind::syncDocs, u"docs_time"_s);
    timer(history::RunKind::syncProducts, u"products_time"_s);
    const QString after = text(u"History"_s, u"alert_after_minutes"_s);
    if (!after.isEmpty()) {
        bool ok = false;
        const int minutes = after.toInt(&ok);
        // "90" is taken; "0", "-5" and "1.5" are reported and leave the default in place.
        if (ok && minutes > 0)
            settings.status.alertAfterMinutes = minutes;
        else
            settings.problems << u"[History] \"alert_after_minutes\" in %1 is '%2', not a whole number of minutes "
                                 "above 0: the default (three timer periods, at least an hour) applies. Correct "
                                 "the setting."_s.arg(file, after);
    }
    settings.alertUrl = text(u"History"_s, u"alert_url"_s);
    settings.alertCommand = text(u"History"_s, u"alert_command"_s);
    settings.pingUrl = text(u"History"_s, u"ping_url"_s);
    settings.metricsFile = text(u"History"_s, u"metrics_file"_s);
    return settings;
}

}  // namespace velka::sync
