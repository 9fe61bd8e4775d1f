// The benchmark's results: one measured run per row, the table printed from them, and the
// goals checked against them.
#pragma once

#include <QString>
#include <vector>

namespace velka::bench {

struct Measurement {
    int orders = 0;         // the size of the case
    QString engine;         // "embedded" or "server"
    QString sync;           // "sync-products" or "sync-docs"
    long rows = 0;          // POS rows the sync imported
    double seconds = 0;     // wall time of the connector's process
    long peakKb = 0;        // peak resident memory of the connector's process
    double cpuSeconds = 0;  // user + system time of the connector's process
    double baselineSeconds = 0;
    long baselinePeakKb = 0;
    double baselineCpuSeconds = 0;

    double ratio() const { return baselineSeconds > 0 ? seconds / baselineSeconds : 0; }
    double rowsPerSecond() const { return seconds > 0 ? rows / seconds : 0; }
};

// The table as Markdown, one row per measurement.
QString resultTable(const std::vector<Measurement>& results);

// One line per goal with "met" or "MISSED" and the numbers behind it. `allMet` tells whether
// every goal that the results allow to judge was met.
QString goalReport(const std::vector<Measurement>& results, bool& allMet);

}  // namespace velka::bench
