/*
 * Builds the databases and the program folder that a connector process needs, runs the process,
 * and turns the ERP's contents into text that tests can compare. The databases have to exist
 * before a command runs, since the folder only stores their connection settings in two ini files.
 * Each command is a separate process that gets this folder through --home and appends its output
 * to one log there. Tests learn the result from the exit code, the log, and the ERP read over a
 * connection of their own.
 */
#include "tests/sync/connector_process.h"

#include "tests/support/template_database.h"
#include "tools/pos_generator.h"
#include "util/ini_file.h"
#include "util/system.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace velka::test {

using namespace Qt::Literals::StringLiterals;

namespace {

void makeWritableByTheServer(const QString& path) {
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                    QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther);
}

QString serverPath(const db::ConnectionParams& params) {
    return params.server.isEmpty() ? params.database
                                   : u"%1/%2:%3"_s.arg(params.server).arg(params.port).arg(params.database);
}

// Runs the query and gives one text per row, its values joined by a bar. The order is whatever the
// engine delivers, so callers sort before comparing.
QStringList rows(db::Connection& erp, const QString& sql) {
    QStringList result;
    auto cursor = erp.openCursor(sql);
    while (cursor->fetch()) {
        QStringList values;
        for (int i = 0; i < int(cursor->columns().size()); ++i) {
            const QVariant value = cursor->value(i);
            // Doubles get six fixed decimals, so 12.4 always reads 12.400000 and equal amounts
            // compare equal as text.
            values << (value.typeId() == QMetaType::Double ? QString::number(value.toDouble(), 'f', 6)
                                                           : value.toString());
        }
        result << values.join(u'|');
    }
    return result;
}

}  // namespace

// Both are copies of fresh databases made on the embedded engine, filled there; the server
// then opens the file (its user must be able to write it).
db::ConnectionParams makePosDatabase(const db::ConnectionParams& params, int orders, quint32 seed, int orderIdOffset) {
    copyFreshDatabase(DatabaseKind::pos, params.database);
    makeWritableByTheServer(params.database);
    db::ConnectionParams local = params;
    // Only this copy loses the server, which makes the connection embedded; the caller gets back
    // the parameters with the server still in them.
    local.server.clear();
    db::Connection pos(local);
    pos.open();
    tools::PosDataOptions options;
    options.orders = orders;
    // The minimums keep small databases usable: 150 orders give 30 customers, 30 products and 15
    // ingredients, while 10 orders give 5, 5 and 3.
    options.customers = std::max(5, orders / 5);
    options.products = std::max(5, orders / 5);
    options.ingredients = std::max(3, orders / 10);
    options.seed = seed;
    tools::generatePosData(pos, options);
    if (orderIdOffset != 0) {
        // Order IDs and the ORDERID of their details move by the same offset, so each detail still
        // belongs to its order.
        pos.execute(u"update ORDERS set ID = ID + ?"_s, {orderIdOffset});
        pos.execute(u"update ORDERDETAILS set ORDERID = ORDERID + ?"_s, {orderIdOffset});
    }
    return params;
}

void makeErpDatabase(const db::ConnectionParams& params) {
    copyFreshDatabase(DatabaseKind::erp, params.database);
    makeWritableByTheServer(params.database);
}

ConnectorHome::ConnectorHome(const db::ConnectionParams& erp, const db::ConnectionParams& pos,
                             const Prefixes& prefixes) {
    const QString settings = dir_.file(u"settings.ini"_s);
    // The ERP location goes into settings.ini as one joined path, whereas velka.ini takes the POS
    // database, server and port as separate keys.
    IniReadWrite(settings, u"DB"_s, u"path"_s, serverPath(erp), SettingMode::save);
    IniReadWrite(settings, u"DB"_s, u"username"_s, erp.user, SettingMode::save);
    IniReadWrite(settings, u"DB"_s, u"password"_s, erp.password, SettingMode::save);
    IniReadWrite(settings, u"DB"_s, u"charset"_s, u"UTF8"_s, SettingMode::save);
    IniReadWrite(settings, u"DB"_s, u"force"_s, u"0"_s, SettingMode::save);
    QDir().mkpath(dir_.file(u"personal"_s));
    writeSearchGroups(dir_.path());
    const QString velka = dir_.file(u"velka.ini"_s);
    const auto set = [&](const QString& key, const QString& value) {
        IniReadWrite(velka, u"General"_s, key, value, SettingMode::save);
    };
    set(u"dbdatabase"_s, pos.database);
    set(u"dbserver"_s, pos.server);
    set(u"dbport"_s, QString::number(pos.port));
    set(u"dbusername"_s, pos.user);
    set(u"dbpassword"_s, pos.password);
    set(u"customers_prefix"_s, prefixes.customers);
    set(u"products_prefix"_s, prefixes.products);
    set(u"ingredients_prefix"_s, prefixes.ingredients);
    set(u"included_prefix"_s, prefixes.included);
}

