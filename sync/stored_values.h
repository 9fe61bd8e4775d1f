// Comparing what the ERP holds with what an import would write: the unchanged-order test and
// verify judge a document by the same rules.
#pragma once

#include <QString>
#include <QVariant>

namespace velka::sync {

// Numbers as stored: doubles come back exactly; a relative margin covers columns of less
// precision in other ERP versions. An empty stored number equals 0.
bool sameNumber(double a, double b);
bool sameNumber(const QVariant& stored, double expected);
// Keys compared as whole numbers; empty equals only empty.
bool sameKey(const QVariant& a, const QVariant& b);
// A stored date (or date and time) against the date and time the import would write.
bool sameDate(const QVariant& stored, const QVariant& expected);
// A stored date (yyyy-MM-dd) or date and time (yyyy-MM-dd HH:mm:ss) as reports show it.
QString storedDateText(const QVariant& value);

}  // namespace velka::sync
