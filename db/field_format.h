// Display formats of number fields, as FormatFloat reads them: "0" a digit always shown, "#" a
// digit shown when significant, "." the place of the decimal separator, "," anywhere in the
// digits asks for thousands separators, text in quotes as it is, and up to three sections
// separated by ";" for positive, negative and zero values. Separators come from the format
// settings. Exponent notation is not supported (its letters are kept as literal text).
#pragma once

#include <QString>

namespace velka::db {

QString formatNumber(const QString& pattern, double value);

}  // namespace velka::db
