// Money as `verify` compares it: whole cents in an integer, never binary fractions. Quantities
// and rates, which are no money, are compared within a stated tolerance.
#pragma once

#include <QString>
#include <QtGlobal>

namespace velka::sync {

using Cents = qint64;

// An amount rounded to whole cents, half away from zero. Binary noise below a millionth is
// dropped first, so 0.125 stored as 0.12499999999999999 gives 13 cents as 0.125 does.
// Requires: |amount| below 9e12.
Cents toCents(double amount);

// "87.79", "-0.05", "0.00".
QString centsText(Cents amount);

// Quantities and VAT rates: equal when they differ by less than kMeasureTolerance.
inline constexpr double kMeasureTolerance = 0.000001;
bool sameMeasure(double a, double b);

}  // namespace velka::sync
