// Comparisons of held values for searches, lookups and the local sort order. Values of one
// field share one variant type (value.h), but a lookup may compare a smallint key with an
// integer one, so numbers compare by value whatever their variant type.
#include "db/dataset_impl.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace velka::db {

namespace {

enum class Kind { null, integer, floating, text, date, dateTime, time, boolean, other };

// An invalid variant and a typed null both count as null here, so the callers need no separate
// test for either. A type not listed, such as a BLOB reference, becomes `other`.
Kind kindOf(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return Kind::null;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong: return Kind::integer;
    case QMetaType::Double:
    case QMetaType::Float: return Kind::floating;
    case QMetaType::QString: return Kind::text;
    case QMetaType::QDate: return Kind::date;
    case QMetaType::QDateTime: return Kind::dateTime;
    case QMetaType::QTime: return Kind::time;
    case QMetaType::Bool: return Kind::boolean;
    default: return Kind::other;
    }
}

// The cast is unchecked: call it only when kindOf() gave `text`. The reference points into the
// variant's own storage, which spares a copy but ties its lifetime to `v`.
const QString& textOf(const QVariant& v) { return *static_cast<const QString*>(v.constData()); }

// Numbers read straight from the variant's storage: QVariant's own conversions go through
// the meta-type system, and lookups compare keys of every source row on each recalculation.
qint64 integerOf(const QVariant& v) {
    const void* data = v.constData();
    switch (v.typeId()) {
    case QMetaType::Int: return *static_cast<const int*>(data);
    case QMetaType::LongLong: return *static_cast<const qlonglong*>(data);
    case QMetaType::Short: return *static_cast<const short*>(data);
    default: return v.toLongLong();
    }
}

double floatOf(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Double: return *static_cast<const double*>(v.constData());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short: return double(integerOf(v));
    default: return v.toDouble();
    }
}

// Needs only `<`, so it also serves bool, QTime and QDateTime.
template <typename T>
int order(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// A plain date counts as midnight, so 1 May equals 1 May 00:00 and sorts before 1 May 00:01.
QDateTime asDateTime(const QVariant& v, Kind k) {
    return k == Kind::date ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
}

}  // namespace

bool isBlobRef(const QVariant& value) { return value.isValid() && value.typeId() == qMetaTypeId<BlobRef>(); }

// Null equals nothing, not even another null, so a caller that wants two nulls to match must test
// for that first, as unchangedForUpdate() does. Equal text and integer pairs are settled here
// without classifying both values again in compareValues().
bool sameValue(const QVariant& a, const QVariant& b) {
    const Kind ka = kindOf(a), kb = kindOf(b);
    if (ka == Kind::null || kb == Kind::null) return false;
    if (ka == Kind::text && kb == Kind::text) return textOf(a) == textOf(b);
    if (ka == Kind::integer && kb == Kind::integer) return integerOf(a) == integerOf(b);
    // compareValues() can return 0 for two `other` values merely because neither has a string
    // form, so that result is not taken as equality.
    return compareValues(a, b) == 0 && ka != Kind::other;
}

int compareValues(const QVariant& a, const QVariant& b) {
    const Kind ka = kindOf(a), kb = kindOf(b);
    // The flags are "is not null" and false sorts before true: null against 5 gives order(false,
    // true) = -1, and two nulls give 0.
    if (ka == Kind::null || kb == Kind::null) return order(ka != Kind::null, kb != Kind::null);
    // Kept apart from the mixed case below because a double cannot hold every 64-bit integer
    // exactly.
    if (ka == Kind::integer && kb == Kind::integer) return order(integerOf(a), integerOf(b));
    if ((ka == Kind::integer || ka == Kind::floating) && (kb == Kind::integer || kb == Kind::floating))
        return order(floatOf(a), floatOf(b));
    if (ka == Kind::text && kb == Kind::text) {
        const int c = textOf(a).compare(textOf(b), Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if ((ka == Kind::date || ka == Kind::dateTime) && (kb == Kind::date || kb == Kind::dateTime))
        return order(asDateTime(a, ka), asDateTime(b, kb));
    if (ka == Kind::time && kb == Kind::time) return order(a.toTime(), b.toTime());
    if (ka == Kind::boolean && kb == Kind::boolean) return order(a.toBool(), b.toBool());
    // Kinds with no common ground compare as text: integer 10 against text "9" gives -1, since "1"
    // sorts before "9".
    const int c = a.toString().compare(b.toString(), Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// An embedded quote is doubled so it cannot end the identifier early: a"b becomes "a""b".
QString quoteIdentifier(const QString& name) {
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

}  // namespace velka::db
