/*
 * Reads numbers out of free text and writes numbers as aligned text. The two readers filter their
 * input character by character and convert only what is left, so stray characters are dropped
 * rather than refused. formatPaddedNumber decodes the rounding mode, rounds, gets the digits of
 * the magnitude from fixedDigits, adds sign and padding, and puts the currency on last. The
 * settings are fetched again at each call that needs them, so a change applies from the next call.
 */
#include "util/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "util/errors.h"
#include "util/format_settings.h"
#include "util/text.h"

namespace velka {

namespace {

// ASCII digits only: QChar::isDigit would also accept the digits of other scripts, which the
// arithmetic in digitsToInt cannot convert.
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// `magnitude` (finite, not negative) in fixed notation with exactly `decimals` decimals,
// rounded half away from zero on its 15 significant digits, so that 1.005 gives 1.01 as
// the user reads it rather than as the binary fraction holds it.
std::pair<QString, QString> fixedDigits(double magnitude, int decimals) {
    char buffer[64];
    // Precision 14 plus the leading digit gives the 15 significant digits. 1.005 becomes
    // "1.00500000000000e+00", which hides the binary error below the last digit.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 14);
    const std::string text(buffer, written.ptr);  // d.dddddddddddddde+XX
    const auto e = text.find('e');
    std::string digits = text.substr(0, 1) + text.substr(2, e - 2);
    const int pointPos = std::stoi(text.substr(e + 1)) + 1;  // digits before the point

    std::string intPart;
    std::string fracPart;
    // Three cases place the point: 0.05 has pointPos -1 and gets one zero before its digits, 1e20
    // has pointPos 21 and gets six zeros after them, and other values are cut inside the digits.
    if (pointPos <= 0) {
        intPart = "0";
        fracPart = std::string(static_cast<size_t>(-pointPos), '0') + digits;
    } else if (static_cast<size_t>(pointPos) >= digits.size()) {
        intPart = digits + std::string(static_cast<size_t>(pointPos) - digits.size(), '0');
    } else {
        intPart = digits.substr(0, static_cast<size_t>(pointPos));
        fracPart = digits.substr(static_cast<size_t>(pointPos));
    }

    // The first dropped digit decides, and it must be read before the resize cuts it off. For
    // 1.005 with 2 decimals it is the "5" in "005", so "1" and "00" are rounded up to "1" and
    // "01".
    const bool roundUp =
        fracPart.size() > static_cast<size_t>(decimals) && fracPart[static_cast<size_t>(decimals)] >= '5';
    fracPart.resize(static_cast<size_t>(decimals), '0');
    if (roundUp) {
        // The carry runs over both parts as one string. 9.995 with 2 decimals gives "999", which
        // turns to "000" and gets a "1" in front; cutting the last two digits off "1000" leaves
        // "10" and "00".
        std::string all = intPart + fracPart;
        int i = static_cast<int>(all.size()) - 1;
        for (; i >= 0 && all[static_cast<size_t>(i)] == '9'; --i) all[static_cast<size_t>(i)] = '0';
        if (i >= 0)
            ++all[static_cast<size_t>(i)];
        else
            all.insert(all.begin(), '1');
        intPart = all.substr(0, all.size() - fracPart.size());
        fracPart = all.substr(all.size() - fracPart.size());
    }
    const auto nonZero = intPart.find_first_not_of('0');
    intPart = nonZero == std::string::npos ? "0" : intPart.substr(nonZero);
    return {QString::fromStdString(intPart), QString::fromStdString(fracPart)};
}

}  // namespace

bool isDigitsOnly(const QString& s) {
    // Empty text has no character for the loop to refuse, so it is turned away first.
    if (isBlank(s)) return false;
    for (QChar c : s)
        if (!isDigit(c)) return false;
    return true;
}

std::int32_t digitsToInt(const QString& s) {
    if (isBlank(s)) return 0;
    QString digits = QStringLiteral("0");
    std::int64_t value = 0;
    bool tooLarge = false;
    for (QChar c : s) {
        if (!isDigit(c)) continue;
        digits += c;
        // Adding stops once the limit is passed, so the 64-bit value cannot overflow however long
        // the text is; the digits are still collected for the error message.
        if (!tooLarge) {
            value = value * 10 + (c.unicode() - '0');
            tooLarge = value > INT32_MAX;
        }
    }
    // The limit is tested before the sign is applied, so "-2147483648" raises too.
    if (tooLarge) throw ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(digits));
    const auto result = static_cast<std::int32_t>(value);
    return s.contains(QLatin1Char('-')) ? -result : result;
}

