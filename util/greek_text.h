// Greek text for names and codes: the accent-free capital form stored in the ERP and the
// Latin transliteration used in codes. Both keep one output per input character except the
// transliteration of Ξ and Ψ (two letters each). Pure functions; never raise.
#pragma once

#include <QString>

namespace velka {

// Upper-cases with the simple (one character to one character) Unicode mapping, so ß, ΐ and
// ΰ, which have no single-character capital, stay as they are.
QString upperCaseOneToOne(const QString& s);

// Greek vowels with tonos or dialytika become plain capitals, final sigma becomes Σ, every
// other letter its capital. ΐ and ΰ (dialytika and tonos together) come through unchanged.
QString normalizeGreekUpper(const QString& s);

// Upper-cases, then writes Greek capitals in Latin: Θ becomes "8", Ξ "KS", Ψ "PS", Ω "W",
// Η "H", Χ "X"; digits, Latin letters and punctuation pass through.
QString transliterateGreek(const QString& s);

}  // namespace velka
