/*
 * Converts column values between the kinds a QVariant may hold and the field types, in both
 * directions through text. convertTo picks a path by the wanted type and hands the work to
 * valueToInt, valueToFloat or valueToString, which pick theirs by the kind actually held. Texts
 * end in the parsers (textToFloat, textToInt64, textToDate and the like), which raise through
 * notValid and quote the text as it was given. The shared input is formatSettings(), read anew on
 * each call, so a changed separator or date format takes effect with the next conversion; date
 * parsing also reads the current year.
 */
#include "db/value_convert.h"

#include "util/date_format.h"
#include "util/errors.h"
#include "util/format_settings.h"

#include <QStringList>
#include <cmath>
#include <cstdio>
#include <limits>

namespace velka::db {

namespace {

// Day 0 of the day counts in daysOf and dateTimeOfDays, which must share it to be each other's
// inverse. timeText also borrows it as the date that carries a bare time.
const QDate kDayZero(1899, 12, 30);

QString quoted(const QString& text) { return QLatin1Char('\'') + text + QLatin1Char('\''); }

// Since it never returns, callers go on without an else or a return after it. The marker is filled
// in the literal before the joining, so a "%1" inside the user's text stays as typed.
[[noreturn]] void notValid(const QString& text, const char* what) {
    throw ConvertError(quoted(text) + QStringLiteral(" is not a valid %1").arg(QLatin1String(what)));
}

bool isTextType(DataType type) {
    return type == DataType::text || type == DataType::fixedText || type == DataType::memo;
}

// Two-digit years fall into the 100 years that end 50 years after the current year.
int expandYear(int year, int digits) {
    // `digits` is the number of characters typed, not the size of the number: "025" has three and
    // stays year 25, while "25" is expanded.
    if (digits > 2) return year;
    const int window = QDate::currentDate().year() - 50;
    // Puts the year in the century of the window's first year, then moves it one century on if it
    // falls before the window. In 2025 the window starts at 1975: 75 gives 1975 and stays, 74
    // gives 1974 and becomes 2074.
    year += window / 100 * 100;
    if (year < window) year += 100;
    return year;
}

// The order of day, month and year in the short date format ("dmy", "mdy" or "ymd").
QString dateOrder() {
    QString order;
    for (QChar c : formatSettings().shortDateFormat.toLower()) {
        const char ch = c.toLatin1();
        // Only the first appearance of each letter counts, so "dd/mm/yyyy" gives "dmy".
        if ((ch == 'd' || ch == 'm' || ch == 'y') && !order.contains(QLatin1Char(ch))) order += QLatin1Char(ch);
    }
    // parseDatePart indexes this text by part number, so it must have three letters; a format that
    // lacks one of them falls back to "dmy".
    return order.size() == 3 ? order : QStringLiteral("dmy");
}

// Returns false instead of raising, and leaves `*out` untouched then, so that each caller can name
// the type it wanted in its own message.
bool parseDatePart(const QString& text, QDate* out) {
    const QStringList parts = text.split(formatSettings().dateSeparator);
    if (parts.size() < 2 || parts.size() > 3) return false;
    QString order = dateOrder();
    // Without a year the two remaining letters keep their order and the year stays the current
    // one: under "dmy", "5/3" is 5 March of this year, under "mdy" it is 3 May.
    if (parts.size() == 2) order.remove(QLatin1Char('y'));
    int day = 0, month = 0, year = QDate::currentDate().year();
    for (int i = 0; i < parts.size(); ++i) {
        const QString piece = parts[i].trimmed();
        bool ok = false;
        const int number = piece.toInt(&ok);
        // toInt would accept a sign, so signed parts are refused here by their first character.
        if (!ok || piece.isEmpty() || piece.startsWith(QLatin1Char('-')) || piece.startsWith(QLatin1Char('+')))
            return false;
        switch (order[i].toLatin1()) {
        case 'd': day = number; break;
        case 'm': month = number; break;
        default: year = expandYear(number, int(piece.size())); break;
        }
    }
    const QDate date(year, month, day);
    // Impossible days such as 31/2 pass the number checks above and are caught only here.
    if (!date.isValid()) return false;
    *out = date;
    return true;
}

// Expects hours and minutes, with optional seconds and a fraction of up to three digits. Like
// parseDatePart it reports failure by its result and sets `*out` only on success.
bool parseTimePart(const QString& text, QTime* out) {
    QString rest = text.trimmed();
    int msec = 0;
    const qsizetype dot = rest.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        bool ok = false;
        QString fraction = rest.mid(dot + 1);
        if (fraction.isEmpty() || fraction.size() > 3) return false;
        // The digits are decimal places, not a count of milliseconds: ".5" is padded to "500" and
        // means 500 ms, ".05" becomes "050" and means 50 ms.
        fraction = fraction.leftJustified(3, QLatin1Char('0'));
        msec = fraction.toInt(&ok);
        if (!ok) return false;
        rest.truncate(dot);
    }
    const QStringList parts = rest.split(formatSettings().timeSeparator);
    if (parts.size() < 2 || parts.size() > 3) return false;
    // Seconds left out stay 0, so "10:30" reads as 10:30:00. Range is left to QTime, which finds
    // 25:00 or 10:60 invalid.
    int numbers[3] = {0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        numbers[i] = parts[i].trimmed().toInt(&ok);
        if (!ok || parts[i].trimmed().isEmpty()) return false;
    }
    const QTime time(numbers[0], numbers[1], numbers[2], msec);
    if (!time.isValid()) return false;
    *out = time;
    return true;
}

QString dateText(const QDate& date) {
    return formatDateTime(formatSettings().shortDateFormat, QDateTime(date, QTime(0, 0)));
}
QString timeText(const QTime& time) {
    return formatDateTime(formatSettings().longTimeFormat, QDateTime(kDayZero, time));
}

QString dateTimeText(const QDateTime& value) {
    if (!value.isValid()) return {};
    const QTime time = value.time();
    // Midnight is shown as a date alone; textToDateTime takes a text without a time as midnight,
    // so the short form still reads back as the same moment.
    if (time == QTime(0, 0)) return dateText(value.date());
    return dateText(value.date()) + QLatin1Char(' ') + timeText(time);
}

double daysOf(const QDateTime& value) {
    const double days = double(kDayZero.daysTo(value.date()));
    const double fraction = value.time().msecsSinceStartOfDay() / 86400000.0;
    // Before day 0 the time of day is taken away, so the whole part names the day and the
    // fraction's size the time: 29/12/1899 06:00 is day -1 and gives -1.25, not -0.75.
    return days >= 0 ? days + fraction : days - fraction;
}

QDateTime dateTimeOfDays(double days) {
    // Truncates toward zero, matching the sign rule of daysOf: -1.25 splits into day -1 and 0.25
    // of a day, 06:00 on 29/12/1899. std::floor would give day -2 instead.
    const double whole = std::trunc(days);
    const qint64 msecs = qint64(std::llround(std::fabs(days - whole) * 86400000.0));
    return QDateTime(kDayZero.addDays(qint64(whole)), QTime(0, 0).addMSecs(int(msecs)));
}

// `original` serves only the message, which then shows the value as it was held.
int toIntChecked(qint64 value, const QVariant& original) {
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw ConvertError(QStringLiteral("%1 is out of the range of an integer").arg(original.toString()));
    return int(value);
}

int roundToInt(double value) {
    // NaN compares false with both bounds, so it needs the isfinite test to be refused.
    if (!std::isfinite(value) || value < std::numeric_limits<int>::min() - 0.5 ||
        value > std::numeric_limits<int>::max() + 0.5)
        throw ConvertError(QStringLiteral("%1 is out of the range of an integer").arg(formatFloat(value)));
    return int(std::nearbyint(value));  // round half to even, as Round does
}

}  // namespace

