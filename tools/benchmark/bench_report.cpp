#include "tools/benchmark/bench_report.h"

#include <QMap>
#include <QStringList>
#include <algorithm>
#include <functional>

namespace velka::bench {

using namespace Qt::Literals::StringLiterals;

namespace {

// Goals. Sync docs: at least 1000 orders a second on the embedded engine and 500 through the
// server, at 1000 orders and more (smaller sizes are mostly start-up); 300 through the server
// behind the relay that delays every round trip. Against the baseline (which sends the same
// statements one by one and commits every write on its own): sync-docs at most 0.2 times its
// time, sync-products at most 0.1, on the embedded engine and through the server. The largest
// size costs no more per order than the smallest (within 15 %); sync-docs' peak memory at the
// largest size within 10 % of the smallest. The memory a database engine keeps for a larger
// database (the embedded engine's page cache lives in the measured process) is the baseline's
// growth on the same engine and data, so the goal holds the connector to what it grows beyond that.
constexpr int kThroughputFromOrders = 1000;
constexpr double kDocsRatioGoal = 0.2;
constexpr double kProductsRatioGoal = 0.1;
constexpr double kLinearGoal = 1.15;
constexpr double kMemoryGoal = 1.10;

double ordersPerSecondGoal(const QString& engine) {
    if (engine == u"embedded"_s) return 1000;
    if (engine == u"server"_s) return 500;
    return 300;
}

QString mb(long kb) { return QString::number(static_cast<double>(kb) / 1024.0, 'f', 1); }

QString verdict(bool met) { return met ? u"met"_s : u"MISSED"_s; }

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double medianOf(const std::vector<RunPair>& runs, const std::function<double(const RunPair&)>& value) {
    std::vector<double> values;
    values.reserve(runs.size());
    for (const RunPair& r : runs) values.push_back(value(r));
    return median(values);
}

}  // namespace

double Measurement::seconds() const {
    return medianOf(runs, [](const RunPair& r) { return r.seconds; });
}
double Measurement::cpuSeconds() const {
    return medianOf(runs, [](const RunPair& r) { return r.cpuSeconds; });
}
double Measurement::baselineSeconds() const {
    return medianOf(runs, [](const RunPair& r) { return r.baselineSeconds; });
}
double Measurement::baselineCpuSeconds() const {
    return medianOf(runs, [](const RunPair& r) { return r.baselineCpuSeconds; });
}
double Measurement::ratio() const {
    return medianOf(runs, [](const RunPair& r) { return r.ratio(); });
}

long Measurement::peakKb() const {
    long peak = 0;
    for (const RunPair& r : runs) peak = std::max(peak, r.peakKb);
    return peak;
}

long Measurement::baselinePeakKb() const {
    long peak = 0;
    for (const RunPair& r : runs) peak = std::max(peak, r.baselinePeakKb);
    return peak;
}

double Measurement::ratioMin() const {
    double low = 0;
    for (const RunPair& r : runs) low = low == 0 ? r.ratio() : std::min(low, r.ratio());
    return low;
}

double Measurement::ratioMax() const {
    double high = 0;
    for (const RunPair& r : runs) high = std::max(high, r.ratio());
    return high;
}

QString resultTable(const std::vector<Measurement>& results) {
    QString text =
        u"| orders | engine | sync | runs | time (s) | ms per order | orders/s | rows | rows/s | peak memory (MB) | "
        "CPU (s) | baseline time (s) | baseline memory (MB) | baseline CPU (s) | ratio to baseline | ratio min-max |\n"
        "|---:|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n"_s;
    for (const Measurement& m : results) {
        const QString perOrder = m.isDocs() ? QString::number(m.msPerOrder(), 'f', 3) : u"-"_s;
        const QString ordersPerSecond = m.isDocs() ? QString::number(m.ordersPerSecond(), 'f', 1) : u"-"_s;
        text += u"| %1 | %2 | %3 | %4 | %5 | %6 | %7 | %8 | %9 | "_s.arg(m.orders)
                    .arg(m.engine, m.sync)
                    .arg(m.runs.size())
                    .arg(m.seconds(), 0, 'f', 2)
                    .arg(perOrder, ordersPerSecond)
                    .arg(m.rows)
                    .arg(m.rowsPerSecond(), 0, 'f', 1);
        text += u"%1 | %2 | %3 | %4 | %5 | %6 | %7-%8 |\n"_s.arg(mb(m.peakKb()))
                    .arg(m.cpuSeconds(), 0, 'f', 2)
                    .arg(m.baselineSeconds(), 0, 'f', 2)
                    .arg(mb(m.baselinePeakKb()))
                    .arg(m.baselineCpuSeconds(), 0, 'f', 2)
                    .arg(m.ratio(), 0, 'f', 2)
                    .arg(m.ratioMin(), 0, 'f', 2)
                    .arg(m.ratioMax(), 0, 'f', 2);
    }
    return text;
}

QString goalReport(const std::vector<Measurement>& results, bool& allMet) {
    allMet = true;
    QStringList lines;
    for (const Measurement& m : results) {
        if (m.isDocs() && m.orders >= kThroughputFromOrders) {
            const double goal = ordersPerSecondGoal(m.engine);
            const bool met = m.ordersPerSecond() >= goal;
            allMet = allMet && met;
            lines << u"- sync-docs %1 at %2 orders: %3 orders a second (goal: at least %4): %5"_s.arg(m.engine)
                         .arg(m.orders)
                         .arg(m.ordersPerSecond(), 0, 'f', 1)
                         .arg(goal, 0, 'f', 0)
                         .arg(verdict(met));
        }
        // Behind the relay both sides wait alike; the ratio is shown, not judged.
        if (m.engine == u"relay"_s) continue;
        const double ratioGoal = m.isDocs() ? kDocsRatioGoal : kProductsRatioGoal;
        const bool met = m.ratio() <= ratioGoal;
        allMet = allMet && met;
        lines << u"- %1 %2 at %3 orders: %4 x the baseline, median of %5 pairs (goal: at most %6): %7"_s
                     .arg(m.sync, m.engine)
                     .arg(m.orders)
                     .arg(m.ratio(), 0, 'f', 2)
                     .arg(m.runs.size())
                     .arg(ratioGoal, 0, 'f', 2)
                     .arg(verdict(met));
    }
    // Linearity and memory compare the smallest and the largest size of each engine and sync.
    QMap<QString, std::pair<const Measurement*, const Measurement*>> ends;
    for (const Measurement& m : results) {
        auto& [small, large] = ends[m.engine + u' ' + m.sync];
        if (!small || m.orders < small->orders) small = &m;
        if (!large || m.orders > large->orders) large = &m;
    }
    for (auto it = ends.cbegin(); it != ends.cend(); ++it) {
        const auto [small, large] = it.value();
        if (small->orders == large->orders || small->rows == 0 || large->rows == 0) continue;
        if (small->isDocs()) {
            const bool met = large->msPerOrder() <= small->msPerOrder() * kLinearGoal;
            allMet = allMet && met;
            lines << u"- %1: %2 ms per order at %3 orders, %4 ms at %5 orders (goal: at most %6 x): %7"_s.arg(it.key())
                         .arg(small->msPerOrder(), 0, 'f', 3)
                         .arg(small->orders)
                         .arg(large->msPerOrder(), 0, 'f', 3)
                         .arg(large->orders)
                         .arg(kLinearGoal, 0, 'f', 2)
                         .arg(verdict(met));
            const long engineGrowth = std::max(0L, large->baselinePeakKb() - small->baselinePeakKb());
            const long ownGrowth = large->peakKb() - small->peakKb() - engineGrowth;
            const bool memoryMet = small->peakKb() + ownGrowth <= small->peakKb() * kMemoryGoal;
            allMet = allMet && memoryMet;
            lines << u"- %1: peak memory %2 MB at %3 orders, %4 MB at %5 orders; the baseline grew by %6 MB, "
                     "the connector by %7 MB beyond it (goal: at most %8 x the smallest): %9"_s
                         .arg(it.key(), mb(small->peakKb()))
                         .arg(small->orders)
                         .arg(mb(large->peakKb()))
                         .arg(large->orders)
                         .arg(mb(engineGrowth), mb(ownGrowth))
                         .arg(kMemoryGoal, 0, 'f', 2)
                         .arg(verdict(memoryMet));
        }
    }
    return lines.join(u'\n') + u'\n';
}

}  // namespace velka::bench
