/*
 * Derives the names, connection parameters and folders of a benchmark case, then creates and
 * removes what they name. describeCase only fills in a BenchCase, and the other functions work
 * from that value and keep no state between calls. prepareCase wipes the whole case and builds the
 * POS database, so it has to run before prepareErp, which rebuilds only the ERP side. Creating and
 * dropping use the direct parameters, while the settings written for the connector pass through
 * measured() and so follow the relay when there is one.
 */
#include "tools/benchmark/bench_setup.h"

#include "schema/schema.h"
#include "sync/connector_settings.h"
#include "util/errors.h"
#include "util/ini_file.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace velka::bench {

using namespace Qt::Literals::StringLiterals;

QString engineName(Engine engine) {
    switch (engine) {
    case Engine::embedded: return u"embedded"_s;
    case Engine::server: return u"server"_s;
    case Engine::relay: return u"relay"_s;
    }
    return {};
}

// Works on a copy, so the case keeps its direct port for creating and dropping. Only the port
// changes, and a relayPort of 0 leaves the copy equal to the input.
db::ConnectionParams BenchCase::measured(const db::ConnectionParams& params) const {
    db::ConnectionParams p = params;
    if (relayPort > 0) p.port = relayPort;
    return p;
}

// Integer division with a floor under each derived count. 3000 orders and 1000 products give 1000
// customers, 200 ingredients, 20 prefixes and 40 categories (50 before the cap); 12 orders and 20
// products fall to the floors of 10, 5, 2 and 2.
tools::PosDataOptions posDataFor(int orders, int products) {
    tools::PosDataOptions o;
    o.orders = orders;
    o.customers = std::max(10, orders / 3);
    o.detailsPerOrder = 3;
    o.products = products;
    o.ingredients = std::max(5, products / 5);
    o.includedPrefixes = std::max(2, products / 50);
    o.categories = std::max(2, std::min(40, products / 20));
    o.seed = 8;
    return o;
}

namespace {

// An empty server marks the database as embedded, and dropIfPresent relies on that. localFolder
// has to end with a slash because the name is appended directly, whereas the server's folder gets
// its slash here.
db::ConnectionParams databaseAt(Engine engine, const ServerAccess& server, const QString& localFolder,
                                const QString& name) {
    db::ConnectionParams p;
    if (engine != Engine::embedded) {
        p.server = server.host;
        p.port = server.port;
        p.password = server.password;
        p.database = server.folder + u'/' + name;
    } else {
        p.database = localFolder + name;
    }
    return p;
}

void dropIfPresent(const db::ConnectionParams& params) {
    if (params.server.isEmpty()) {
        QFile::remove(params.database);
        return;
    }
    try {
        db::Connection::dropDatabase(params);
    } catch (const std::exception&) {
        // Not there: nothing to drop.
    }
}

// The workstation settings point at the ERP database, velka.ini at the POS database; both as
// the demo writes them, with the server's host and account when the case runs on the server.
void writeSettings(const BenchCase& c) {
    const QString settings = c.home + u"settings.ini"_s;
    const db::ConnectionParams erp = c.measured(c.connectorErp);
    const db::ConnectionParams pos = c.measured(c.pos);
    // On a server the result has the form host/3050:/data/bench-3000-server-erp.fdb. In the relay
    // case the port is the relay's, because erp has already been through measured().
    const QString erpPath =
        erp.server.isEmpty() ? erp.database : u"%1/%2:%3"_s.arg(erp.server).arg(erp.port).arg(erp.database);
    IniReadWrite(settings, u"DB"_s, u"path"_s, erpPath, SettingMode::save);
    IniReadWrite(settings, u"DB"_s, u"charset"_s, u"UTF8"_s, SettingMode::save);
    IniReadWrite(settings, u"DB"_s, u"force"_s, u"0"_s, SettingMode::save);
    IniReadWrite(settings, u"DB"_s, u"username"_s, u"SYSDBA"_s, SettingMode::save);
    IniReadWrite(settings, u"DB"_s, u"password"_s, erp.password, SettingMode::save);
    IniReadWrite(settings, u"DB"_s, u"port"_s, QString::number(erp.port), SettingMode::save);
    const QString velka = sync::ConnectorSettings::fileIn(c.home);
    IniReadWrite(velka, u"General"_s, u"dbdatabase"_s, pos.database, SettingMode::save);
    IniReadWrite(velka, u"General"_s, u"dbserver"_s, pos.server, SettingMode::save);
    IniReadWrite(velka, u"General"_s, u"dbport"_s, QString::number(pos.port), SettingMode::save);
    IniReadWrite(velka, u"General"_s, u"dbusername"_s, u"SYSDBA"_s, SettingMode::save);
    IniReadWrite(velka, u"General"_s, u"dbpassword"_s, pos.password, SettingMode::save);
}

}  // namespace