double cleanTextToFloat(const QString& s) {
    if (isBlank(s)) return 0;
    const QChar separator = formatSettings().decimalSeparator;
    bool minusAllowed = true;
    bool separatorAllowed = true;
    bool nothingTaken = true;
    QString taken;
    for (QChar c : s) {
        // A minus counts only before the first digit or separator: "a-5" gives -5, but "5-3" gives
        // 53.
        const bool isMinus = c == QLatin1Char('-') && minusAllowed && nothingTaken;
        const bool isSeparator = !isMinus && c == separator && separatorAllowed;
        if (!isMinus && !isSeparator && !isDigit(c)) continue;
        taken += c;
        if (isMinus) {
            minusAllowed = false;
        } else {
            nothingTaken = false;
            if (isSeparator) separatorAllowed = minusAllowed = false;
        }
    }
    if (taken.isEmpty() || taken == QLatin1String("-") || taken == QString(separator)) return 0;

    // Only digits, one leading "-" and one separator are left: a number unless no digit is
    // among them, or so many that no double holds the value.
    QString plain = taken;
    plain.replace(separator, QLatin1Char('.'));
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok) throw ConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(taken));
    return value;
}

QString formatPaddedNumber(int intDigits, int decimalsCode, WithCurrency withCurrency, double value) {
    enum class Rounding { nearest, down, up } rounding = Rounding::nearest;
    int decimals = decimalsCode;
    // The 200 range is tested first, since 202 would also pass the test for 100. Code 202 leaves 2
    // decimals rounding up, 102 leaves 2 rounding down.
    if (decimals >= 200) {
        decimals -= 200;
        rounding = Rounding::up;
    }
    if (decimals >= 100) {
        decimals -= 100;
        rounding = Rounding::down;
    }
    intDigits = std::min(intDigits, 10);
    decimals = std::clamp(decimals, 0, 10);
    // The sign takes one place of the width, but at least one integer digit remains.
    if (value < 0) --intDigits;
    if (intDigits <= 0) intDigits = 1;

    const FormatSettings& settings = formatSettings();
    QString text;
    // NaN and infinities must be caught before fixedDigits, which can only split finite digits;
    // they get no padding.
    if (std::isnan(value)) {
        text = QStringLiteral("NAN");
    } else if (std::isinf(value)) {
        text = value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    } else {
        // Up and down go to a whole number, whatever the decimals: 1.25 with code 202 becomes 2
        // and shows two zero decimals.
        const double rounded = rounding == Rounding::up     ? std::ceil(value)
                               : rounding == Rounding::down ? std::floor(value)
                                                            : value;
        auto [intPart, fracPart] = fixedDigits(std::fabs(rounded), decimals);
        // Tested on the rounded digits, so that -0.001 with 2 decimals is written without a minus.
        const bool zero = intPart == QLatin1String("0") &&
                          std::all_of(fracPart.begin(), fracPart.end(), [](QChar c) { return c == QLatin1Char('0'); });
        if (intPart.size() < intDigits) intPart.prepend(QString(intDigits - intPart.size(), QLatin1Char('0')));
        text = (rounded < 0 && !zero ? QStringLiteral("-") : QString()) + intPart;
        if (decimals > 0) text += settings.decimalSeparator + fracPart;

        // Leading zeros become spaces, always keeping the last integer digit.
        qsizetype n = text.size() - (decimals > 0 ? decimals + 2 : 1);
        for (qsizetype i = 0; n > 0; ++i, --n) {
            const QChar c = text[i];
            if (c >= QLatin1Char('1') && c <= QLatin1Char('9')) break;
            if (c == QLatin1Char('0')) text[i] = QLatin1Char(' ');
        }
        // Must come before the currency is added, or the space beside the symbol would go as well.
        if (text.contains(QLatin1Char('-'))) text.remove(QLatin1Char(' '));
    }

    if (withCurrency == WithCurrency::yes) {
        if (settings.currencyPosition == FormatSettings::CurrencyPosition::after)
            text += QLatin1Char(' ') + settings.currencySymbol;
        else
            text = settings.currencySymbol + QLatin1Char(' ') + text;
    }
    return text;
}

}  // namespace velka
