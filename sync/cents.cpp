/*
 * Rounds money with integer arithmetic and prints cents with the sign kept apart from the digits.
 */
#include "sync/cents.h"

#include <cmath>
#include <cstdlib>

namespace velka::sync {

Cents toCents(double amount) {
    // -0.125 becomes -125000, then -130000 with the half added, and -13 after the division.
    const qint64 millionths = std::llround(amount * 1e6);
    const qint64 half = millionths < 0 ? -5000 : 5000;
    return (millionths + half) / 10000;
}

QString centsText(Cents amount) {
    const Cents whole = std::llabs(amount);
    return QStringLiteral("%1%2.%3")
        .arg(amount < 0 ? QStringLiteral("-") : QString())
        .arg(whole / 100)
        .arg(whole % 100, 2, 10, QLatin1Char('0'));
}

bool sameMeasure(double a, double b) { return std::fabs(a - b) < kMeasureTolerance; }

}  // namespace velka::sync
