// Conversions of column values between their types and their text forms, shared by fields,
// read queries and datasets. Text forms follow the process-wide format settings
// (velka::formatSettings()): the decimal separator, no thousands separator, the short date
// format and the long time format. A text that is not a value of the wanted type raises
// velka::ConvertError naming the text; nothing here reads the machine's locale.
#pragma once

#include "db/value.h"
#include "util/date_format.h"  // formatDateTime, the one date formatter of the system

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

namespace velka::db {

// The text of a value: "" for NULL; numbers with the decimal separator and at most 15
// significant digits (as FloatToStr writes them: 0.1 + 0.2 gives "0,3"); booleans "True" or
// "False"; dates in the short date format; date-times with the long time format appended
// unless the time is midnight; times in the long time format. `type` decides how a
// QDateTime shows (date only for DataType::date).
QString valueToString(const QVariant& value, DataType type);
// Whole number of a value: NULL reads 0, a float is rounded (half to even), a text is parsed.
int valueToInt(const QVariant& value, DataType type);
// Floating value: NULL reads 0, a text is parsed with the decimal separator, a date or
// date-time counts days since 30/12/1899 (the fraction is the time of day).
double valueToFloat(const QVariant& value, DataType type);
// The value in the variant type that holds `type` (value.h). An empty text becomes NULL for
// every type that is not a text. Raises ConvertError when the value cannot be converted
// (text that is no number or date, a number out of the range of a smallint or integer).
QVariant convertTo(const QVariant& value, DataType type);

// The pieces, for callers that need one of them directly.
QString formatFloat(double value);
double textToFloat(const QString& text);        // ConvertError
int textToInt(const QString& text);             // ConvertError
qint64 textToInt64(const QString& text);        // ConvertError
QDate textToDate(const QString& text);          // short date format order; ConvertError
QDateTime textToDateTime(const QString& text);  // a date, optionally followed by a time
QTime textToTime(const QString& text);          // "h:n[:s[.z]]"; ConvertError

}  // namespace velka::db
