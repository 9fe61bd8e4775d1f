#include "tools/benchmark/bench_report.h"

#include <QMap>
#include <QStringList>
#include <algorithm>

namespace velka::bench {

using namespace Qt::Literals::StringLiterals;

namespace {

// Goals: each sync at least three times as fast as its baseline (which commits every write on
// its own); the largest size costs no more per order than
// the smallest (within 15 %); sync-docs' peak memory at the largest size within 10 % of the
// smallest. The memory a database engine keeps for a larger database (the embedded engine's
// page cache lives in the measured process) is the baseline's growth on the same engine and
// data, so the goal holds the connector to what it grows beyond that.
constexpr double kRatioGoal = 1.0 / 3.0;
constexpr double kLinearGoal = 1.15;
constexpr double kMemoryGoal = 1.10;

QString mb(long kb) { return QString::number(static_cast<double>(kb) / 1024.0, 'f', 1); }

QString verdict(bool met) { return met ? u"met"_s : u"MISSED"_s; }

}  // namespace

QString resultTable(const std::vector<Measurement>& results) {
    QString text =
        u"| orders | engine | sync | time (s) | rows | rows/s | peak memory (MB) | CPU (s) | "
        "baseline time (s) | baseline memory (MB) | baseline CPU (s) | ratio to baseline |\n"
        "|---:|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n"_s;
    for (const Measurement& m : results) {
        text += u"| %1 | %2 | %3 | %4 | %5 | %6 | %7 | %8 | "_s.arg(m.orders)
                    .arg(m.engine, m.sync)
                    .arg(m.seconds, 0, 'f', 2)
                    .arg(m.rows)
                    .arg(m.rowsPerSecond(), 0, 'f', 1)
                    .arg(mb(m.peakKb))
                    .arg(m.cpuSeconds, 0, 'f', 2);
        text += u"%1 | %2 | %3 | %4 |\n"_s.arg(m.baselineSeconds, 0, 'f', 2)
                    .arg(mb(m.baselinePeakKb))
                    .arg(m.baselineCpuSeconds, 0, 'f', 2)
                    .arg(m.ratio(), 0, 'f', 2);
    }
    return text;
}

QString goalReport(const std::vector<Measurement>& results, bool& allMet) {
    allMet = true;
    QStringList lines;
    for (const Measurement& m : results) {
        const bool met = m.ratio() <= kRatioGoal;
        allMet = allMet && met;
        lines << u"- %1 %2 at %3 orders: %4 x the baseline (goal: at most %5): %6"_s.arg(m.sync, m.engine)
                     .arg(m.orders)
                     .arg(m.ratio(), 0, 'f', 2)
                     .arg(kRatioGoal, 0, 'f', 2)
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
        if (small->rows != large->rows) {
            // Cost per order (per imported row) of the largest against the smallest.
            const double perRowSmall = small->seconds / small->rows;
            const double perRowLarge = large->seconds / large->rows;
            const bool met = perRowLarge <= perRowSmall * kLinearGoal;
            allMet = allMet && met;
            lines << u"- %1: %2 ms per row at %3 orders, %4 ms at %5 orders (goal: at most %6 x): %7"_s.arg(it.key())
                         .arg(perRowSmall * 1000, 0, 'f', 3)
                         .arg(small->orders)
                         .arg(perRowLarge * 1000, 0, 'f', 3)
                         .arg(large->orders)
                         .arg(kLinearGoal, 0, 'f', 2)
                         .arg(verdict(met));
        }
        if (it.key().endsWith(u"sync-docs"_s)) {
            const long engineGrowth = std::max(0L, large->baselinePeakKb - small->baselinePeakKb);
            const long ownGrowth = large->peakKb - small->peakKb - engineGrowth;
            const bool met = small->peakKb + ownGrowth <= small->peakKb * kMemoryGoal;
            allMet = allMet && met;
            lines << u"- %1: peak memory %2 MB at %3 orders, %4 MB at %5 orders; the baseline grew by %6 MB, "
                     "the connector by %7 MB beyond it (goal: at most %8 x the smallest): %9"_s
                         .arg(it.key(), mb(small->peakKb))
                         .arg(small->orders)
                         .arg(mb(large->peakKb))
                         .arg(large->orders)
                         .arg(mb(engineGrowth), mb(ownGrowth))
                         .arg(kMemoryGoal, 0, 'f', 2)
                         .arg(verdict(met));
        }
    }
    return lines.join(u'\n') + u'\n';
}

}  // namespace velka::bench
