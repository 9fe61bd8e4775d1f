/*
 * Reads, tries and writes the two database choices of a data folder: the ERP's in settings.ini and
 * the POS's in velka.ini. Both tests share one routine, which first looks for problems that need
 * no connection, then probes the database and puts a failure into the result as a message. Reading
 * and saving use the same keys, so a key renamed on one side must be renamed on the other. Saving
 * does not test the choice; a caller that wants it tried first must run the test itself.
 */
#include "sync/installation_setup.h"

#include "db/database_error.h"
#include "erp/database_probe.h"
#include "sync/connector_settings.h"
#include "util/errors.h"
#include "util/ini_file.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace velka::sync {

using namespace Qt::Literals::StringLiterals;

namespace {

QString workstationFile(const QString& dataFolder) { return dataFolder + u"settings.ini"_s; }

// Where the database is, as the messages name it.
QString placeOf(const DatabaseChoice& choice) {
    if (choice.server.isEmpty()) return choice.path;
    return u"%1 on the server %2 (port %3)"_s.arg(choice.path, choice.server).arg(choice.port);
}

// The fields are filled by position and all but the port are strings, so swapping two of them,
// such as user and password, would still compile. The choice's charset is not handed to the probe.
erp::ProbeTarget targetOf(const DatabaseChoice& choice) {
    return erp::ProbeTarget{choice.server, choice.port, choice.path, choice.user, choice.password, choice.library};
}

// The first problem of the choice that needs no connection to find, or empty.
QString choiceProblem(const DatabaseChoice& choice, const QString& what) {
    // The checks run in this order and the first problem wins. The port is checked for a local
    // file too, so a port of 0 stops the test even when no server is given.
    if (choice.path.trimmed().isEmpty()) return u"No %1 database is chosen: give its file."_s.arg(what);
    if (choice.port < 1 || choice.port > 65535)
        return u"The port %1 is not a port number (1-65535): the Firebird server's port is usually 3050."_s.arg(
            choice.port);
    // Only a local file can be looked up here; with a server given, the path belongs to that
    // machine and is left for the connection to prove.
    if (choice.server.trimmed().isEmpty() && !QFileInfo(choice.path.trimmed()).isFile())
        return u"There is no file %1 on this computer: choose the %2 database's file, or give the server "
               "that holds it."_s.arg(choice.path.trimmed(), what);
    return {};
}

// The database error said as what to do about it.
QString connectionFailure(const db::DatabaseError& e, const DatabaseChoice& choice, const QString& what) {
    const QString place = placeOf(choice);
    switch (e.kind()) {
    case db::ErrorKind::loginRefused:
        return u"The %1 database %2 refused the user name or password: check the user \"%3\" and its "
               "password.\n(%4)"_s.arg(what, place, choice.user, e.message());
    // This kind covers a database that could not be opened at all, so the advice depends on the
    // choice: the server and its port when one is given, otherwise the local file and the rights
    // to it.
    case db::ErrorKind::connectionLost:
        if (!choice.server.trimmed().isEmpty())
            return u"The %1 database %2 cannot be opened: check that the Firebird server runs and answers on "
                   "that port, and that the path is the database's path on the server.\n(%3)"_s.arg(what, place,
                                                                                                    e.message());
        return u"The %1 database %2 cannot be opened: check that it is a Firebird database and that this user "
               "may read and write it (and the embedded engine's lock folder).\n(%3)"_s.arg(what, place, e.message());
    default: return u"The %1 database %2 cannot be opened: %3"_s.arg(what, place, e.message());
    }
}

// Opens the database, checks that it is of `side`, and reads the database's own character set.
ConnectionTest test(const DatabaseChoice& choice, const QString& what, erp::DatabaseSide side,
                    const QString& otherWhat) {
    ConnectionTest result;
    result.message = choiceProblem(choice, what);
    if (!result.message.isEmpty()) return result;
    // Declared outside the try block so that what the probe had read before an exception is still
    // there for the last lines of the function.
    erp::DatabaseProbe probe;
    try {
        erp::probeDatabase(targetOf(choice), side, probe);
        // Set before the table check, because the early return below and the success message both
        // use it.
        result.charset = probe.charset;
        // The connection worked but the database is the wrong one, so ok stays false. When it is
        // recognised as the other side's database, the message says so, since the two files were
        // probably mixed up.
        if (!probe.hasTable) {
            result.message = probe.isOtherSide
                                 ? u"%1 is the %2 database, not the %3 database: choose the %3 database's file."_s.arg(
                                       placeOf(choice), otherWhat, what)
                                 : u"%1 opens, but it has no table %2: it is not the %3 database."_s.arg(
                                       placeOf(choice), probe.table, what);
            return result;
        }
        result.ok = true;
        result.message = u"Connected to the %1 database %2 (character set %3)."_s.arg(
            what, placeOf(choice), result.charset.isEmpty() ? u"NONE"_s : result.charset);
    } catch (const db::DatabaseError& e) {
        result.message = connectionFailure(e, choice, what);
    } catch (const std::exception& e) {
        result.message = u"The %1 database %2 cannot be opened: %3"_s.arg(what, placeOf(choice), errorMessage(e));
    }
    result.charset = probe.charset;  // as far as it was read
    return result;
}

// Text that is not a number gives 0, which no port can be. The reader does not fail on it;
// choiceProblem later refuses it with a message, as 0 is below 1.
int portOf(const QString& text) {
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    return ok ? port : 0;
}

// A key that is present but empty counts as missing: "port=" gives the fallback 3050 just as no
// port line does.
QString value(const IniDocument& ini, const QString& section, const QString& key, const QString& fallback) {
    const QString text = ini.value(section, key).value_or(QString());
    return text.isEmpty() ? fallback : text;
}

}  // namespace

