// velka-bench: measures "Sync products" and "Sync docs" of the command-line program on
// generated POS data of several sizes, on the embedded engine, through the server and through
// the server behind a relay that delays every round trip, each against a baseline that sends
// the same database work straight through the client API on the same data, the two run in
// turn. Prints a Markdown table and the goals met or missed. With --dump-erp it prints instead
// what the imports wrote to an ERP database, for comparing two builds.
#include "db/connection.h"
#include "tools/benchmark/bench_report.h"
#include "tools/benchmark/bench_setup.h"
#include "tools/benchmark/child_process.h"
#include "tools/benchmark/erp_dump.h"
#include "tools/tcp_relay/tcp_relay.h"
#include "util/errors.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

using namespace Qt::Literals::StringLiterals;
using namespace velka::bench;

// Goes to stderr so that stdout carries nothing but the final table and goals, and can be
// redirected to a file. The flush shows each step at once during a long run.
void progress(const QString& text) {
    std::fprintf(stderr, "%s\n", qPrintable(text));
    std::fflush(stderr);
}

// One bad entry rejects the whole list, while empty entries are skipped: "250, 1000,,4000" gives
// three sizes, "250,x" gives none. A list with no entries is rejected too, so a returned vector
// has at least one size, each 1 or more.
std::optional<std::vector<int>> parseSizes(const QString& text) {
    std::vector<int> sizes;
    for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = part.trimmed().toInt(&ok);
        if (!ok || n < 1) return std::nullopt;
        sizes.push_back(n);
    }
    if (sizes.empty()) return std::nullopt;
    return sizes;
}

// Follows the rules of parseSizes: an unknown name or an empty list gives nullopt. The order given
// is the order in which the engines are measured.
std::optional<std::vector<Engine>> parseEngines(const QString& text) {
    std::vector<Engine> engines;
    for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
        if (part.trimmed() == u"embedded"_s)
            engines.push_back(Engine::embedded);
        else if (part.trimmed() == u"server"_s)
            engines.push_back(Engine::server);
        else if (part.trimmed() == u"relay"_s)
            engines.push_back(Engine::relay);
        else
            return std::nullopt;
    }
    if (engines.empty()) return std::nullopt;
    return engines;
}

