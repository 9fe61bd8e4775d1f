// Plain text helpers: blanks, fields split on one separator, and bit strings. Text is UTF-16;
// a character is one code unit and positions count from 1. All are pure functions and never
// raise.
#pragma once

#include <QChar>
#include <QString>
#include <cstdint>

namespace velka {

// Count spaces; empty text for a Count of zero or less.
QString spaceString(int count);

// True for empty text or text made only of U+0020 (a tab or a line break is not blank).
bool isBlank(const QString& s);

// `a` when `b` is not blank, else empty text: adds a piece of SQL or of a description only
// when the value it depends on is present.
QString valueIfSet(const QString& a, const QString& b);

// Field `n` of `s` split at every `sep`, numbered from 1. Two separators in a row enclose an
// empty field; `n` beyond the last field gives empty text; `n` = 0 gives the last field.
// Requires: 0 <= n <= 255.
QString wordAt(const QString& s, int n, QChar sep);

// The number of `sep` in `s`, plus 1 when `s` holds any other character: 0 for empty text,
// the number of separators for text made only of separators.
int wordCount(const QString& s, QChar sep);

// Bits digits-1 down to 0 of `value` as "0" and "1"; digits above 32 count as 32, 0 or less
// gives empty text.
QString intToBinary(std::uint32_t value, int digits);

}  // namespace velka
