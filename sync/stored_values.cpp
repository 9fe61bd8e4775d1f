/*
 * Compares values by meaning rather than by stored type: numbers with a margin, keys as whole
 * numbers, dates by the day alone when no time is stored.
 */
#include "sync/stored_values.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace velka::sync {

using namespace Qt::Literals::StringLiterals;

// The margin grows with the numbers: about 0.001 at 1000000, and none beside 0, which equals only
// 0.
bool sameNumber(double a, double b) {
    return a == b || std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b));
}

bool sameNumber(const QVariant& stored, double expected) {
    return !stored.isNull() ? sameNumber(stored.toDouble(), expected) : expected == 0;
}

bool sameKey(const QVariant& a, const QVariant& b) {
    // A null would convert to 0 and pass for key 0, so it is settled first.
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
    return a.toLongLong() == b.toLongLong();
}

bool sameDate(const QVariant& stored, const QVariant& expected) {
    if (stored.isNull() || expected.isNull()) return stored.isNull() == expected.isNull();
    // A stored 2024-03-05 without a time equals an expected 2024-03-05 14:30.
    if (stored.metaType().id() == QMetaType::QDate) return stored.toDate() == expected.toDateTime().date();
    return stored.toDateTime() == expected.toDateTime();
}

QString storedDateText(const QVariant& value) {
    if (value.metaType().id() == QMetaType::QDate) return value.toDate().toString(Qt::ISODate);
    return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}  // namespace velka::sync