// The SYSDBA password the server package wrote, when readable.
QString serverPassword() {
    QFile file(u"/etc/firebird/3.0/SYSDBA.password"_s);
    if (!file.open(QIODevice::ReadOnly)) return {};
    // The quotes around the value are optional, and the capture stops at a closing quote or the
    // line end. The multiline option lets ^ match at the start of each line, as the entry need not
    // be the first.
    static const QRegularExpression line(u"^ISC_PASSWORD=\"?([^\"\\n]*)\"?"_s, QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = line.match(QString::fromUtf8(file.readAll()));
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

// The POS rows a run of the command-line program read: the sum of its "NAME: N read" lines.
long rowsRead(const QString& output) {
    // Only indented lines with a comma after "read" count, so "  Products: 120 read," and "
    // Customers: 30 read," add up to 150. A change to that output format in the command-line
    // program would make the sum 0.
    static const QRegularExpression read(u"^\\s+[^:\\n]+: (\\d+) read,"_s, QRegularExpression::MultilineOption);
    long rows = 0;
    for (auto it = read.globalMatch(output); it.hasNext();) rows += it.next().captured(1).toLong();
    return rows;
}

struct Programs {
    QString cli;
    QString baseline;
};

// Passes a good result through and throws otherwise. The output is searched for "FAILED" as well,
// so a run that reports a failure yet exits with 0 is not timed as a success. The message keeps
// only the last 2000 characters of the output.
ChildResult mustSucceed(ChildResult result, const QString& what) {
    if (result.exitCode != 0 || result.output.contains(u"FAILED"_s))
        throw velka::Error(
            u"%1 failed (exit code %2):\n%3"_s.arg(what).arg(result.exitCode).arg(result.output.right(2000)));
    return result;
}

// One repetition of one sync: the connector, then the baseline, each on its own fresh ERP
// database (the ERP databases are made anew before each repetition).
RunPair measureOnce(const BenchCase& c, const Programs& programs, const QString& sync, long& rows) {
    const bool products = sync == u"sync-products"_s;
    const QString tag = u"%1 %2 orders %3"_s.arg(sync).arg(c.orders).arg(engineName(c.engine));
    // The two programs run one after the other, never together, so neither takes time from the
    // other. They read the same POS database, but the baseline writes to an ERP database of its
    // own and so does not find the connector's rows there.
    const ChildResult connector =
        mustSucceed(runChild(programs.cli, {sync, u"--home"_s, c.home}), u"velkaconnector-cli "_s + tag);
    const ChildResult baseline = mustSucceed(
        runChild(programs.baseline, {products ? u"products"_s : u"docs"_s, attachString(c.measured(c.baselineErp)),
                                     attachString(c.measured(c.pos)), c.pos.password}),
        u"the baseline of "_s + tag);

    RunPair run;
    run.seconds = connector.wallSeconds;
    run.peakKb = connector.peakRssKb;
    run.cpuSeconds = connector.cpuSeconds;
    run.baselineSeconds = baseline.wallSeconds;
    run.baselinePeakKb = baseline.peakRssKb;
    run.baselineCpuSeconds = baseline.cpuSeconds;
    rows = rowsRead(connector.output);
    static const QRegularExpression baselineRows(u"^rows (\\d+)"_s, QRegularExpression::MultilineOption);
    // Without a "rows N" line the capture is empty and converts to 0, which then shows up as a
    // difference in the note below. Differing counts are only reported; the run still enters the
    // results.
    const long expected = baselineRows.match(baseline.output).captured(1).toLong();
    if (expected != rows) progress(u"  note: the connector read %1 rows, the baseline %2"_s.arg(rows).arg(expected));
    progress(u"  %1: connector %2 s (%3 MB), baseline %4 s, ratio %5"_s.arg(tag)
                 .arg(run.seconds, 0, 'f', 2)
                 .arg(double(run.peakKb) / 1024, 0, 'f', 1)
                 .arg(run.baselineSeconds, 0, 'f', 2)
                 .arg(run.ratio(), 0, 'f', 2));
    return run;
}

// Leaves rows and runs for the measuring loop to fill.
Measurement emptyMeasurement(int orders, Engine engine, const QString& sync) {
    Measurement m;
    m.orders = orders;
    m.engine = engineName(engine);
    m.sync = sync;
    return m;
}

// "host/port:path", "host:path" or a local path, as attachString() writes them.
velka::db::ConnectionParams parseAttachString(const QString& text, const QString& password) {
    velka::db::ConnectionParams p;
    // The host needs at least two characters, none of them a slash or colon, so "C:/data/erp.fdb"
    // and "/data/erp.fdb" both count as local paths. "localhost/3051:/data/erp.fdb" splits into
    // localhost, 3051 and /data/erp.fdb.
    static const QRegularExpression remote(u"^([^/:]{2,})(?:/(\\d+))?:(.+)$"_s);
    const QRegularExpressionMatch m = remote.match(text);
    if (!m.hasMatch()) {
        // A local path leaves without the password being set; only a server connection gets it.
        p.database = text;
        return p;
    }
    p.server = m.captured(1);
    // Without a port in the text the default of ConnectionParams stays.
    if (!m.captured(2).isEmpty()) p.port = m.captured(2).toInt();
    p.database = m.captured(3);
    p.password = password;
    return p;
}

int dumpErpDatabase(const QString& attach, const QString& password, const QStringList& tables) {
    velka::db::Connection connection(parseAttachString(attach, password));
    connection.open();
    QTextStream out(stdout);
    out << dumpErp(connection, tables);
    out.flush();
    return 0;
}

}  // namespace

// Exit codes: 0 when the goals are met or a dump was printed, 1 for an error during the work, 2
// for bad arguments, 3 when the measurements finished but a goal was missed. A script can thus
// tell a slow build from a broken run.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"velka-bench"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Measures Sync products and Sync docs against a baseline on the bare client API.\n"
        "Each sync runs in a process of its own on a fresh ERP database; the table goes to stdout."_s);
    parser.addHelpOption();
    const QCommandLineOption sizesOption(u"sizes"_s, u"Orders per size, comma-separated."_s, u"LIST"_s,
                                         u"250,1000,4000"_s);
    const QCommandLineOption productsOption(u"products"_s, u"Products in the catalogue (ingredients: a fifth)."_s,
                                            u"N"_s, u"2000"_s);
    const QCommandLineOption enginesOption(u"engines"_s,
                                           u"embedded, server and/or relay (the server through the delaying relay)."_s,
                                           u"LIST"_s, u"embedded,server"_s);
    const QCommandLineOption relayDelayOption(u"relay-delay-ms"_s,
                                              u"Milliseconds the relay adds to every round trip."_s, u"MS"_s, u"0.5"_s);
    const QCommandLineOption workOption(u"work"_s, u"Working folder for the embedded databases."_s, u"DIR"_s,
                                        u"/tmp/velka-bench"_s);
    const QCommandLineOption serverFolderOption(u"server-folder"_s,
                                                u"Folder of the server's databases (writable by its user)."_s, u"DIR"_s,
                                                u"/tmp/velka-server-db"_s);
    const QCommandLineOption passwordOption(u"password"_s, u"SYSDBA password of the server."_s, u"TEXT"_s);
    const QCommandLineOption cliOption(u"cli"_s, u"The velkaconnector-cli program."_s, u"FILE"_s,
                                       QStringLiteral(VELKA_BENCH_CLI));
    const QCommandLineOption baselineOption(u"baseline"_s, u"The velka-bench-baseline program."_s, u"FILE"_s,
                                            QStringLiteral(VELKA_BENCH_BASELINE));
    const QCommandLineOption repeatOption(
        u"repeat"_s, u"Repetitions of each case, the connector and the baseline in turn; medians count."_s, u"N"_s,
        u"3"_s);
    const QCommandLineOption keepOption(u"keep"_s, u"Keep the databases and folders after the run."_s);
    const QCommandLineOption dumpOption(
        u"dump-erp"_s, u"Print what the imports wrote to this ERP database (path or host/port:path) and stop."_s,
        u"DATABASE"_s);
    const QCommandLineOption dumpTablesOption(u"dump-tables"_s, u"Tables of --dump-erp, comma-separated."_s, u"LIST"_s,
                                              erpDumpTables().join(u','));
    parser.addOptions({sizesOption, productsOption, enginesOption, relayDelayOption, workOption, serverFolderOption,
                       passwordOption, cliOption, baselineOption, repeatOption, keepOption, dumpOption,
                       dumpTablesOption});
    // Ends the program itself for --help and for unknown options, so the code below sees only
    // options that were parsed.
    parser.process(app);

    // A password given on the command line wins, even an empty one; the server's file is read only
    // when the option is absent.
    const QString password = parser.isSet(passwordOption) ? parser.value(passwordOption) : serverPassword();
    // The dump comes before the checks on sizes, engines and repeats, so those options have no
    // effect on it.
    if (parser.isSet(dumpOption)) {
        try {
            return dumpErpDatabase(parser.value(dumpOption), password,
                                   parser.value(dumpTablesOption).split(u',', Qt::SkipEmptyParts));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "error: %s\n", qPrintable(velka::errorMessage(e)));
            return 1;
        }
    }

    const auto sizes = parseSizes(parser.value(sizesOption));
    const auto engines = parseEngines(parser.value(enginesOption));
    bool productsOk = false;
    const int products = parser.value(productsOption).toInt(&productsOk);
    bool repeatOk = false;
    const int repeat = parser.value(repeatOption).toInt(&repeatOk);
    bool delayOk = false;
    const double delayMs = parser.value(relayDelayOption).toDouble(&delayOk);
    // The conversions return 0 on failure, so the ok flags are needed to tell a delay of "abc"
    // from a valid "0". At least one repetition is required because the medians are taken over the
    // runs.
    if (!sizes || !engines || !productsOk || products < 1 || !repeatOk || repeat < 1 || !delayOk || delayMs < 0) {
        std::fprintf(stderr,
                     "--sizes, --products and --repeat take whole numbers above 0, --relay-delay-ms a number of "
                     "milliseconds, --engines embedded, server and/or relay.\n");
        return 2;
    }
    ServerAccess server;
    server.folder = parser.value(serverFolderOption);
    server.password = password;
    const Programs programs{parser.value(cliOption), parser.value(baselineOption)};
    // The relay runs in this process, on a thread of its own, while the measured programs run.
    std::unique_ptr<velka::tools::TcpRelay> relay;
    if (std::find(engines->begin(), engines->end(), Engine::relay) != engines->end()) {
        // Started only when the relay engine was asked for. The delay is passed in whole
        // microseconds: 0.5 ms becomes 500, and anything below 0.001 ms becomes 0.
        relay = std::make_unique<velka::tools::TcpRelay>(server.port,
                                                         std::chrono::microseconds(static_cast<long>(delayMs * 1000)));
        // Must be set before describeCase() receives the server settings in the loop below.
        server.relayPort = relay->port();
    }

    std::vector<Measurement> results;
    try {
        for (const int orders : *sizes) {
            for (const Engine engine : *engines) {
                const BenchCase c = describeCase(orders, products, engine, parser.value(workOption), server);
                progress(u"%1 orders, %2: generating the POS data"_s.arg(orders).arg(engineName(engine)));
                // The POS data is generated once per size and engine and shared by all rounds, so
                // the rounds differ only in timing and not in input.
                prepareCase(c);
                Measurement productsResult = emptyMeasurement(orders, engine, u"sync-products"_s);
                Measurement docsResult = emptyMeasurement(orders, engine, u"sync-docs"_s);
                for (int round = 1; round <= repeat; ++round) {
                    progress(u" round %1 of %2"_s.arg(round).arg(repeat));
                    // A sync fills the ERP database, and a second round on the same one would
                    // mostly update where the first inserted. Making it anew gives each round the
                    // same work.
                    prepareErp(c);
                    // Products run before docs within a round, and both use the ERP databases made
                    // just above, so docs always starts from what the products sync left there.
                    // The row count is overwritten each round, so the table shows that of the last
                    // one.
                    productsResult.runs.push_back(measureOnce(c, programs, productsResult.sync, productsResult.rows));
                    docsResult.runs.push_back(measureOnce(c, programs, docsResult.sync, docsResult.rows));
                }
                // Added only after all rounds of the case are done, so the interim table never
                // shows a case with some repetitions still to come.
                results.push_back(productsResult);
                results.push_back(docsResult);
                if (!parser.isSet(keepOption)) cleanCase(c);
                // The table so far, for a long run that is cut short.
                progress(resultTable(results));
            }
        }
    } catch (const std::exception& e) {
        // Any failed child run or database error ends the whole benchmark without a goal report.
        // Tables of the cases finished by then have already gone to stderr.
        std::fprintf(stderr, "error: %s\n", qPrintable(velka::errorMessage(e)));
        return 1;
    }

    bool allMet = true;
    // goalReport() sets allMet itself, and the exit code depends on it, so this call has to come
    // before the return.
    const QString goals = goalReport(results, allMet);
    QTextStream out(stdout);
    out << resultTable(results) << u"\nGoals:\n"_s << goals;
    out.flush();
    return allMet ? 0 : 3;
}
