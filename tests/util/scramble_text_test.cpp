/*
 * Checks a reversible scrambling that shifts each UTF-16 unit of a text by an amount taken from
 * the key, whose used characters repeat along the text. Encoding adds the shifts and decoding
 * subtracts them, both modulo 65536, so the length never changes and the two directions need the
 * same key.
 */
#include "util/scramble_text.h"

#include <gtest/gtest.h>

namespace velka {
namespace {

TEST(ScrambleText, AnEmptyKeyLeavesTheTextAsItIs) {
    EXPECT_EQ(scrambleText(QStringLiteral("secret"), QString(), Scramble::encode), QStringLiteral("secret"));
    EXPECT_EQ(scrambleText(QStringLiteral("secret"), QString(), Scramble::decode), QStringLiteral("secret"));
}

TEST(ScrambleText, DecodingUndoesEncodingWithTheSameKey) {
    // The last text holds a noncharacter, a null and a lone surrogate. They survive only if units
    // are handled as plain numbers, without a detour through UTF-8 or null-terminated strings.
    const QString texts[] = {QStringLiteral("admin"), QStringLiteral("Κωδικός 123!"), QString(),
                             QString(QChar(0xFFFF)) + QChar(0x0000) + QChar(0xD800)};
    const QString keys[] = {QStringLiteral("maria"), QStringLiteral("ΓΙΩΡΓΟΣ"),
                            QStringLiteral("a-very-long-login-name"), QString(QChar(0xFFFF))};
    for (const QString& key : keys) {
        for (const QString& text : texts) {
            const QString encoded = scrambleText(text, key, Scramble::encode);
            EXPECT_EQ(encoded.size(), text.size());
            // An empty text encodes to itself, so the inequality can be asked only of the others.
            if (!text.isEmpty()) {
                EXPECT_NE(encoded, text) << key.toStdString();
            }
            EXPECT_EQ(scrambleText(encoded, key, Scramble::decode), text) << key.toStdString();
        }
    }
}

TEST(ScrambleText, ShiftsFollowTheKeyAndWrapAfterItsUsedCharacters) {
    // Key "ab": k = 2, shifts 97*7/64+2 = 12 and 98*7/64+2 = 12; key "a~": 12 and 126*7/64+2 = 15.
    EXPECT_EQ(scrambleText(QStringLiteral("AAA"), QStringLiteral("a~"), Scramble::encode), QStringLiteral("MPM"));
    // Taking the shifts off again, 77 - 12 and 80 - 15 both give 65, which is 'A'. The third
    // character uses 12 once more because the two-character key starts over.
    EXPECT_EQ(scrambleText(QStringLiteral("MPM"), QStringLiteral("a~"), Scramble::decode), QStringLiteral("AAA"));
    // Only the first kScrambleMaxKeyChars characters of a key count.
    const QString longKey = QStringLiteral("abcdefghXYZ");
    EXPECT_EQ(scrambleText(QStringLiteral("password"), longKey, Scramble::encode),
              scrambleText(QStringLiteral("password"), longKey.left(kScrambleMaxKeyChars), Scramble::encode));
}

TEST(ScrambleText, KeepsTheLowSixteenBits) {
    const QString encoded = scrambleText(QString(QChar(0xFFFF)), QStringLiteral("a"), Scramble::encode);
    // 97*7/64 + 1 = 11: 0xFFFF + 11 wraps to 10.
    EXPECT_EQ(encoded, QString(QChar(10)));
}

}  // namespace
}  // namespace velka
