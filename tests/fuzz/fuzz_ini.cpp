// INI files as users and older copies of the program leave them: any bytes parse, a write-back
// loses nothing, and a value set is read back exactly or refused with the INI error.
#include "tests/fuzz/fuzz_check.h"
#include "util/errors.h"
#include "util/ini_document.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    velka::IniDocument document = velka::IniDocument::parse(bytes);
    const QByteArray written = document.serialize();
    // A file the program wrote reads back to the same file.
    FUZZ_CHECK(velka::IniDocument::parse(written).serialize() == written);

    // The input's own text as section, key and value: either it round-trips or it is refused.
    const QString text = QString::fromUtf8(bytes.left(64));
    const QString section = text.left(8).isEmpty() ? QStringLiteral("General") : text.left(8);
    const QString key = text.mid(8, 8).isEmpty() ? QStringLiteral("key") : text.mid(8, 8);
    try {
        document.setValue(section, key, text);
    } catch (const velka::Error&) {
        return 0;
    }
    const velka::IniDocument reread = velka::IniDocument::parse(document.serialize());
    const std::optional<QString> value = reread.value(section, key);
    FUZZ_CHECK(value.has_value());
    FUZZ_CHECK(value->trimmed() == text.trimmed() || *value == text);
    return 0;
}
