// velka-layer-bench: the cost of the data-access layer against the same work written directly
// on the Firebird client. Both loops do, per row: a select by code (finding nothing), a
// generator request, an insert, and the commit of that insert; the layer's loop goes through a
// dataset with a new-record hook, as the imports do. Both run on the same fresh database in
// one invocation, alternately, so the ratio holds on a noisy machine.
//
//   velka-layer-bench [--rows N] [--rounds R] [--async] [--server]   (server: 127.0.0.1, password from
//                                                          /etc/firebird/3.0/SYSDBA.password)
#include "db/connection.h"
#include "db/dataset.h"
#include "tools/benchmark/plain_fb.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using velka::db::Connection;
using velka::db::ConnectionParams;
using velka::db::Dataset;

namespace {

// Double quotes make these names case-sensitive in Firebird, so the statements of both loops must
// quote them in exactly this spelling.
const QString kTable =
    u"create table \"items\" (\"Aa\" integer not null primary key, "
    "\"Kvdikos\" varchar(40), \"Perigrafh\" varchar(200), \"Timh\" double precision)"_s;

// Picks the number out of a status line such as "VmRSS:  20480 kB", giving 20480. A file that
// cannot be opened, or a text without that line, gives 0, so the memory figures degrade to zeros
// without stopping the run.
long residentKb() {
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly)) return 0;
    const QRegularExpression rss(u"VmRSS:\\s+(\\d+)"_s);
    return rss.match(QString::fromLatin1(status.readAll())).captured(1).toLong();
}

// Takes the value after ISC_PASSWORD= with or without an opening quote and stops at a closing
// quote or the end of the line. An unreadable file gives an empty string, and the failure then
// surfaces when the server is asked to connect.
QString serverPassword() {
    QFile file(u"/etc/firebird/3.0/SYSDBA.password"_s);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QRegularExpression line(u"ISC_PASSWORD=\"?([^\"\\n]*)"_s);
    return line.match(QString::fromUtf8(file.readAll())).captured(1);
}

// Through the layer: a dataset re-executed by code, appended with the generator in its
// new-record hook, posted (one prepared insert, committed on its own).
qint64 layerLoop(Connection& connection, int first, int rows) {
    Dataset items(&connection, u"items"_s);
    items.setUpdateTable(u"items"_s);
    items.addField(u"Aa"_s, velka::db::DataType::integer);
    items.addField(u"Kvdikos"_s, velka::db::DataType::text, 40);
    items.addField(u"Perigrafh"_s, velka::db::DataType::text, 200);
    items.addField(u"Timh"_s, velka::db::DataType::floating);
    // The hook captures the connection by reference, which works because the dataset is local to
    // this function and ends before the caller's connection does.
    items.onNewRecord = [&connection](Dataset& ds) {
        ds.fieldByName(u"Aa"_s).setValue(
            connection.queryValue(u"select gen_id(\"gen_items_id\", 1) from rdb$database"_s));
    };
    // The clock starts after the dataset and its fields are set up, so the result covers the row
    // loop alone.
    QElapsedTimer timer;
    timer.start();
    for (int i = first; i < first + rows; ++i) {
        // The prefix L keeps these codes apart from the D codes of directLoop, which writes to the
        // same table with the same numbers. Without it the select would find the other loop's rows
        // and skip the inserts.
        const QString code = u"L%1"_s.arg(i);
        items.execute(u"select * from \"items\" where \"Kvdikos\" = ?"_s, {code});
        if (!items.isEmpty()) continue;
        items.append();
        items.fieldByName(u"Kvdikos"_s).setValue(code);
        items.fieldByName(u"Perigrafh"_s).setValue(u"ΣΟΥΒΛΑΚΙ %1"_s.arg(i));
        items.fieldByName(u"Timh"_s).setValue(i * 0.5);
        items.post();
    }
    return timer.nsecsElapsed();
}

// The same statements on the client API with nothing in between.
qint64 directLoop(velka::bench::PlainDatabase& db, int first, int rows) {
    // The three statements are built once, before the clock starts, and reused for every row.
    velka::bench::PlainStatement select(db, "select * from \"items\" where \"Kvdikos\" = ?");
    velka::bench::PlainStatement generator(db, "select gen_id(\"gen_items_id\", 1) from rdb$database");
    velka::bench::PlainStatement insert(
        db, "insert into \"items\" (\"Aa\", \"Kvdikos\", \"Perigrafh\", \"Timh\") values (?, ?, ?, ?)");
    QElapsedTimer timer;
    timer.start();
    for (int i = first; i < first + rows; ++i) {
        const std::string code = "D" + std::to_string(i);
        select.open({code});
        if (select.next()) continue;
        generator.open();
        generator.next();
        const std::string aa = generator.text(0);
        // Reads the cursor to its end. rdb$database holds a single row, so the first fetch here
        // already finds nothing.
        while (generator.next()) {
        }
        // Each parameter goes over as text, including the integer key and the price: row 3 sends
        // 1.5 written with six decimals.
        insert.execute({aa, code, (u"ΣΟΥΒΛΑΚΙ %1"_s.arg(i)).toStdString(), std::to_string(i * 0.5)});
    }
    return timer.nsecsElapsed();
}

}  // namespace

