// The conversions of the single- and multi-byte Firebird character sets (WIN1253, ISO8859_7,
// DOS737...): iconv on Linux (text_codec_iconv.cpp), the system's code pages on Windows
// (text_codec_windows.cpp). For text_codec.cpp only.
#pragma once

#include <QByteArray>
#include <QString>

namespace velka::db {

// Opens the two conversions of the set named `upper` (upper case); false when there is none.
bool openCharsetConverters(const QString& upper, void** toSet, void** fromSet);
void closeCharsetConverters(void* toSet, void* fromSet);

// `text` in the set; `badIndex` gets the index of the first character the set cannot hold
// (the result is then empty), else -1.
QByteArray encodeToCharset(void* toSet, const QString& text, qsizetype* badIndex);

// `bytes` of the set as text; invalid bytes become U+FFFD.
QString decodeFromCharset(void* fromSet, const QByteArray& bytes);

}  // namespace velka::db
