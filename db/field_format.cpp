/*
 * Formats a double as display text after a pattern of ";"-separated sections. formatNumber picks
 * the section by the value's sign, formatSection separates its literal text from its digit
 * placeholders, and roundedDigits supplies the decimal digits, which formatSection then trims,
 * pads and groups. The two helpers work on the magnitude alone, so the minus sign is
 * formatNumber's business. The separators are read from formatSettings() on each call.
 */
#include "db/field_format.h"

#include "util/format_settings.h"

#include <QStringList>
#include <cmath>
#include <cstdio>

namespace velka::db {

namespace {

// The ";"-separated sections of a pattern, ignoring ";" inside quotes.
QStringList sections(const QString& pattern) {
    QStringList parts{QString()};
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            parts.append(QString());
            continue;
        }
        // Quote marks stay in the section, because formatSection still needs them to tell quoted
        // digits from placeholders.
        parts.last() += c;
    }
    return parts;
}

// The decimal digits of |value| rounded half away from zero to `decimals` places, taken from
// its 15 significant digits (so 2.675 shows as 2.68, as it is written).
QString roundedDigits(double value, int decimals, QString* fraction) {
    char buffer[64];
    // Rounding works on this decimal text, not on the binary value: 2.675 gives the digits
    // 267500000000000, and with two decimals the 5 after 267 rounds it up to 268.
    std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
    QString mantissa = QString::fromLatin1(buffer);
    const qsizetype e = mantissa.indexOf(QLatin1Char('e'));
    const int exponent = mantissa.mid(e + 1).toInt();
    QString digits = mantissa.left(e).remove(QLatin1Char('.'));  // 15 digits, point after the first
    // Place the digits: integer part has exponent + 1 digits.
    int pointAt = exponent + 1;
    // A value below 1 gets its leading zeros back: 0.05 has exponent -2, so one zero goes in front
    // and the digits read as 050..., all of them fraction.
    if (pointAt <= 0) {
        digits = QString(-pointAt, QLatin1Char('0')) + digits;
        pointAt = 0;
    }
    const int keep = pointAt + decimals;
    if (keep < digits.size()) {
        const bool up = keep >= 0 && digits[keep] >= QLatin1Char('5');
        digits.truncate(std::max(keep, 0));
        if (up) {
            int i = int(digits.size()) - 1;
            while (i >= 0 && digits[i] == QLatin1Char('9')) digits[i--] = QLatin1Char('0');
            if (i >= 0) {
                digits[i] = QChar(digits[i].unicode() + 1);
            } else {
                // The carry ran past the first digit, so the integer part grows by one: 9.995 at
                // two decimals goes from 999 to 000 to 1000, read as 10 and 00.
                digits.prepend(QLatin1Char('1'));
                ++pointAt;
            }
        }
    } else {
        digits += QString(keep - digits.size(), QLatin1Char('0'));
    }
    *fraction = digits.mid(pointAt);
    // The integer part of a value below 1 ends up empty here; formatSection pads it to the zeros
    // the pattern asks for, so "0.0" shows 0.5 and "#.0" shows .5.
    QString whole = digits.left(pointAt);
    while (whole.startsWith(QLatin1Char('0'))) whole.remove(0, 1);
    return whole;
}

QString formatSection(const QString& section, double value) {
    // Split into literal prefix, digit placeholders and literal suffix.
    int firstPlaceholder = -1, lastPlaceholder = -1;
    {
        QChar quote;
        for (int i = 0; i < section.size(); ++i) {
            const QChar c = section[i];
            if (!quote.isNull()) {
                if (c == quote) quote = QChar();
                continue;
            }
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                quote = c;
            } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
                if (firstPlaceholder < 0) firstPlaceholder = i;
                lastPlaceholder = i;
            }
        }
    }
    auto literal = [](const QString& text) {
        QString out;
        QChar quote;
        for (QChar c : text) {
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                else
                    out += c;
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                quote = c;
            } else {
                out += c;
            }
        }
        return out;
    };
    // Without a placeholder the section is plain text and the value does not appear.
    if (firstPlaceholder < 0) return literal(section);

    // A "." or "," right before the first placeholder belongs to the digits (".00").
    int digitsStart = firstPlaceholder;
    while (digitsStart > 0 &&
           (section[digitsStart - 1] == QLatin1Char('.') || section[digitsStart - 1] == QLatin1Char(',')))
        --digitsStart;
    const QString prefix = literal(section.left(digitsStart));
    const QString body = section.mid(digitsStart, lastPlaceholder - digitsStart + 1);
    const QString suffix = literal(section.mid(lastPlaceholder + 1));

    const qsizetype point = body.indexOf(QLatin1Char('.'));
    const QString intPart = point < 0 ? body : body.left(point);
    const QString fracPart = point < 0 ? QString() : body.mid(point + 1);
    const bool thousands = intPart.contains(QLatin1Char(','));
    const int minInt = int(intPart.count(QLatin1Char('0')));
    // Decimals up to the last "0" are kept even when zero, later "#" places only when needed:
    // "0.0#" shows 2 as 2.0 and 2.25 as 2.25.
    const int minFrac = int(fracPart.count(QLatin1Char('0')) > 0 ? fracPart.lastIndexOf(QLatin1Char('0')) + 1 : 0);
    const int maxFrac = int(fracPart.count(QLatin1Char('0')) + fracPart.count(QLatin1Char('#')));

    QString fraction;
    QString whole = roundedDigits(value, maxFrac, &fraction);
    while (fraction.size() > minFrac && fraction.endsWith(QLatin1Char('0'))) fraction.chop(1);
    if (whole.size() < minInt) whole = QString(minInt - whole.size(), QLatin1Char('0')) + whole;
    const FormatSettings& fs = formatSettings();
    if (thousands) {
        // Working from the right keeps the remaining insert positions valid: 1234567 takes
        // separators at 4, then at 1.
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, fs.thousandSeparator);
    }
    QString number = whole;
    // The decimal separator goes with the fraction, so "0.##" shows 3 without one.
    if (!fraction.isEmpty()) number += fs.decimalSeparator + fraction;
    return prefix + number + suffix;
}

}  // namespace

QString formatNumber(const QString& pattern, double value) {
    // These must return first: they print without an exponent, which roundedDigits relies on.
    if (std::isnan(value)) return QStringLiteral("NAN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    const QStringList parts = sections(pattern);
    // Zero section applies to values that show as zero with the first section's decimals.
    if (value == 0 && parts.size() >= 3 && !parts[2].isEmpty()) return formatSection(parts[2], 0);
    // The negative section shows its own sign, none is added: "0.00;(0.00)" turns -5 into (5.00).
    if (value < 0 && parts.size() >= 2 && !parts[1].isEmpty()) return formatSection(parts[1], -value);
    QString text = formatSection(parts[0], value);
    if (value < 0) {
        // No minus for a value that rounds to zero.
        bool allZero = true;
        for (QChar c : text)
            if (c.isDigit() && c != QLatin1Char('0')) allZero = false;
        if (!allZero) text.prepend(QLatin1Char('-'));
    }
    return text;
}

}  // namespace velka::db