QString formatFloat(double value) {
    if (std::isnan(value)) return QStringLiteral("NAN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Also catches negative zero, which would otherwise be written with a minus sign.
    if (value == 0) return QStringLiteral("0");
    // 15 significant digits, then the shortest of fixed or scientific notation.
    char buffer[64];
    // Rounding is done here, before the notation is chosen, so the exponent belongs to the rounded
    // number: 999999999999999.9 becomes 1.00000000000000e+15 and is written "1E15".
    std::snprintf(buffer, sizeof buffer, "%.14e", value);
    QString mantissa = QString::fromLatin1(buffer);
    const qsizetype e = mantissa.indexOf(QLatin1Char('e'));
    const int exponent = mantissa.mid(e + 1).toInt();
    mantissa.truncate(e);
    // The sign is set aside and put back at the end, so the layouts below deal with bare digits.
    // 1234.5 leaves the digits "12345" and exponent 3.
    const bool negative = mantissa.startsWith(QLatin1Char('-'));
    QString digits = mantissa;
    digits.remove(QLatin1Char('-')).remove(QLatin1Char('.'));
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0'))) digits.chop(1);

    const QChar sep = formatSettings().decimalSeparator;
    QString text;
    // Exponents from -5 to 14 are written in full: 0.00001 stays fixed, while 0.000001 becomes
    // "1E-6".
    if (exponent >= 15 || exponent < -5) {
        text = digits.left(1);
        if (digits.size() > 1) text += sep + digits.mid(1);
        text += QLatin1Char('E') + QString::number(exponent);
    } else if (exponent < 0) {
        // The exponent tells how many zeros follow the separator: 0.05 has exponent -2 and digit
        // "5", so one zero is put before it.
        text = QStringLiteral("0") + sep + QString(-exponent - 1, QLatin1Char('0')) + digits;
    } else {
        const int intDigits = exponent + 1;
        // Restores the trailing zeros chopped above when they belong to the whole part: 1200 has
        // digits "12" and exponent 3, so two zeros are added. 1234.5 takes the other branch and is
        // split after four digits.
        if (digits.size() <= intDigits) {
            text = digits + QString(intDigits - digits.size(), QLatin1Char('0'));
        } else {
            text = digits.left(intDigits) + sep + digits.mid(intDigits);
        }
    }
    return negative ? QLatin1Char('-') + text : text;
}

double textToFloat(const QString& text) {
    QString s = text.trimmed();
    const QChar sep = formatSettings().decimalSeparator;
    // Only the configured separator counts; a "." is a decimal point only when it is the separator.
    if (sep != QLatin1Char('.') && s.contains(QLatin1Char('.'))) notValid(text, "floating point value");
    s.replace(sep, QLatin1Char('.'));
    bool ok = false;
    const double value = s.toDouble(&ok);
    if (!ok || s.isEmpty() || s.contains(QLatin1Char(',')) || s.contains(QLatin1String("inf"), Qt::CaseInsensitive) ||
        s.contains(QLatin1String("nan"), Qt::CaseInsensitive))
        notValid(text, "floating point value");
    return value;
}

qint64 textToInt64(const QString& text) {
    QString s = text;
    while (!s.isEmpty() && s.front().isSpace()) s.remove(0, 1);
    bool ok = false;
    const qint64 value = s.toLongLong(&ok, 10);
    // Spaces are allowed before the number but not after it: " 42" is read, "42 " raises.
    // toLongLong ignores both, so the trailing one needs its own test.
    if (!ok || s.isEmpty() || s.back().isSpace()) notValid(text, "integer value");
    return value;
}

int textToInt(const QString& text) {
    const qint64 value = textToInt64(text);
    // Parsed as 64 bits first, so "3000000000" is recognised as a number and then refused for its
    // size, with the same message as a text that is no number.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        notValid(text, "integer value");
    return int(value);
}

QDate textToDate(const QString& text) {
    QDate date;
    if (!parseDatePart(text.trimmed(), &date)) notValid(text, "date");
    return date;
}

QTime textToTime(const QString& text) {
    QTime time;
    if (!parseTimePart(text, &time)) notValid(text, "time");
    return time;
}

QDateTime textToDateTime(const QString& text) {
    const QString s = text.trimmed();
    // The first space parts date from time; more spaces after it do no harm, as parseTimePart
    // trims its text. A time without a date is not accepted.
    const qsizetype space = s.indexOf(QLatin1Char(' '));
    QDate date;
    QTime time(0, 0);
    if (space < 0) {
        if (!parseDatePart(s, &date)) notValid(text, "date and time");
    } else if (!parseDatePart(s.left(space), &date) || !parseTimePart(s.mid(space + 1), &time)) {
        notValid(text, "date and time");
    }
    return QDateTime(date, time);
}

QString valueToString(const QVariant& value, DataType type) {
    if (!value.isValid() || value.isNull()) return {};
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float: return formatFloat(value.toDouble());
    case QMetaType::QDate: return dateText(value.toDate());
    case QMetaType::QTime: return timeText(value.toTime());
    case QMetaType::QDateTime:
        if (type == DataType::date) return dateText(value.toDateTime().date());
        if (type == DataType::time) return timeText(value.toDateTime().time());
        return dateTimeText(value.toDateTime());
    case QMetaType::QString: return value.toString();
    case QMetaType::QByteArray: return QString::fromUtf8(value.toByteArray());
    default: break;
    }
    // Integer kinds have no case above and are written here as plain digits. A BlobRef is kept out
    // of this path because it holds an id, not a number.
    if (value.canConvert<qint64>() && value.typeId() != qMetaTypeId<BlobRef>())
        return QString::number(value.toLongLong());
    return value.toString();
}

