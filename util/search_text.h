// Search text typed by the user, shaped for SQL patterns. The results go into LIKE and
// SIMILAR TO patterns; callers still pass them as statement parameters. Pure; never raise.
#pragma once

#include <QString>
#include <QStringList>

namespace velka {

// True for the characters that user searches treat as punctuation: space - " ' + * , . = # / \.
bool isSearchPunctuation(QChar c);

// Every punctuation character becomes "%", so that any punctuation typed matches any run of
// characters in a LIKE pattern.
QString punctToWildcard(const QString& s);

// Removes every punctuation character, then trims characters U+0020 and below from both ends.
QString stripPunctuation(const QString& s);

// A SIMILAR TO pattern: each character of `s` becomes the first line of `groups` that holds it
// (a line of a language file such as "[αάΑΆ]"), or itself when no line does; then every
// apostrophe is doubled.
QString expandSearchPattern(const QStringList& groups, const QString& s);

}  // namespace velka
