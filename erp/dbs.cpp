/*
 * Builds the ERP session, runs its start-up as a fixed sequence and shuts it down. The constructor
 * sets up the log, the error events and the close timer without opening the connection;
 * DataModuleCreate does that and the remaining steps. DataModuleDestroy writes the settings back
 * before it closes the connection they are stored through.
 */
#include "erp/dbs.h"

#include "util/format_settings.h"

#include <QCoreApplication>

namespace velka::erp {

// The store receives the addresses of fileini, cur, tempcur and user_aa, so it sees values
// assigned after construction. ErpDatasets receives this object while it is still being built, so
// its constructor must not call newINI through that reference.
Tdbs::Tdbs(StartupContext context)
    : ErpDatasets(static_cast<SettingsAccess&>(*this)),
      context_(std::move(context)),
      LogDisk(context_.logEnvironment),
      store_(EDatabase, SettingsStore::Scope{&fileini, &cur, &tempcur, &user_aa, context_.userName, context_.profile,
                                             context_.createDirForEveryone}),
      settings(store_.settings) {
    // The log as the data module configures it: one file a day per running copy, each line
    // timed and saved at once, no header. Start-up switches it on.
    LogDisk.setFileNameFormat(TFileNameFormat::ffDateFormat);
    LogDisk.setFileSavePath(TFileSavePath::spLogDirectory);
    LogDisk.setLogWithTime(true);
    LogDisk.setIgnoreHeader(true);
    LogDisk.setContinuousWrite(true);
    LogDisk.setActive(false);

    EDatabase.onError = [this](db::Connection& sender, const db::DatabaseError& e) { EDatabaseError(sender, e); };
    EDatabase.onConnectionLost = [this](db::Connection& sender) { return EDatabaseConnectionLost(sender); };

    terminate_.setInterval(10);
    QObject::connect(&terminate_, &QTimer::timeout, [this] { terminate_Timer(); });
    defineUserDatasets();
}

// The event handlers capture this object, and the connection belongs to the base class, which is
// destroyed later. Clearing them and the monitor keeps a late event from reaching members that are
// already gone.
Tdbs::~Tdbs() {
    terminate_.stop();
    EDatabase.onError = nullptr;
    EDatabase.onConnectionLost = nullptr;
    EDatabase.setMonitor(nullptr);
}

void Tdbs::DataModuleCreate() {
    setRegionalFormats();                           // 1
    fixFolders();                                   // 2
    readWorkstationKeys();                          // 3 to 16
    openConnection();                               // 17
    // Rows kept in the database need the connection of step 17; with fileini on there are none to
    // load.
    if (!fileini) store_.loadRows();                // 18
    formatSettings().thousandSeparator = QChar(0);  // 19: no thousands separator
    readStorePreferences();                         // 20
    refreshIndexStatistics();                       // 21
    openUsersAndRights();                           // 22
    applyLookupSortOrders();                        // 23
    loadLanguageFiles();                            // 24
    signIn();                                       // 25, 26
    readColours();                                  // 28 (27, the hidden grid, belongs to the ERP screens)
    readRemainingPreferences();                     // 29
    completeColourScheme();                         // 30
    // Reached only when no step has thrown, so a failed start-up leaves the flag false.
    startupDone_ = true;
}

void Tdbs::DataModuleDestroy() {
    run_keyboard(true, false);
    // The flush must come before the close because the rows are written through EDatabase. If it
    // throws, the lines below do not run.
    store_.flush();
    if (LogDisk.Active()) context_.adjustInstanceCount(true);
    EDatabase.close();
}

QString Tdbs::newINI(const QString& filename_, const QString& root_, const QString& key_, const QString& value_,
                     grid_col action_) {
    return store_.newINI(filename_, root_, key_, value_, action_);
}

void Tdbs::run_keyboard(bool check_, bool on_) {
    // With check_ true and the preference off nothing happens, so the call at shutdown leaves the
    // keyboard alone in that case.
    if (check_ && !preferences.auto_keyboard) return;
    if (on_)
        context_.shellOpenFile(context_.isWindows64() ? QStringLiteral("keyboard.exe") : QStringLiteral("osk.exe"));
    else
        context_.killProcessByName(QStringLiteral("osk.exe"));
}

void Tdbs::setTerminateEnabled(bool on) {
    terminateEnabled_ = on;
    // The timer ticks only under an event loop; without one (tests) the flag alone tells.
    if (!QCoreApplication::instance()) return;
    if (on)
        terminate_.start();
    else
        terminate_.stop();
}

void Tdbs::setSqlMonitorActive(bool on) {
    sqlMonitorActive = on;
    // The monitor is created at the first switch-on and then reused, so tempcur must be set by
    // then: a later change does not move the trace file. Switching off only detaches it.
    if (on && !UniSQLMonitor1)
        UniSQLMonitor1 = std::make_unique<db::TraceFileMonitor>(tempcur + QStringLiteral("sqlmonitor.log"));
    EDatabase.setMonitor(on ? UniSQLMonitor1.get() : nullptr);
}

}  // namespace velka::erp
