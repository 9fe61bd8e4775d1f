// Numbers in text: digits picked out of user input, quantities typed into a cell, and values
// padded for pick lists. The decimal separator and the currency come from formatSettings();
// the machine's locale is never read.
#pragma once

#include <QString>
#include <cstdint>

namespace velka {

// True when `s` is not blank and holds only the digits 0 to 9.
bool isDigitsOnly(const QString& s);

// The digits of `s` in order as one number, negated when `s` holds a "-" anywhere; every other
// character is ignored and blank text gives 0.
// Raises ConvertError when the digits exceed 2147483647.
std::int32_t digitsToInt(const QString& s);

// A number read out of a typed quantity: digits, one leading "-" and the first decimal
// separator are kept, everything else is dropped ("12a,5b" gives 12.5, "1,2,3" gives 1.23).
// Blank text, nothing kept, a lone "-" or a lone separator give 0.
// Raises ConvertError when what is kept is still no number ("-" and the separator).
double cleanTextToFloat(const QString& s);

enum class WithCurrency { no, yes };

// `value` with at least `intDigits` integer digits (at most 10, one less for the sign) and the
// decimals that `decimalsCode` names (at most 10; +100 rounds down, +200 rounds up, otherwise
// half away from zero); leading zeros become spaces so that entries line up, negative
// numbers are not padded. With decimals 0 no separator is written. NaN and infinities
// give "NAN", "INF" and "-INF". Never raises.
QString formatPaddedNumber(int intDigits, int decimalsCode, WithCurrency withCurrency, double value);

}  // namespace velka