int valueToInt(const QVariant& value, DataType type) {
    if (!value.isValid() || value.isNull()) return 0;
    switch (value.typeId()) {
    case QMetaType::Int: return *static_cast<const int*>(value.constData());
    case QMetaType::Bool: return value.toBool() ? 1 : 0;
    case QMetaType::Double:
    case QMetaType::Float: return roundToInt(value.toDouble());
    case QMetaType::QString: {
        const QString text = value.toString();
        // `type` matters for texts: with a comma as separator, "2,5" is rounded to 2 for a
        // floating column and raises for the others.
        if (type == DataType::floating) return roundToInt(textToFloat(text));
        return textToInt(text);
    }
    case QMetaType::QDate:
    // Takes the day count and rounds it, so a late hour moves to the next day's number: 1/1/1900
    // 18:00 is 2.75 and gives 3.
    case QMetaType::QDateTime: return roundToInt(valueToFloat(value, type));
    default: break;
    }
    bool ok = false;
    const qint64 n = value.toLongLong(&ok);
    if (!ok) throw ConvertError(QStringLiteral("The value cannot be read as an integer"));
    return toIntChecked(n, value);
}

double valueToFloat(const QVariant& value, DataType type) {
    Q_UNUSED(type);
    if (!value.isValid() || value.isNull()) return 0;
    switch (value.typeId()) {
    // Held values are of these two kinds; they are read straight from the variant.
    case QMetaType::Double: return *static_cast<const double*>(value.constData());
    case QMetaType::Int: return *static_cast<const int*>(value.constData());
    case QMetaType::Bool: return value.toBool() ? 1 : 0;
    case QMetaType::QString: return textToFloat(value.toString());
    case QMetaType::QDate: return daysOf(QDateTime(value.toDate(), QTime(0, 0)));
    case QMetaType::QDateTime: return daysOf(value.toDateTime());
    // A time alone is its part of a day, 06:00 being 0.25, the same fraction daysOf adds to a
    // date.
    case QMetaType::QTime: return value.toTime().msecsSinceStartOfDay() / 86400000.0;
    default: break;
    }
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok) throw ConvertError(QStringLiteral("The value cannot be read as a number"));
    return d;
}