ConnectionTest testErpDatabase(const DatabaseChoice& erp) {
    ConnectionTest result = test(erp, u"ERP"_s, erp::DatabaseSide::erp, u"POS"_s);
    // A database without a default set ("NONE") keeps the connection's set the user chose.
    if (result.charset == u"NONE"_s) result.charset.clear();
    return result;
}

ConnectionTest testPosDatabase(const DatabaseChoice& pos) {
    ConnectionTest result = test(pos, u"POS"_s, erp::DatabaseSide::pos, u"ERP"_s);
    result.charset.clear();  // the POS connection always talks UTF-8
    return result;
}

// The port is not part of this text; saveErpChoice writes it under its own key. Server "erphost"
// with path "/data/erp.fdb" gives "erphost:/data/erp.fdb", and an empty server gives the path
// alone.
QString erpPathSetting(const DatabaseChoice& erp) {
    const QString server = erp.server.trimmed();
    return server.isEmpty() ? erp.path.trimmed() : server + u':' + erp.path.trimmed();
}

DatabaseChoice erpChoiceIn(const QString& dataFolder) {
    const IniDocument ini = loadIniFile(workstationFile(dataFolder));
    DatabaseChoice erp;
    erp.port = portOf(value(ini, u"DB"_s, u"port"_s, u"3050"_s));
    const QString path = value(ini, u"DB"_s, u"path"_s, QString());
    // Splits "host:path" or "host/port:path". The host needs at least two characters, so the drive
    // letter in "C:\data\erp.fdb" is not taken for a server and the whole text stays a local path.
    static const QRegularExpression serverPath(u"^([^/:\\\\]{2,})(?:/(\\d+))?:(.+)$"_s);
    if (const QRegularExpressionMatch m = serverPath.match(path); m.hasMatch()) {
        erp.server = m.captured(1);
        // A port inside the path wins over the "port" key: "erphost/3051:/data/erp.fdb" gives 3051
        // whatever the key says. Saving that choice moves the port to the key and leaves
        // "erphost:/data/erp.fdb" as the path.
        if (!m.captured(2).isEmpty()) erp.port = m.captured(2).toInt();
        erp.path = m.captured(3);
    } else {
        erp.path = path;
    }
    erp.user = value(ini, u"DB"_s, u"username"_s, u"SYSDBA"_s);
    erp.password = value(ini, u"DB"_s, u"password"_s, QString());
    erp.charset = value(ini, u"DB"_s, u"charset"_s, u"ISO8859_1"_s);
    erp.library = value(ini, u"DB"_s, u"library"_s, QString());
    return erp;
}

