/*
 * Builds the parts of the ERP session, runs its start-up and shut-down, and ties the connection's
 * callbacks to the trouble handler. The parts share one context, one set of session settings and
 * one disk log, so what an early start-up step stores there is what later ones read. The
 * constructor wires and sets paths, start() opens the connection, and shutDown() has to be called
 * to write the settings back, as the destructor only unhooks callbacks and the monitor.
 */
#include "erp/erp_session.h"

#include "util/format_settings.h"

namespace velka::erp {

// Members are built in the order the class declares them, so datasets_ receives store_ before it
// exists and may only keep the reference. The store is given the addresses of the session's folder
// fields, which are filled in below. Use context_ here, as `context` has been moved from.
ErpSession::ErpSession(StartupContext context)
    : context_(std::move(context)),
      diskLog(context_.logEnvironment),
      datasets_(store_),
      store_(datasets_.erpDatabase,
             SettingsStore::Scope{&sessionSettings_.settingsInFiles, &sessionSettings_.dataFolder,
                                  &sessionSettings_.personalFolder, &sessionSettings_.erpUserNumber, context_.userName,
                                  context_.profile, context_.createDirForEveryone}),
      trouble_(state()),
      connection_(state(), datasets_.erpDatabase, [this](bool on) { setSqlMonitorActive(on); }),
      preferences_(state(), store_),
      indexStatistics_(state(), datasets_.erpDatabase),
      signIn_(state(), datasets_.erpDatabase, trouble_),
      languageFiles_(state(), datasets_.naioxi) {
    // The folders follow from the context alone; start() makes the personal one.
    sessionSettings_.dataFolder = context_.programFolder;
    if (!sessionSettings_.dataFolder.endsWith(QLatin1Char('/'))) sessionSettings_.dataFolder += QLatin1Char('/');
    // Program folder "C:/erp" and user "user1" give "C:/erp/personal/user1/". The closing slash is
    // needed, as file names are appended directly.
    sessionSettings_.personalFolder =
        sessionSettings_.dataFolder + QStringLiteral("personal/") + context_.userName + QLatin1Char('/');

    // The log as the data module configures it: one file a day named by its ISO date in the
    // user's (or the service's) state folder, each line with date, time and level and saved at
    // once, no header. Start-up switches it on and sets how many days it keeps.
    diskLog.setFileNameFormat(LogFileNaming::isoDaily);
    diskLog.setFileSavePath(LogFolder::stateFolder);
    diskLog.setLogWithTime(true);
    diskLog.setIgnoreHeader(true);
    diskLog.setContinuousWrite(true);
    diskLog.setActive(false);

    db::Connection& erpDatabase = datasets_.erpDatabase;
    // Both callbacks hold `this`, which stays valid because the session cannot be copied or moved,
    // and the destructor removes them.
    erpDatabase.onError = [this](db::Connection& sender, const db::DatabaseError& e) {
        trouble_.handleDatabaseError(sender, e);
    };
    erpDatabase.onConnectionLost = [this](db::Connection& sender) { return trouble_.handleConnectionLost(sender); };
}

// Members go in reverse order of declaration, so the monitor and trouble_ are gone before the
// connection inside datasets_. Unhooking first keeps the connection from calling into either while
// it is torn down.
ErpSession::~ErpSession() {
    db::Connection& erpDatabase = datasets_.erpDatabase;
    erpDatabase.onError = nullptr;
    erpDatabase.onConnectionLost = nullptr;
    erpDatabase.setMonitor(nullptr);
}

void ErpSession::start() {
    StartupConnection::setRegionalFormats();                   // 1
    connection_.makePersonalFolder();                          // 2
    connection_.readWorkstationKeys();                         // 3 to 16
    connection_.openConnection();                              // 17
    // Settings rows live in the database, so they can be loaded only after the connection is open,
    // and must be there before the preferences are read.
    if (!sessionSettings_.settingsInFiles) store_.loadRows();  // 18
    formatSettings().thousandSeparator = QChar(0);             // 19: no thousands separator
    preferences_.readStorePreferences();                       // 20
    indexStatistics_.refreshWhenDue();                         // 21
    signIn_.openUsersAndRights();                              // 22
    datasets_.applyLookupSortOrders();                         // 23
    languageFiles_.load();                                     // 24
    signIn_.signIn();                                          // 25, 26
    preferences_.readColours();                                // 28 (27, the hidden grid, belongs to the ERP screens)
    preferences_.readRemainingPreferences();                   // 29
    preferences_.completeColourScheme();                       // 30
    // Reached only when every step has returned; a step that throws leaves the handler still in
    // its start-up state.
    trouble_.setStartupDone();
}

// The settings are flushed before the close because they may go to the database table. If the
// flush throws, the count is not lowered and the connection stays open. The count goes down only
// while the disk log is active.
void ErpSession::shutDown() {
    switchOnScreenKeyboard(Keyboard::off, KeyboardRule::whenAutoKeyboard);
    store_.flush();
    if (diskLog.isActive()) context_.adjustInstanceCount(InstanceCountStep::down);
    datasets_.erpDatabase.close();
}

void ErpSession::switchOnScreenKeyboard(Keyboard state, KeyboardRule rule) {
    // KeyboardRule::always skips the preference. shutDown() uses the other rule, so with the
    // preference off it stops no keyboard.
    if (rule == KeyboardRule::whenAutoKeyboard && !sessionSettings_.preferences.autoKeyboard) return;
    if (state == Keyboard::on)
        context_.shellOpenFile(context_.isWindows64() ? QStringLiteral("keyboard.exe") : QStringLiteral("osk.exe"));
    else
        context_.killProcessByName(QStringLiteral("osk.exe"));
}

// The trace file monitor is made the first time it is switched on and kept when switched off, so
// switching on again reuses it. Its path needs personalFolder, which the constructor has set by
// then.
void ErpSession::setSqlMonitorActive(bool on) {
    sessionSettings_.sqlMonitorActive = on;
    if (on && !sqlMonitor_)
        sqlMonitor_ =
            std::make_unique<db::TraceFileMonitor>(sessionSettings_.personalFolder + QStringLiteral("sqlmonitor.log"));
    datasets_.erpDatabase.setMonitor(on ? sqlMonitor_.get() : nullptr);
}

}  // namespace velka::erp
