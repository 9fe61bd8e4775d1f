// The benchmark's results: the runs of each case (the connector and the baseline in turn), the
// table printed from their medians, and the goals checked against them.
#pragma once

#include <QString>
#include <vector>

namespace velka::bench {

// One repetition: the connector's run and the baseline's run that followed it.
struct RunPair {
    double seconds = 0;     // wall time of the connector's process
    long peakKb = 0;        // peak resident memory of the connector's process (ru_maxrss)
    double cpuSeconds = 0;  // user + system time of the connector's process
    double baselineSeconds = 0;
    long baselinePeakKb = 0;
    double baselineCpuSeconds = 0;

    double ratio() const { return baselineSeconds > 0 ? seconds / baselineSeconds : 0; }
};

struct Measurement {
    int orders = 0;  // the size of the case
    QString engine;  // "embedded", "server" or "relay" (the server through the delaying relay)
    QString sync;    // "sync-products" or "sync-docs"
    long rows = 0;   // POS rows the sync imported
    std::vector<RunPair> runs;

    // Medians over the runs; peak memory is the highest; the ratio is the median of the
    // ratios of each pair (a busy moment slows both runs of a pair alike).
    double seconds() const;
    double cpuSeconds() const;
    long peakKb() const;
    double baselineSeconds() const;
    double baselineCpuSeconds() const;
    long baselinePeakKb() const;
    double ratio() const;
    double ratioMin() const;
    double ratioMax() const;

    bool isDocs() const { return sync == QStringLiteral("sync-docs"); }
    double rowsPerSecond() const { return seconds() > 0 ? double(rows) / seconds() : 0; }
    // Sync docs: its wall time per POS order (the customers it imports on the way included).
    double ordersPerSecond() const { return seconds() > 0 ? orders / seconds() : 0; }
    double msPerOrder() const { return orders > 0 ? seconds() * 1000 / orders : 0; }
};

// The table as Markdown, one row per measurement.
QString resultTable(const std::vector<Measurement>& results);

// One line per goal with "met" or "MISSED" and the numbers behind it. `allMet` tells whether
// every goal that the results allow to judge was met.
QString goalReport(const std::vector<Measurement>& results, bool& allMet);

}  // namespace velka::bench
