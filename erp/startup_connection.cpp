// Start-up steps 1 to 17: regional formats, folders, the workstation keys, the choice of the
// ERP database and its connection.
#include "erp/startup_connection.h"

#include "erp/database_errors.h"
#include "erp/preferences.h"
#include "util/errors.h"
#include "util/fatal_error.h"
#include "util/format_settings.h"
#include "util/ini_file.h"
#include "util/text.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace velka::erp {
namespace {

// A key of an INI file read directly (not through the store); a missing or empty value is
// written back with the default.
QString iniValueOrDefault(const QString& file, const QString& section, const QString& key,
                          const QString& defaultValue) {
    return IniReadWrite(file, section, key, defaultValue, SettingMode::restore);
}

// The server port, a 16-bit number; the message names the setting and its file.
int portNumber(const QString& text, const QString& file) {
    std::int32_t port = 0;
    try {
        port = strToInt(text);
    } catch (const ConvertError&) {
        throw ConvertError(
            QStringLiteral("The ERP port '%1' is not a number: correct [DB] \"port\" in %2.").arg(text, file));
    }
    if (port < 0 || port > 65535)
        throw ConvertError(
            QStringLiteral("The ERP port '%1' is outside 0-65535: correct [DB] \"port\" in %2.").arg(text, file));
    return port;
}

// "host:path" or "host/port:path" names a database behind a server; anything else is a file
// (or an alias) that the embedded engine opens. A one-letter host is a Windows drive.
void applyDatabasePath(db::ConnectionParams& params, const QString& path) {
    static const QRegularExpression serverPath(QStringLiteral("^([^/:\\\\]{2,})(?:/(\\d+))?:(.+)$"));
    const QRegularExpressionMatch m = serverPath.match(path);
    if (!m.hasMatch()) {
        params.server.clear();
        params.database = path;
        return;
    }
    params.server = m.captured(1);
    if (!m.captured(2).isEmpty()) params.port = m.captured(2).toInt();
    params.database = m.captured(3);
}

// The days the daily logs are kept: velka.ini [History] "keep_days" (default 90; 0 keeps all),
// the bound of the run history too. Read only: the connector adds the key with its default.
int logKeepDays(const QString& dataFolder) {
    try {
        const QString text = loadIniFile(dataFolder + QStringLiteral("velka.ini"))
                                 .value(QStringLiteral("History"), QStringLiteral("keep_days"))
                                 .value_or(QString());
        bool ok = false;
        const int days = text.trimmed().toInt(&ok);
        return ok && days >= 0 ? days : 90;
    } catch (const Error&) {
        return 90;  // an unreadable velka.ini is reported by the connector
    }
}

}  // namespace

void StartupConnection::setRegionalFormats() {
    FormatSettings& fs = formatSettings();
    const qsizetype at = fs.shortDateFormat.indexOf(QLatin1String("yyyy"));
    if (at >= 0) fs.shortDateFormat.replace(at, 4, QStringLiteral("yy"));
    fs.shortTimeFormat = QStringLiteral("HH:mm");
    fs.longTimeFormat = QStringLiteral("HH:mm:ss");
}

void StartupConnection::makePersonalFolder() {
    const QString& personalFolder = state_.settings.personalFolder;
    if (!QFileInfo(personalFolder).isDir()) {
        // One level only: without "personal/" the folder stays missing and the first write of
        // a personal file reports it.
        const QString folder = personalFolder.chopped(1);
        if (!state_.context.createUserFolder(folder)) QDir().mkdir(folder);
    }
}

