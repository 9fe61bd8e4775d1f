// The Prometheus text file of the runs, for node_exporter's textfile collector: per kind the
// last success, the last run's duration, outcome and rows, the held rows waiting, the failed
// runs in a row and the state. Written whole to a temporary file beside it and renamed, so a
// scrape never reads half a file.
#pragma once

#include <QDateTime>
#include <QString>
#include <vector>

#include "history/run_status.h"

namespace velka::monitor {

// The text of the file for `kinds` (as statusOf gives them).
QString metricsText(const std::vector<history::KindStatus>& kinds);

// Writes metricsText(kinds) to `file`, readable by every user (it holds counts, no data).
// Raises velka::FileError naming the file when it cannot be written.
void writeMetricsFile(const QString& file, const std::vector<history::KindStatus>& kinds);

}  // namespace velka::monitor
