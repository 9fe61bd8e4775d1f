/*
 * Walks a pattern from left to right, taking a run of the same character as one token, and appends
 * the text for each token to one output. Tokens that stand for a configured format call write()
 * again with that format, so nested patterns add to the same output. Only the type of the last
 * letter token is carried along, to tell minutes from months. Both public functions go through the
 * same Writer, and the SQL variant changes only the finished text.
 */
#include "util/date_format.h"

#include <QLocale>
#include <algorithm>

#include "util/format_settings.h"

namespace velka {

namespace {

// Pads with zeros but never cuts: 7 with 2 digits gives "07", and 123 with 1 digit gives "123".
QString number(int value, int minDigits) { return QStringLiteral("%1").arg(value, minDigits, 10, QLatin1Char('0')); }

bool startsWithNoCase(QStringView text, qsizetype pos, QLatin1String what) {
    return text.mid(pos).startsWith(what, Qt::CaseInsensitive);
}

// True when an am/pm marker follows `pos`, which makes an hour before it a 12-hour hour.
bool twelveHourClockAfter(QStringView pattern, qsizetype pos) {
    // Looks only ahead, through the whole rest of the pattern, so in "h:nn am/pm" the marker is
    // found although the minutes stand in between.
    for (qsizetype i = pos; i < pattern.size(); ++i) {
        if (startsWithNoCase(pattern, i, QLatin1String("am/pm")) ||
            startsWithNoCase(pattern, i, QLatin1String("a/p")) || startsWithNoCase(pattern, i, QLatin1String("ampm")))
            return true;
    }
    return false;
}

class Writer {
public:
    explicit Writer(const QDateTime& value) : date_(value.date()), time_(value.time()) {}

    void write(QStringView pattern, int depth) {
        // Depth 0 is the caller's pattern, 1 a format it names and 2 a format named by that one.
        // Anything deeper writes nothing, which ends the recursion.
        if (depth > 2) return;  // a format setting that names itself
        const FormatSettings& settings = formatSettings();
        QChar lastLetter;
        qsizetype i = 0;
        while (i < pattern.size()) {
            const QChar starter = pattern[i];
            qsizetype count = 1;
            while (i + count < pattern.size() && pattern[i + count] == starter) ++count;
            QChar token = starter.toUpper();
            if (token >= QLatin1Char('A') && token <= QLatin1Char('Z')) {
                // Separators leave lastLetter alone, so in "hh:mm" the M still follows an H and
                // becomes minutes. It is then remembered as N, so a further "mm" is the month
                // again. Quoted text does not count as a letter either.
                if (token == QLatin1Char('M') && lastLetter == QLatin1Char('H')) token = QLatin1Char('N');
                lastLetter = token;
            }
            switch (token.unicode()) {
            // For 2024, y and yy give "24"; three or more letters give "2024".
            case 'Y': out_ += count <= 2 ? number(date_.year() % 100, 2) : number(date_.year(), 4); break;
            case 'M':
                // March gives "3" for m, "03" for mm, "Mar" for mmm and "March" for anything
                // longer. The C locale keeps the names independent of the user's language.
                if (count <= 2)
                    out_ += number(date_.month(), int(count));
                else
                    out_ +=
                        QLocale::c().monthName(date_.month(), count == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
                break;
            case 'D':
                if (count <= 2)
                    out_ += number(date_.day(), int(count));
                else if (count <= 4)
                    out_ += QLocale::c().dayName(date_.dayOfWeek(),
                                                 count == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
                else
                    write(settings.shortDateFormat, depth + 1);
                break;
            case 'H': {
                int hour = time_.hour();
                if (twelveHourClockAfter(pattern, i + count)) {
                    // Hour 0 becomes 12, 12 stays 12 and 13 becomes 1.
                    hour %= 12;
                    if (hour == 0) hour = 12;
                }
                // The width is capped at two digits, so a longer run such as "hhhh" adds no
                // further zeros.
                out_ += number(hour, std::min(int(count), 2));
                break;
            }
            case 'N': out_ += number(time_.minute(), std::min(int(count), 2)); break;
            case 'S': out_ += number(time_.second(), std::min(int(count), 2)); break;
            case 'Z': out_ += number(time_.msec(), std::min(int(count), 3)); break;
            case 'T': write(count == 1 ? settings.shortTimeFormat : settings.longTimeFormat, depth + 1); break;
            case 'C':
                write(settings.shortDateFormat, depth + 1);
                // At exactly midnight the value is written as a date alone, without the blank and
                // the time.
                if (time_ != QTime(0, 0)) {
                    out_ += QLatin1Char(' ');
                    write(settings.longTimeFormat, depth + 1);
                }
                break;
            // The marker is made of different letters, so its length replaces the run length
            // counted above.
            case 'A': count = ampm(pattern, i); break;
            case '/':
                // Each separator in a run is written by itself, so "//" gives the date separator
                // twice.
                count = 1;
                out_ += settings.dateSeparator;
                break;
            case ':':
                count = 1;
                out_ += settings.timeSeparator;
                break;
            case '\'':
            case '"': {
                // The text runs to the next quote of the same kind, or to the end of the pattern
                // when there is none; the other kind is copied inside it. For 'at' at position 0,
                // end is 3, two characters are copied and count is 4, which steps over both
                // quotes.
                const qsizetype end = pattern.indexOf(starter, i + 1);
                const qsizetype stop = end < 0 ? pattern.size() : end;
                out_ += pattern.mid(i + 1, stop - i - 1);
                count = (end < 0 ? stop : stop + 1) - i;
                break;
            }
            default:
                count = 1;
                out_ += starter;
                break;
            }
            i += count;
        }
    }

    QString result() const { return out_; }

private:
    // Writes the am/pm marker that starts at `pos` and returns its length; a lone "a" is text.
    qsizetype ampm(QStringView pattern, qsizetype pos) {
        const bool pm = time_.hour() >= 12;
        if (startsWithNoCase(pattern, pos, QLatin1String("am/pm"))) {
            // Copies the half that applies from the pattern itself, so its case is kept: "AM/PM"
            // gives "PM" and "am/pm" gives "pm" from 12:00 on.
            const QStringView marker = pattern.mid(pos + (pm ? 3 : 0), 2);
            out_ += marker;
            return 5;
        }
        if (startsWithNoCase(pattern, pos, QLatin1String("a/p"))) {
            out_ += pattern[pos + (pm ? 2 : 0)];
            return 3;
        }
        if (startsWithNoCase(pattern, pos, QLatin1String("ampm"))) {
            // This form has no separate halves to copy, so the marker is in capitals however the
            // pattern writes it.
            out_ += pm ? QLatin1String("PM") : QLatin1String("AM");
            return 4;
        }
        out_ += pattern[pos];
        return 1;
    }

    QDate date_;
    QTime time_;
    QString out_;
};

}  // namespace

QString formatDateTime(const QString& pattern, const QDateTime& value) {
    Writer writer(value);
    writer.write(pattern, 0);
    return writer.result();
}

QString formatSqlDateTime(const QString& pattern, const QDateTime& value) {
    // Works on the finished text, so dots from the pattern, the separator settings and quoted text
    // all change: "1.5.2024" becomes "1/5/2024".
    return formatDateTime(pattern, value).replace(QLatin1Char('.'), QLatin1Char('/'));
}

}  // namespace velka