void StartupConnection::readWorkstationKeys() {
    const QString workstation = state_.workstationIni();
    SessionSettings& s = state_.settings;

    s.settingsInFiles = strToBool(iniValueOrDefault(workstation, QStringLiteral("General"), QStringLiteral("fileini"),
                                                    QStringLiteral("1")));  // 3

    const bool logs = strToBool(
        iniValueOrDefault(workstation, QStringLiteral("General"), QStringLiteral("Logs"), QStringLiteral("1")));  // 4
    state_.diskLog.setActive(logs);
    if (logs) {
        state_.diskLog.setInstance(state_.context.adjustInstanceCount(InstanceCountStep::up));
        state_.diskLog.setKeepDays(logKeepDays(s.dataFolder));
        state_.diskLog.load();
    }

    s.languageId =
        iniValueOrDefault(workstation, QStringLiteral("General"), QStringLiteral("language"), QStringLiteral("el"))
            .left(2);  // 5

    // 6: account and place of the database.
    QString user =
        iniValueOrDefault(workstation, QStringLiteral("DB"), QStringLiteral("username"), QStringLiteral("SYSDBA"));
    QString password =
        iniValueOrDefault(workstation, QStringLiteral("DB"), QStringLiteral("password"), QStringLiteral("plumtreez"));
    const int port =
        portNumber(iniValueOrDefault(workstation, QStringLiteral("DB"), QStringLiteral("port"), QStringLiteral("3050")),
                   workstation);
    const QString mainPath = s.dataFolder + QStringLiteral("dbs/main.fdb");
    QString path = iniValueOrDefault(workstation, QStringLiteral("DB"), QStringLiteral("path"), mainPath);
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.')) + 1;  // 1-based, 0 without a dot

    // 7: the company selection of this user (or of the profile).
    QString selection;
    const QString profile = state_.context.profile;
    if (isBlank(profile)) {
        selection =
            iniValueOrDefault(state_.signInFile(), QStringLiteral("Login"), QStringLiteral("xrhshetairia"), QString());
        s.syncUse = strToBool(
            iniValueOrDefault(workstation, QStringLiteral("DB"), QStringLiteral("sync_use"), QStringLiteral("0")));
    } else {
        selection = iniValueOrDefault(
            s.personalFolder + state_.context.userName + QLatin1Char('_') + profile + QStringLiteral(".prv"),
            QStringLiteral("Login"), QStringLiteral("xrhshetairia"), QString());
    }

    // 8: a suffix before the extension, or a path (and account) of its own.
    const QString suffix = wordAt(selection, 1, QLatin1Char('|'));
    const QString companyPath = wordAt(selection, 2, QLatin1Char('|'));
    if (isBlank(companyPath)) {
        if (dot > 0)
            path = path.left(dot - 1) + suffix + path.mid(dot - 1);
        else
            path = suffix + path;
    } else {
        path = companyPath;
        const QString companyUser = wordAt(selection, 3, QLatin1Char('|'));
        if (!isBlank(companyUser)) {
            user = companyUser;
            password = wordAt(selection, 4, QLatin1Char('|'));
        }
    }

    // 9: "force" 1 ignores the selection.
    if (iniValueOrDefault(workstation, QStringLiteral("DB"), QStringLiteral("force"), QStringLiteral("0")) ==
        QLatin1String("1"))
        path.clear();

    // 10: a path with a folder separator is a server path and is not tested here.
    const bool usable = QFileInfo(path).isFile() || (!path.isEmpty() && path.contains(QLatin1Char('/')));
    if (!usable) {
        if (!path.isEmpty()) state_.context.ui->message(Ui::Icon::warning, dialog_text::companyMissing);
        path = iniValueOrDefault(workstation, QStringLiteral("DB"), QStringLiteral("path"), mainPath);
        if (isBlank(user)) user = QStringLiteral("SYSDBA");
        if (isBlank(password)) password = QStringLiteral("plumtreez");
    }

    // 11: the SQL monitor writes its own trace file beside the personal files.
    setSqlMonitor_(strToBool(
        iniValueOrDefault(workstation, QStringLiteral("DB"), QStringLiteral("sqlmonitor"), QStringLiteral("0"))));

    // 12, 13: the connection.
    db::ConnectionParams& params = connection_.params();
    params.user = user;
    params.password = password;
    params.port = port;
    applyDatabasePath(params, path);
    const QString library = iniValueOrDefault(workstation, QStringLiteral("DB"), QStringLiteral("library"), QString());
    params.clientLibrary = library;
    params.charset =
        iniValueOrDefault(workstation, QStringLiteral("DB"), QStringLiteral("charset"), QStringLiteral("ISO8859_1"));
    params.useUnicode = params.charset == QLatin1String("UTF8");
    // A text that this set cannot hold (Greek under the default ISO8859_1) names the setting.
    params.charsetSetting = QStringLiteral("[DB] \"charset\" in %1").arg(workstation);

    checkClientLibrary(library);  // 14

    if (isBlank(s.fiscalYear)) s.fiscalYear = QString::number(state_.context.now().date().year());  // 15
    state_.context.ui->splashText(path);                                                            // 16
}

void StartupConnection::checkClientLibrary(const QString& library) {
    const bool server = state_.context.firebirdServerRunning();
    const bool reachable = (server && isBlank(library)) || (server && QFileInfo(library).isFile()) ||
                           state_.context.embeddedEngineInstalled(library);
    if (reachable) return;
    const QString page = state_.settings.dataFolder + QStringLiteral("language/db_error_") +
                         state_.settings.languageId + QStringLiteral(".htm");
    if (QFileInfo(page).isFile()) state_.context.shellOpenFile(page);
    qWarning("velka: no Firebird server runs and the client library has no embedded engine; the program ends.");
    throw FatalError(ExitCode::noClientLibrary,
                     QStringLiteral("No Firebird server runs and the client library has no embedded engine."));
}

void StartupConnection::openConnection() {
    // A lost attachment reconnects and repeats the statement (handleConnectionLost); errors of
    // the opening itself go through EDatabaseError and then end the start-up.
    connection_.open();
}

}  // namespace velka::erp
