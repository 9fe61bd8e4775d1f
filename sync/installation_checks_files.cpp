// The checks of the data folder, its private files and the run history.
#include "history/run_status.h"
#include "sync/connector_settings.h"
#include "sync/installation_checks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <utility>

#include "util/system.h"

namespace velka::sync {

using namespace Qt::Literals::StringLiterals;

namespace {

// The files of the folder that hold a password (or a remembered sign-in).
QStringList passwordFiles(const QString& dataFolder) {
    // The names are appended directly, so dataFolder must end with "/". Both files are listed
    // whether or not they exist; checkDataFolder skips the missing ones.
    QStringList files{dataFolder + u"settings.ini"_s, ConnectorSettings::fileIn(dataFolder)};
    const QDir personal(dataFolder + u"personal"_s);
    // Goes one level deep, a folder for each user. Without a "personal" folder the list is empty
    // and only the two files above remain.
    for (const QString& user : personal.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir folder(personal.filePath(user));
        for (const QString& name : folder.entryList({u"*.prv"_s, u"settings.ini"_s}, QDir::Files))
            files << folder.filePath(name);
    }
    return files;
}

}  // namespace

void checkDataFolder(const QString& dataFolder, InstallationReport& report) {
    // The constructor creates nothing; open() below makes the file, with the X's replaced by a
    // unique ending, and the destructor removes it when the function returns.
    QTemporaryFile probe(dataFolder + u".velka-doctor-XXXXXX"_s);
    // Tested before the probe is opened, so that a missing folder gets the mkdir advice and not
    // the advice about write access.
    if (!QFileInfo(dataFolder).isDir())
        report.add(u"Data folder"_s, CheckLevel::fail, dataFolder + u" does not exist"_s,
                   u"mkdir -p %1, or give the right folder with --home or VELKA_HOME"_s.arg(dataFolder));
    else if (probe.open())
        report.add(u"Data folder"_s, CheckLevel::ok, dataFolder + u" is writable"_s);
    else
        report.add(u"Data folder"_s, CheckLevel::fail,
                   u"%1 cannot be written: %2"_s.arg(dataFolder, probe.errorString()),
                   u"give the user who runs the connector write access to %1 (or choose another with --home or "
                   "VELKA_HOME)"_s.arg(dataFolder));

    QStringList open;
    for (const QString& file : passwordFiles(dataFolder)) {
        if (!QFileInfo::exists(file)) continue;
        // Only read and write bits of the group and of others count: mode 0640 leaves ReadGroup
        // and the file is listed, while 0600 leaves nothing. Execute bits are ignored.
        const QFileDevice::Permissions others =
            QFile::permissions(file) &
            (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther);
        if (others) open << file;
    }
    if (open.isEmpty())
        report.add(u"Password files"_s, CheckLevel::ok, u"readable by their owner only"_s);
    else
        report.add(u"Password files"_s, CheckLevel::warn, u"readable by other users: "_s + open.join(u", "_s),
                   u"chmod 600 "_s + open.join(u' '));
}

bool checkEmbeddedLockFolder(bool embeddedInUse, InstallationReport& report) {
    QString folder = qEnvironmentVariable("FIREBIRD_LOCK");
    if (folder.isEmpty()) folder = u"/tmp/firebird"_s;
    const QFileInfo info(folder);
    if (!info.exists()) {
        report.add(u"Embedded engine lock folder"_s, CheckLevel::ok, folder + u" is made at the first use"_s);
        return false;
    }
    // A folder needs all three rights: read to list it, write to create files in it and execute to
    // reach the files inside. The answers hold for the user running this process, so the command
    // line and the service can differ.
    if (info.isReadable() && info.isWritable() && info.isExecutable()) {
        report.add(u"Embedded engine lock folder"_s, CheckLevel::ok, folder + u" is writable"_s);
        return false;
    }
    const QFileDevice::Permissions permissions = info.permissions();
    unsigned mode = 0;
    // Qt's permission flags do not have the values of the Unix mode bits, so each one is
    // translated. Read, write and execute for owner and group add up to 0700 + 070, which the
    // message prints in octal as 770.
    for (const auto& [permission, bit] : {std::pair{QFileDevice::ReadOwner, 0400U},
                                          {QFileDevice::WriteOwner, 0200U},
                                          {QFileDevice::ExeOwner, 0100U},
                                          {QFileDevice::ReadGroup, 040U},
                                          {QFileDevice::WriteGroup, 020U},
                                          {QFileDevice::ExeGroup, 010U},
                                          {QFileDevice::ReadOther, 04U},
                                          {QFileDevice::WriteOther, 02U},
                                          {QFileDevice::ExeOther, 01U}})
        if (permissions.testFlag(permission)) mode |= bit;
    const QString user = currentUserName();
    // The group goes into both the message and the adduser command, so it must not be empty: a
    // group without a name falls back to "firebird".
    const QString group = info.group().isEmpty() ? u"firebird"_s : info.group();
    report.add(u"Embedded engine lock folder"_s, embeddedInUse ? CheckLevel::fail : CheckLevel::warn,
               u"%1 (owner %2, group %3, mode %4) cannot be written by the user %5: the embedded engine cannot "
               "open a local database file (\"Permission denied\")"_s.arg(folder, info.owner(), group)
                   .arg(QString::number(mode, 8), user),
               u"sudo adduser %1 %2, then start the program again (the service: sudo systemctl restart "
               "velkaconnector); or open the databases through the Firebird server (host:/path)"_s.arg(user, group));
    // True even when the row is only a WARN: the result tells that the folder is blocked, not
    // whether the embedded engine is needed.
    return true;
}

void checkLastRuns(const QString& dataFolder, const QDateTime& now, InstallationReport& report) {
    using namespace velka::history;
    const QString file = RunHistory::fileIn(dataFolder);
    std::vector<KindStatus> kinds;
    try {
        // A folder without a history file is normal before the first run, so it takes the status
        // without runs instead of opening a file that is not there. An existing history is opened
        // read-only, as a check must not change it.
        kinds = QFileInfo::exists(file) ? statusOf(RunHistory(file, RunHistory::Access::readOnly), {}, {}, now)
                                        : statusWithoutRuns({}, {}, now);
    } catch (const HistoryError& e) {
        report.add(u"Run history"_s, CheckLevel::warn, e.message(),
                   u"move %1 aside; the next run starts a new history"_s.arg(file));
        return;
    }
    for (const KindStatus& kind : kinds) {
        // Resets get no row, so a failed reset does not show up here.
        if (kind.kind == RunKind::reset) continue;
        const QString name = u"Last %1"_s.arg(nameOf(kind.kind));
        // Must come before lastRun is dereferenced below. A kind that has never run is reported
        // OK, so a new installation shows no warnings for it.
        if (!kind.lastRun) {
            report.add(name, CheckLevel::ok, u"never run"_s);
            continue;
        }
        const RunRecord& run = *kind.lastRun;
        const QString when = run.started.toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
        if (run.isProblem())
            report.add(name, CheckLevel::warn, u"%1 %2: %3"_s.arg(when, nameOf(run.outcome), run.error),
                       u"see velkaconnector-cli history --failed, correct the cause and run it again"_s);
        else
            report.add(name, CheckLevel::ok, u"%1 %2"_s.arg(when, nameOf(run.outcome)));
    }
}

}  // namespace velka::sync
