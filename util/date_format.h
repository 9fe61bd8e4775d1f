// Dates and times written with the classic pattern letters: d dd (day), m mm (month; minutes
// right after an hour), yy or y (two-digit year), yyyy, h hh or H HH, n nn, s ss, z zzz,
// am/pm and a/p (12-hour clock), c, ddddd, t, tt (the formats of formatSettings()), "/" and
// ":" (the date and time separators of formatSettings()), and text in '' or "" quotes.
// Month and day names (mmm, mmmm, ddd, dddd) are English. Pure; never raise.
#pragma once

#include <QDateTime>
#include <QString>

namespace velka {

// `value` written with `pattern`; every character that is not a pattern letter is copied.
QString formatDateTime(const QString& pattern, const QDateTime& value);

// formatDateTime, then every "." becomes "/": date literals for SQL text that read the same
// whatever date separator is set ("m/d/yyyy HH:nn:ss", "m/d/yyyy", "m/d/yyyy 23:59:59").
QString formatSqlDateTime(const QString& pattern, const QDateTime& value);

}  // namespace velka
