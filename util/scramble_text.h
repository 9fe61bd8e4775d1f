// The reversible character shift that keeps the remembered ERP user name and password of the
// per-user login file unreadable at a glance (keyed by the login name). It is obfuscation,
// not encryption. Pure; never raises.
#pragma once

#include <QString>

namespace velka {

// The constants of the shift table. Every writer and reader of a login file must use the
// same three values.
//   shift j = code of key character j * kScrambleMultiplier / kScrambleDivisor + k,
//   k = number of key characters used (the key's length, at most kScrambleMaxKeyChars).
inline constexpr int kScrambleMultiplier = 7;
inline constexpr int kScrambleDivisor = 64;
inline constexpr int kScrambleMaxKeyChars = 8;

enum class Scramble { encode, decode };

// Adds shift 1, 2, ..., k, 1, ... to the successive characters of `text` (subtracts them when
// decoding), keeping the low 16 bits. An empty key returns `text` unchanged; decoding undoes
// encoding with the same key. An encoded text may hold control characters or lone surrogates,
// which a text file cannot carry.
QString scrambleText(const QString& text, const QString& key, Scramble direction);

}  // namespace velka
