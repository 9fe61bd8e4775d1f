#include "erp/erp_session.h"

#include "util/format_settings.h"

#include <QCoreApplication>

namespace velka::erp {

ErpSession::ErpSession(StartupContext context)
    : ErpDatasets(static_cast<SettingsAccess&>(*this)),
      context_(std::move(context)),
      diskLog(context_.logEnvironment),
      store_(erpDatabase, SettingsStore::Scope{&sessionSettings_.settingsInFiles, &sessionSettings_.dataFolder,
                                               &sessionSettings_.personalFolder, &sessionSettings_.erpUserNumber,
                                               context_.userName, context_.profile, context_.createDirForEveryone}) {
    // The folders follow from the context alone; start() makes the personal one.
    sessionSettings_.dataFolder = context_.programFolder;
    if (!sessionSettings_.dataFolder.endsWith(QLatin1Char('/'))) sessionSettings_.dataFolder += QLatin1Char('/');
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

    erpDatabase.onError = [this](db::Connection& sender, const db::DatabaseError& e) {
        handleDatabaseError(sender, e);
    };
    erpDatabase.onConnectionLost = [this](db::Connection& sender) { return handleConnectionLost(sender); };

    closeTimer_.setInterval(10);
    QObject::connect(&closeTimer_, &QTimer::timeout, [this] { closeOnceWindowShown(); });
    defineUserDatasets();
}

ErpSession::~ErpSession() {
    closeTimer_.stop();
    erpDatabase.onError = nullptr;
    erpDatabase.onConnectionLost = nullptr;
    erpDatabase.setMonitor(nullptr);
}

void ErpSession::start() {
    setRegionalFormats();                                      // 1
    makePersonalFolder();                                      // 2
    readWorkstationKeys();                                     // 3 to 16
    openConnection();                                          // 17
    if (!sessionSettings_.settingsInFiles) store_.loadRows();  // 18
    formatSettings().thousandSeparator = QChar(0);             // 19: no thousands separator
    readStorePreferences();                                    // 20
    refreshIndexStatistics();                                  // 21
    openUsersAndRights();                                      // 22
    applyLookupSortOrders();                                   // 23
    loadLanguageFiles();                                       // 24
    signIn();                                                  // 25, 26
    readColours();                                             // 28 (27, the hidden grid, belongs to the ERP screens)
    readRemainingPreferences();                                // 29
    completeColourScheme();                                    // 30
    startupDone_ = true;
}

void ErpSession::shutDown() {
    switchOnScreenKeyboard(Keyboard::off, KeyboardRule::whenAutoKeyboard);
    store_.flush();
    if (diskLog.isActive()) context_.adjustInstanceCount(InstanceCountStep::down);
    erpDatabase.close();
}

QString ErpSession::accessSetting(const QString& file, const QString& section, const QString& key, const QString& value,
                                  SettingMode mode) {
    return store_.accessSetting(file, section, key, value, mode);
}

void ErpSession::switchOnScreenKeyboard(Keyboard state, KeyboardRule rule) {
    if (rule == KeyboardRule::whenAutoKeyboard && !sessionSettings_.preferences.autoKeyboard) return;
    if (state == Keyboard::on)
        context_.shellOpenFile(context_.isWindows64() ? QStringLiteral("keyboard.exe") : QStringLiteral("osk.exe"));
    else
        context_.killProcessByName(QStringLiteral("osk.exe"));
}

void ErpSession::setClosePending(bool on) {
    closePending_ = on;
    // The timer ticks only under an event loop; without one (tests) the flag alone tells.
    if (!QCoreApplication::instance()) return;
    if (on)
        closeTimer_.start();
    else
        closeTimer_.stop();
}

void ErpSession::setSqlMonitorActive(bool on) {
    sessionSettings_.sqlMonitorActive = on;
    if (on && !sqlMonitor_)
        sqlMonitor_ =
            std::make_unique<db::TraceFileMonitor>(sessionSettings_.personalFolder + QStringLiteral("sqlmonitor.log"));
    erpDatabase.setMonitor(on ? sqlMonitor_.get() : nullptr);
}

}  // namespace velka::erp