QString attachString(const db::ConnectionParams& params) { return params.connectString(); }

BenchCase describeCase(int orders, int products, Engine engine, const QString& workRoot, const ServerAccess& server) {
    BenchCase c;
    c.orders = orders;
    c.products = products;
    c.engine = engine;
    // 3000 orders on the server engine give the tag 3000-server, which names both the local folder
    // and the three database files.
    const QString tag = u"%1-%2"_s.arg(orders).arg(engineName(engine));
    c.folder = QDir(workRoot).absoluteFilePath(tag) + u'/';
    c.home = c.folder + u"home/"_s;
    c.pos = databaseAt(engine, server, c.folder, u"bench-%1-pos.fdb"_s.arg(tag));
    c.connectorErp = databaseAt(engine, server, c.folder, u"bench-%1-erp.fdb"_s.arg(tag));
    c.baselineErp = databaseAt(engine, server, c.folder, u"bench-%1-baseline-erp.fdb"_s.arg(tag));
    if (engine == Engine::relay) c.relayPort = server.relayPort;
    return c;
}

tools::PosDataSummary prepareCase(const BenchCase& c) {
    // Cleaning comes first because it deletes c.folder, which the next line creates again.
    cleanCase(c);
    if (!QDir().mkpath(c.folder)) throw FileError(u"Cannot create the benchmark folder %1."_s.arg(c.folder));
    schema::createPosDatabase(c.pos);
    db::Connection pos(c.pos);
    pos.open();
    return tools::generatePosData(pos, posDataFor(c.orders, c.products));
}

// Leaves the POS database alone, so data generated once by prepareCase serves repeated calls.
void prepareErp(const BenchCase& c) {
    dropIfPresent(c.connectorErp);
    dropIfPresent(c.baselineErp);
    QDir(c.home).removeRecursively();
    if (!QDir().mkpath(c.home + u"personal"_s) || !QDir().mkpath(c.home + u"language"_s))
        throw FileError(u"Cannot create the benchmark folder %1."_s.arg(c.home));
    // The word groups of the ERP searches, a file of every installation that the start-up reads.
    QFile words(c.home + u"language/search.txt"_s);
    if (!words.open(QIODevice::WriteOnly) || words.write(u"ΠΕΛΑΤΗΣ\nΕΙΔΟΣ\n"_s.toUtf8()) < 0)
        throw FileError(u"Cannot write %1."_s.arg(words.fileName()));
    schema::createErpDatabase(c.connectorErp);
    schema::createErpDatabase(c.baselineErp);
    // Has to follow the removal of c.home above, which would delete the settings again.
    writeSettings(c);
}

void cleanCase(const BenchCase& c) {
    // On a server the database files lie outside c.folder, so removing the folder alone would
    // leave them behind.
    for (const db::ConnectionParams* p : {&c.pos, &c.connectorErp, &c.baselineErp}) dropIfPresent(*p);
    QDir(c.folder).removeRecursively();
}

}  // namespace velka::bench
