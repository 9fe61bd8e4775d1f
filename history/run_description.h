// A run of the history as people and programs read it: the text of `history` and of the
// window's run history, the JSON of `history --json` and `status --json`, and the durations and
// times they show. The front ends describe runs only through these, so a new column of the
// history is added to the description once.
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include "history/run_record.h"

namespace velka::history {

// "1.5 s": to the tenth of a second.
QString durationText(qint64 milliseconds);
// The duration of `run`; "-" while it runs or when it never ended.
QString durationText(const RunRecord& run);
// "2026-03-02 10:00:05" in the local time zone; "-" for no time.
QString localTimeText(const QDateTime& time);

// A time of the JSON: UTC, ISO 8601 with milliseconds; null for no time.
QJsonValue timeJson(const QDateTime& time);
// The run with its counts, reasons and held rows, under the stable names of the JSON.
QJsonObject runJson(const RunRecord& run);

// The run as `history` lists it: a line of when, what, who, how and how long, then its counts,
// its error and, for a run that never ended, which process ran it.
QString runListingText(const RunRecord& run);
// The run as the window's run history details it, headed by `title` (the run's shown name).
QString runDetailText(const RunRecord& run, const QString& title);

}  // namespace velka::history
