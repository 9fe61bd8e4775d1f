// velka-bench: measures "Sync products" and "Sync docs" of the command-line program on
// generated POS data of several sizes, on the embedded engine and through the server, each
// against a baseline that sends the same database work straight through the client API on the
// same data in the same invocation. Prints a Markdown table and the goals met or missed.
#include "tools/benchmark/bench_report.h"
#include "tools/benchmark/bench_setup.h"
#include "tools/benchmark/child_process.h"
#include "util/errors.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

using namespace Qt::Literals::StringLiterals;
using namespace velka::bench;

void progress(const QString& text) {
    std::fprintf(stderr, "%s\n", qPrintable(text));
    std::fflush(stderr);
}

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

std::optional<std::vector<Engine>> parseEngines(const QString& text) {
    std::vector<Engine> engines;
    for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
        if (part.trimmed() == u"embedded"_s)
            engines.push_back(Engine::embedded);
        else if (part.trimmed() == u"server"_s)
            engines.push_back(Engine::server);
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
    static const QRegularExpression line(u"^ISC_PASSWORD=\"?([^\"\\n]*)\"?"_s, QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = line.match(QString::fromUtf8(file.readAll()));
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

// The POS rows a run of the command-line program read: the sum of its "NAME: N read" lines.
long rowsRead(const QString& output) {
    static const QRegularExpression read(u"^\\s+[^:\\n]+: (\\d+) read,"_s, QRegularExpression::MultilineOption);
    long rows = 0;
    for (auto it = read.globalMatch(output); it.hasNext();) rows += it.next().captured(1).toLong();
    return rows;
}

struct Programs {
    QString cli;
    QString baseline;
};

ChildResult mustSucceed(ChildResult result, const QString& what) {
    if (result.exitCode != 0 || result.output.contains(u"FAILED"_s))
        throw velka::Error(
            u"%1 failed (exit code %2):\n%3"_s.arg(what).arg(result.exitCode).arg(result.output.right(2000)));
    return result;
}

// One repetition of one sync: the connector, then the baseline, each on its own fresh ERP database.
Measurement measureOnce(const BenchCase& c, const Programs& programs, const QString& sync) {
    const bool products = sync == u"sync-products"_s;
    const QString tag = u"%1 %2 orders %3"_s.arg(sync).arg(c.orders).arg(engineName(c.engine));
    progress(u"  %1: connector"_s.arg(tag));
    const ChildResult connector =
        mustSucceed(runChild(programs.cli, {sync, u"--home"_s, c.home}), u"velkaconnector-cli "_s + tag);
    progress(u"  %1: baseline"_s.arg(tag));
    const ChildResult baseline =
        mustSucceed(runChild(programs.baseline, {products ? u"products"_s : u"docs"_s, attachString(c.baselineErp),
                                                 attachString(c.pos), c.pos.password}),
                    u"the baseline of "_s + tag);

    Measurement m;
    m.orders = c.orders;
    m.engine = engineName(c.engine);
    m.sync = sync;
    m.rows = rowsRead(connector.output);
    m.seconds = connector.wallSeconds;
    m.peakKb = connector.peakRssKb;
    m.cpuSeconds = connector.cpuSeconds;
    m.baselineCpuSeconds = baseline.cpuSeconds;
    m.baselineSeconds = baseline.wallSeconds;
    m.baselinePeakKb = baseline.peakRssKb;
    static const QRegularExpression baselineRows(u"^rows (\\d+)"_s, QRegularExpression::MultilineOption);
    const long expected = baselineRows.match(baseline.output).captured(1).toLong();
    if (expected != m.rows)
        progress(u"  note: the connector read %1 rows, the baseline %2"_s.arg(m.rows).arg(expected));
    return m;
}

// Keeps the fastest repetition of each side (a noisy machine only ever adds time) and the
// highest peak memory.
void keepBest(Measurement& best, const Measurement& next) {
    if (best.rows == 0) {
        best = next;
        return;
    }
    if (next.seconds < best.seconds) {
        best.seconds = next.seconds;
        best.cpuSeconds = next.cpuSeconds;
    }
    if (next.baselineSeconds < best.baselineSeconds) {
        best.baselineSeconds = next.baselineSeconds;
        best.baselineCpuSeconds = next.baselineCpuSeconds;
    }
    best.peakKb = std::max(best.peakKb, next.peakKb);
    best.baselinePeakKb = std::max(best.baselinePeakKb, next.baselinePeakKb);
}

}  // namespace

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
    const QCommandLineOption enginesOption(u"engines"_s, u"embedded, server or both."_s, u"LIST"_s,
                                           u"embedded,server"_s);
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
    const QCommandLineOption repeatOption(u"repeat"_s, u"Repetitions of each case; the fastest counts."_s, u"N"_s,
                                          u"2"_s);
    const QCommandLineOption keepOption(u"keep"_s, u"Keep the databases and folders after the run."_s);
    parser.addOptions({sizesOption, productsOption, enginesOption, workOption, serverFolderOption, passwordOption,
                       cliOption, baselineOption, repeatOption, keepOption});
    parser.process(app);

    const auto sizes = parseSizes(parser.value(sizesOption));
    const auto engines = parseEngines(parser.value(enginesOption));
    bool productsOk = false;
    const int products = parser.value(productsOption).toInt(&productsOk);
    bool repeatOk = false;
    const int repeat = parser.value(repeatOption).toInt(&repeatOk);
    if (!sizes || !engines || !productsOk || products < 1 || !repeatOk || repeat < 1) {
        std::fprintf(
            stderr, "--sizes, --products and --repeat take whole numbers above 0, --engines embedded and/or server.\n");
        return 2;
    }
    ServerAccess server;
    server.folder = parser.value(serverFolderOption);
    server.password = parser.isSet(passwordOption) ? parser.value(passwordOption) : serverPassword();
    const Programs programs{parser.value(cliOption), parser.value(baselineOption)};

    std::vector<Measurement> results;
    try {
        for (const int orders : *sizes) {
            for (const Engine engine : *engines) {
                const BenchCase c = describeCase(orders, products, engine, parser.value(workOption), server);
                progress(u"%1 orders, %2: generating the POS data"_s.arg(orders).arg(engineName(engine)));
                prepareCase(c);
                Measurement products, docs;
                for (int round = 1; round <= repeat; ++round) {
                    progress(u" round %1 of %2"_s.arg(round).arg(repeat));
                    prepareErp(c);
                    keepBest(products, measureOnce(c, programs, u"sync-products"_s));
                    keepBest(docs, measureOnce(c, programs, u"sync-docs"_s));
                }
                results.push_back(products);
                results.push_back(docs);
                if (!parser.isSet(keepOption)) cleanCase(c);
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", qPrintable(velka::errorMessage(e)));
        return 1;
    }

    bool allMet = true;
    const QString goals = goalReport(results, allMet);
    QTextStream out(stdout);
    out << resultTable(results) << u"\nGoals:\n"_s << goals;
    out.flush();
    return allMet ? 0 : 3;
}