// The caller owns the process and must keep it for as long as it should run, because destroying a
// running QProcess kills it.
std::unique_ptr<QProcess> ConnectorHome::start(const QString& command) const {
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::MergedChannels);
    // Appending keeps the output of earlier runs on the same folder. Channel mode and output file
    // have to be set before start(), as they do not affect a process already running.
    process->setStandardOutputFile(dir_.file(u"run.log"_s), QIODevice::Append);
    process->start(QStringLiteral(VELKA_CLI_PATH), {u"--home"_s, dir_.path(), command});
    if (!process->waitForStarted(10000)) ADD_FAILURE() << "cannot start the connector";
    return process;
}

// Returns -1 both on a timeout and when the process crashed or was killed, so 0 always means a
// normal end with exit code 0.
int ConnectorHome::run(const QString& command) const {
    auto process = start(command);
    if (!process->waitForFinished(120000)) {
        process->kill();
        // Waits for the killed process to be gone, so that it no longer holds the database files
        // when the caller goes on.
        process->waitForFinished();
        ADD_FAILURE() << command.toStdString() << " did not end in two minutes";
        return -1;
    }
    return process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
}

QString ConnectorHome::log() const { return QString::fromUtf8(readFileBytes(dir_.file(u"run.log"_s))); }

void ConnectorHome::forgetStamps() const { QFile::remove(dir_.file(u"velka_sync.ini"_s)); }

// Each row carries a word for its kind, which keeps customers, tax offices, groups and items apart
// once they are sorted together. The left joins keep customers without a tax office and items
// without a group.
ErpContents readErpContents(db::Connection& erp) {
    ErpContents contents;
    contents.masterRows =
        rows(erp,
             u"select 'customer', p.\"Kvdikos\", p.\"Onoma\", p.\"Epiueto\", p.\"Dieyuynsh\", p.\"Thlefvno\", "
             "p.\"Kinhto\", d.\"Titlos\" from \"pelates\" p left join \"doy\" d on d.\"Aa\" = p.\"Doy\""_s) +
        rows(erp, u"select 'tax office', \"Titlos\" from \"doy\""_s) +
        rows(erp, u"select 'group', \"Omada\" from \"omades\""_s) +
        rows(erp,
             u"select 'item', a.\"Kvdikos\", a.\"Perigrafh\", a.\"Lianikh\", o.\"Omada\" from \"apouhkh\" a "
             "left join \"omades\" o on o.\"Aa\" = a.\"Omada\""_s);
    contents.masterRows.sort();
    for (const QString& row :
         rows(erp,
              u"select d.\"Sxetika\", 'document', p.\"Kvdikos\", d.\"Seira\", d.\"synolo_\", d.\"synolofpa_\" "
              "from \"pvlhseis\" d left join \"pelates\" p on p.\"Aa\" = d.\"Kvdikospelath\""_s) +
             rows(erp,
                  u"select d.\"Sxetika\", 'line', g.\"order\", g.\"KvdikosEidoys\", g.\"PerigrafhEidoys\", "
                  "g.\"Posothta\", g.\"Timh\" from \"grammes\" g join \"pvlhseis\" d on d.\"Aa\" = g.\"Aapar\""_s)) {
        // The reference is the first field of header and line rows alike, so both land under the
        // same key. Two documents sharing a reference would also share one list, and the extra
        // rows would show up in a comparison.
        const QString reference = row.section(u'|', 0, 0);
        contents.documents[reference] << row;
    }
    for (auto& [reference, lines] : contents.documents) lines.sort();
    return contents;
}

// The inner query yields one row per series and number used more than once, so a number given
// three times counts as one. Documents without a number are left out, as grouping would otherwise
// lump them together as duplicates.
QString numbersProblem(db::Connection& erp, int documentType) {
    const QVariant twice = erp.queryValue(
        u"select count(*) from (select \"Seira\", \"Ariumospar\" from \"pvlhseis\" where \"Parastatiko\" = ? "
        "and \"Ariumospar\" is not null group by 1, 2 having count(*) > 1)"_s,
        {documentType});
    if (twice.toInt() != 0) return u"%1 numbers given twice"_s.arg(twice.toInt());
    const QVariant highest =
        erp.queryValue(u"select max(\"Ariumospar\") from \"pvlhseis\" where \"Parastatiko\" = ?"_s, {documentType});
    const QVariant counter = erp.queryValue(u"select \"Ariumos\" from \"eidhpar\" where \"Aa\" = ?"_s, {documentType});
    // The highest number is taken over all series of the type: if it is 12, the counter must be
    // 13. Without a valid highest number the counter is not checked.
    if (highest.isValid() && counter.toInt() != highest.toInt() + 1)
        return u"counter %1 after highest number %2"_s.arg(counter.toInt()).arg(highest.toInt());
    return {};
}

}  // namespace velka::test
