/*
 * Checks three conversions to capitals against fixed strings: Greek without accents, Greek written
 * in Latin letters, and an upper-casing that keeps the length. The first two run tables of UTF-8
 * cases, and a failure prints the input.
 */
#include "util/greek_text.h"

#include <gtest/gtest.h>

namespace velka {
namespace {

struct Case {
    const char* input;
    const char* expected;
};

TEST(NormalizeGreekUpper, GivesAccentFreeCapitals) {
    const Case cases[] = {
        {"Καφές", "ΚΑΦΕΣ"},
        {"προϊόν", "ΠΡΟΙΟΝ"},
        {"Άρτος", "ΑΡΤΟΣ"},
        {"ΆΈΉΊΎΏΌ", "ΑΕΗΙΥΩΟ"},
        {"άέήίύώό", "ΑΕΗΙΥΩΟ"},
        {"ΪϊϋΫ", "ΙΙΥΥ"},
        {"ςσΣ", "ΣΣΣ"},
        {"coca-cola 0,5l", "COCA-COLA 0,5L"},
        {"ΐΰ", "ΐΰ"},          // dialytika with tonos: not in the table, no single capital
        {"straße", "STRAßE"},  // one character to one character
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(normalizeGreekUpper(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.input;
}

TEST(TransliterateGreek, WritesGreekInLatinCapitals) {
    const Case cases[] = {
        {"Θεσσαλονίκη", "8ESSALONIKH"},   {"Ψωμί", "PSWMI"},
        {"ξύλο 2kg", "KSYLO 2KG"},        {"ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ", "ABGDEZH8IKLMNKSOPRSTYFXPSW"},
        {"ςάέήίόύώϊϋΐΰ", "SAEHIOYWIYIY"}, {"a-b/c", "A-B/C"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(transliterateGreek(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.input;
}

TEST(UpperCaseOneToOne, KeepsTheLengthAlsoForSurrogatePairs) {
    const QString deseret = QString::fromUcs4(U"\U00010428x");  // DESERET SMALL LETTER LONG I
    EXPECT_EQ(upperCaseOneToOne(deseret), QString::fromUcs4(U"\U00010400X"));
    // A high surrogate with no low one after it stays as it is, and the letter behind it is still
    // raised.
    const QString lone = QString(QChar(0xD801)) + QLatin1Char('a');
    EXPECT_EQ(upperCaseOneToOne(lone), QString(QChar(0xD801)) + QLatin1Char('A'));
}

}  // namespace
}  // namespace velka