QVariant convertTo(const QVariant& value, DataType type) {
    if (!value.isValid() || value.isNull()) return {};
    // A value that already has the field's kind stays as it is.
    if ((type == DataType::floating && value.typeId() == QMetaType::Double) ||
        (type == DataType::integer && value.typeId() == QMetaType::Int))
        return value;
    // Returned whatever type is wanted, so callers must be ready to get a BlobRef back.
    if (value.typeId() == qMetaTypeId<BlobRef>()) return value;  // read on demand by its owner
    const bool isText = value.typeId() == QMetaType::QString;
    // Only a text of no characters becomes NULL. One made of spaces goes on to the parsers and
    // raises, and for a blob an empty text becomes empty bytes.
    if (isText && !isTextType(type) && type != DataType::blob && value.toString().isEmpty()) return {};
    switch (type) {
    case DataType::integer: return valueToInt(value, isText ? DataType::integer : type);
    case DataType::smallint: {
        // valueToInt applies the integer range first; 40000 passes it and is refused by the
        // narrower check below. The result is still held as an int.
        const int n = valueToInt(value, type);
        if (n < -32768 || n > 32767) throw ConvertError(QStringLiteral("%1 is out of the range of a smallint").arg(n));
        return n;
    }
    case DataType::bigint:
        // Skips valueToInt, whose 32-bit limit would refuse texts that a bigint can hold.
        if (isText) return textToInt64(value.toString());
        if (value.typeId() == QMetaType::Double) {
            const double d = value.toDouble();
            // The limit lies a little under the largest qint64, about 9.22e18, so the cast below
            // cannot overflow.
            if (!std::isfinite(d) || std::fabs(d) > 9.2e18)
                throw ConvertError(QStringLiteral("%1 is out of the range of a bigint").arg(formatFloat(d)));
            return qint64(std::nearbyint(d));
        }
        return value.toLongLong();
    case DataType::floating: return valueToFloat(value, type);
    case DataType::boolean:
        if (isText) {
            const QString t = value.toString().trimmed().toLower();
            if (t == QLatin1String("true") || t == QLatin1String("t") || t == QLatin1String("1")) return true;
            if (t == QLatin1String("false") || t == QLatin1String("f") || t == QLatin1String("0")) return false;
            // Any other word, "yes" for instance, raises here and never reaches toBool below.
            notValid(value.toString(), "boolean value");
        }
        return value.toBool();
    case DataType::date:
        if (isText) return textToDate(value.toString());
        if (value.typeId() == QMetaType::QDateTime) return value.toDateTime().date();
        if (value.typeId() == QMetaType::QDate) return value;
        // Numbers are day counts and lose their fraction here: 2.75 gives 1/1/1900. The dateTime
        // case keeps both parts, and the time case keeps only the fraction, 18:00.
        return dateTimeOfDays(valueToFloat(value, type)).date();
    case DataType::dateTime:
        if (isText) return textToDateTime(value.toString());
        if (value.typeId() == QMetaType::QDate) return QDateTime(value.toDate(), QTime(0, 0));
        if (value.typeId() == QMetaType::QDateTime) return value;
        return dateTimeOfDays(valueToFloat(value, type));
    case DataType::time:
        if (isText) return textToTime(value.toString());
        if (value.typeId() == QMetaType::QDateTime) return value.toDateTime().time();
        if (value.typeId() == QMetaType::QTime) return value;
        return dateTimeOfDays(valueToFloat(value, type)).time();
    case DataType::text:
    case DataType::fixedText:
    case DataType::memo: return valueToString(value, type);
    case DataType::blob:
        if (value.typeId() == QMetaType::QByteArray) return value;
        // Anything but bytes goes through its text form and is stored as UTF-8, the encoding
        // valueToString assumes when it reads bytes back.
        return valueToString(value, type).toUtf8();
    }
    return value;
}

}  // namespace velka::db