DatabaseChoice posChoiceIn(const QString& dataFolder) {
    const IniDocument ini = loadIniFile(ConnectorSettings::fileIn(dataFolder));
    DatabaseChoice pos;
    pos.server = value(ini, u"General"_s, u"dbserver"_s, QString());
    pos.port = portOf(value(ini, u"General"_s, u"dbport"_s, u"3050"_s));
    pos.path = value(ini, u"General"_s, u"dbdatabase"_s, QString());
    pos.user = value(ini, u"General"_s, u"dbusername"_s, u"SYSDBA"_s);
    pos.password = value(ini, u"General"_s, u"dbpassword"_s, QString());
    pos.library = value(ini, u"General"_s, u"dblibrary"_s, QString());
    return pos;
}

void saveErpChoice(const QString& dataFolder, const DatabaseChoice& erp) {
    const QString file = workstationFile(dataFolder);
    // The file is loaded first and only the keys below are replaced; starting from an empty
    // document would lose every other setting in it.
    IniDocument ini = loadIniFile(file);
    ini.setValue(u"DB"_s, u"path"_s, erpPathSetting(erp));
    ini.setValue(u"DB"_s, u"port"_s, QString::number(erp.port));
    ini.setValue(u"DB"_s, u"username"_s, erp.user);
    ini.setValue(u"DB"_s, u"password"_s, erp.password);
    // An empty set is written as the same default that erpChoiceIn falls back to. testErpDatabase
    // returns an empty set for a database that reports NONE.
    ini.setValue(u"DB"_s, u"charset"_s, erp.charset.isEmpty() ? u"ISO8859_1"_s : erp.charset);
    ini.setValue(u"DB"_s, u"library"_s, erp.library.trimmed());
    ini.setValue(u"DB"_s, u"force"_s, u"0"_s);  // the path above, not a company's own
    saveIniFile(file, ini);
}

void savePosChoice(const QString& dataFolder, const DatabaseChoice& pos) {
    const QString file = ConnectorSettings::fileIn(dataFolder);
    IniDocument ini = loadIniFile(file);
    // Server, path and library are trimmed, while user and password are stored exactly as given,
    // since a space may belong to a password.
    ini.setValue(u"General"_s, u"dbserver"_s, pos.server.trimmed());
    ini.setValue(u"General"_s, u"dbport"_s, QString::number(pos.port));
    ini.setValue(u"General"_s, u"dbdatabase"_s, pos.path.trimmed());
    ini.setValue(u"General"_s, u"dbusername"_s, pos.user);
    ini.setValue(u"General"_s, u"dbpassword"_s, pos.password);
    ini.setValue(u"General"_s, u"dblibrary"_s, pos.library.trimmed());
    saveIniFile(file, ini);
}

QString settingsProblem(const QString& dataFolder) {
    try {
        // Only checks that something is named; no database is opened. A path in settings.ini is
        // enough, and dbs/main.fdb is looked for only when that path is missing or blank.
        const bool erpNamed = !loadIniFile(workstationFile(dataFolder))
                                   .value(u"DB"_s, u"path"_s)
                                   .value_or(QString())
                                   .trimmed()
                                   .isEmpty() ||
                              QFileInfo::exists(dataFolder + u"dbs/main.fdb"_s);
        if (!erpNamed)
            return u"No ERP database is set: %1 names none ([DB] \"path\") and there is no dbs/main.fdb beside it."_s
                .arg(workstationFile(dataFolder));
        const QString velka = ConnectorSettings::fileIn(dataFolder);
        if (loadIniFile(velka).value(u"General"_s, u"dbdatabase"_s).value_or(QString()).trimmed().isEmpty())
            return u"No POS database is set: [General] \"dbdatabase\" in %1 is empty."_s.arg(velka);
    } catch (const std::exception& e) {
        return errorMessage(e);
    }
    return {};
}

}  // namespace velka::sync