// Creates the database, prepares the table through the layer's connection, opens a second plain
// connection to the same database, and then times the two loops in turn. The best round of each
// loop enters the report.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption rowsOption(u"rows"_s, u"Rows per loop."_s, u"N"_s, u"2000"_s);
    const QCommandLineOption roundsOption(u"rounds"_s, u"Alternating rounds of both loops."_s, u"R"_s, u"3"_s);
    const QCommandLineOption serverOption(u"server"_s, u"Use the server on 127.0.0.1."_s);
    const QCommandLineOption asyncOption(
        u"async"_s, u"Forced writes off: commits stop waiting for the disk, so the CPU cost shows."_s);
    parser.addOptions({rowsOption, roundsOption, serverOption, asyncOption});
    parser.process(app);
    const int rows = parser.value(rowsOption).toInt();
    const int rounds = parser.value(roundsOption).toInt();
    const bool server = parser.isSet(serverOption);

    // The X characters are replaced to make a unique name, and the directory is removed when main
    // returns. Parent directories are not created, so /tmp/velka-server-db must exist before a run
    // with the server option.
    QTemporaryDir dir(server ? u"/tmp/velka-server-db/layer-XXXXXX"_s : u"/tmp/velka-layer-XXXXXX"_s);
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    ConnectionParams params;
    params.database = dir.path() + u"/layer.fdb"_s;
    if (server) {
        params.server = u"127.0.0.1"_s;
        params.password = serverPassword();
    }
    try {
        Connection::createDatabase(params, 8192,
                                   parser.isSet(asyncOption) ? Connection::Writes::async : Connection::Writes::forced);
        Connection connection(params);
        connection.open();
        connection.execute(kTable);
        // The index lets the select by code find its place without scanning the table. Without it
        // each round would run slower than the one before, as the rows pile up.
        connection.execute(u"create index \"ix_items_code\" on \"items\" (\"Kvdikos\")"_s);
        // Both loops draw their keys from this one generator, so their rows cannot collide on the
        // primary key.
        connection.execute(u"create generator \"gen_items_id\""_s);
        auto plain = std::make_unique<velka::bench::PlainDatabase>(params.connectString().toStdString(),
                                                                   params.password.toStdString());

        qint64 layerBest = 0, directBest = 0;
        // Memory is read before the first round, after it and at the end. The first step includes
        // one-time costs such as caches; growth in the second step points to memory that builds up
        // with the rounds.
        const long rssStart = residentKb();
        long rssAfterFirst = 0;
        for (int round = 0; round < rounds; ++round) {
            // Each round starts where the previous one stopped: with 2000 rows, round 2 covers
            // 4000 to 5999. Repeated numbers would be found by the select and skipped, and the
            // loop would look faster than it is.
            const qint64 direct = directLoop(*plain, round * rows, rows);
            const qint64 layer = layerLoop(connection, round * rows, rows);
            if (round == 0) rssAfterFirst = residentKb();
            // Round 0 sets the values outright, because the initial 0 would win every later
            // minimum.
            directBest = round == 0 ? direct : std::min(directBest, direct);
            layerBest = round == 0 ? layer : std::min(layerBest, layer);
        }
        const long rssEnd = residentKb();
        // Times are in nanoseconds, so 2000 rows in 4e9 ns print as 500.0 rows/s. The ratio
        // divides layer time by direct time: 1.250 means the layer needs a quarter more time.
        std::printf(
            "%-9s rows/loop %6d  direct %8.1f rows/s  layer %8.1f rows/s  ratio %.3f  "
            "RSS %ld -> %ld -> %ld kB\n",
            server ? "server" : "embedded", rows, rows / (directBest / 1e9), rows / (layerBest / 1e9),
            double(layerBest) / double(directBest), rssStart, rssAfterFirst, rssEnd);
        // Both connections must be gone before the drop, since Firebird refuses to drop a database
        // that is still in use by another attachment.
        plain.reset();
        connection.close();
        Connection::dropDatabase(params);
    } catch (const std::exception& e) {
        // The connections were destroyed on leaving the try block, and the drop is skipped on this
        // path. The temporary directory still goes out of scope when main returns.
        std::fprintf(stderr, "error: %s\n", qPrintable(velka::errorMessage(e)));
        return 1;
    }
    return 0;
}
