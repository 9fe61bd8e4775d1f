/*
 * Drives IniReadWrite in its two modes against a real file in a scratch folder, comparing both the
 * returned value and the exact bytes left on disk. Restore returns a stored value or else writes
 * the default and returns that; save replaces or adds a value. A write puts the whole file into
 * one form, with a BOM in front and a blank line after each section, so the byte comparisons also
 * tell whether a write took place.
 */
#include "util/ini_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "tests/support/scratch_dir.h"
#include "util/errors.h"

namespace velka {
namespace {

// Most inputs are written without these bytes, so their presence in the result marks a rewrite.
const QByteArray kBom("\xEF\xBB\xBF");

class IniFileTest : public ::testing::Test {
protected:
    // The fourth argument of IniReadWrite changes meaning with the mode: here it is the default,
    // in save the new value. A restore can therefore change the file too.
    QString restore(const QString& section, const QString& key, const QString& fallback) {
        return IniReadWrite(path_, section, key, fallback, SettingMode::restore);
    }
    QString save(const QString& section, const QString& key, const QString& value) {
        return IniReadWrite(path_, section, key, value, SettingMode::save);
    }
    void write(const QByteArray& bytes) { test::writeFileBytes(path_, bytes); }
    QByteArray contents() const { return test::readFileBytes(path_); }

    // Must stay above path_, whose initializer calls it; members are initialized in the order of
    // declaration.
    test::ScratchDir dir_;
    QString path_ = dir_.file(QStringLiteral("settings.ini"));
};

TEST_F(IniFileTest, SaveToAMissingFileCreatesItWithOneSectionAndKey) {
    EXPECT_EQ(save(QStringLiteral("General"), QStringLiteral("Logs"), QStringLiteral("1")), QString());
    EXPECT_EQ(contents(), kBom + "[General]\nLogs=1\n\n");
}

// The new key goes in before the blank line that closes its section, so it cannot end up under
// [Other].
TEST_F(IniFileTest, RestoreOfAMissingKeyStoresTheDefaultAtTheEndOfItsSection) {
    write("[General]\na=1\n\n[Other]\nb=2\n\n");
    EXPECT_EQ(restore(QStringLiteral("General"), QStringLiteral("new"), QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_EQ(contents(), kBom + "[General]\na=1\nnew=x\n\n[Other]\nb=2\n\n");
}

TEST_F(IniFileTest, RestoreOfAMissingSectionAddsItAtTheEndOfTheFile) {
    write("[General]\na=1\n");
    EXPECT_EQ(restore(QStringLiteral("DB"), QStringLiteral("server"), QStringLiteral("localhost")),
              QStringLiteral("localhost"));
    EXPECT_EQ(contents(), kBom + "[General]\na=1\n\n[DB]\nserver=localhost\n\n");
}

// An empty value counts as missing for restore, but its line is filled in place, ahead of other=2,
// and not added again at the end.
TEST_F(IniFileTest, RestoreOfAnEmptyValueStoresTheDefaultOverIt) {
    write("[General]\nLogs=\nother=2\n");
    EXPECT_EQ(restore(QStringLiteral("General"), QStringLiteral("Logs"), QStringLiteral("1")), QStringLiteral("1"));
    EXPECT_EQ(contents(), kBom + "[General]\nLogs=1\nother=2\n\n");
}

TEST_F(IniFileTest, RestoreWithAnEmptyDefaultStillCreatesTheFileAndTheKey) {
    EXPECT_EQ(restore(QStringLiteral("General"), QStringLiteral("path"), QString()), QString());
    EXPECT_EQ(contents(), kBom + "[General]\npath=\n\n");
}

// Three spaces are a value, not an empty one, so the default d is neither returned nor stored.
TEST_F(IniFileTest, RestoreOfAPresentValueNeverTouchesTheFile) {
    // Neither canonical form nor BOM: a rewrite would show.
    const QByteArray original = "\r\n[General]\r\n\r\nspaces=   \r\nname=Γιώργος\r\n";
    write(original);
    EXPECT_EQ(restore(QStringLiteral("General"), QStringLiteral("spaces"), QStringLiteral("d")), QStringLiteral("   "));
    EXPECT_EQ(restore(QStringLiteral("General"), QStringLiteral("name"), QStringLiteral("d")),
              QStringLiteral("Γιώργος"));
    EXPECT_EQ(contents(), original);
}

// The key survives with an empty value, which a later restore with a default would fill again.
TEST_F(IniFileTest, SaveOfAnEmptyValueKeepsTheKeyWithNothingAfterTheEqualsSign) {
    write("[General]\nLogs=1\n");
    EXPECT_EQ(save(QStringLiteral("General"), QStringLiteral("Logs"), QString()), QString());
    EXPECT_EQ(contents(), kBom + "[General]\nLogs=\n\n");
}

TEST_F(IniFileTest, SectionAndKeyNamesIgnoreCase) {
    write("[General]\nLogs=0\n");
    EXPECT_EQ(restore(QStringLiteral("general"), QStringLiteral("logs"), QStringLiteral("1")), QStringLiteral("0"));
    // The match ignores case but the line keeps the spelling of the file: saving LOGS changes
    // Logs=0 to Logs=2 and adds no second key.
    save(QStringLiteral("GENERAL"), QStringLiteral("LOGS"), QStringLiteral("2"));
    EXPECT_EQ(contents(), kBom + "[General]\nLogs=2\n\n");
    // Case is ignored beyond ASCII too, including the accented Greek ή and ί.
    save(QStringLiteral("Γενικά"), QStringLiteral("κλειδί"), QStringLiteral("1"));
    EXPECT_EQ(restore(QStringLiteral("ΓΕΝΙΚΆ"), QStringLiteral("ΚΛΕΙΔΊ"), QString()), QStringLiteral("1"));
}

// Spaces around the key name are dropped while those of the value stay: "  key = a=b " gives the
// name "key" and the value " a=b ".
TEST_F(IniFileTest, TheValueIsEverythingAfterTheFirstEqualsSign) {
    write("[General]\n  key = a=b \nurl=http://x/?q=1\n");
    EXPECT_EQ(restore(QStringLiteral("General"), QStringLiteral("key"), QString()), QStringLiteral(" a=b "));
    EXPECT_EQ(restore(QStringLiteral("General"), QStringLiteral("url"), QString()), QStringLiteral("http://x/?q=1"));
    save(QStringLiteral("General"), QStringLiteral("key"), QStringLiteral("c=d"));
    EXPECT_EQ(restore(QStringLiteral("General"), QStringLiteral("key"), QString()), QStringLiteral("c=d"));
}

TEST_F(IniFileTest, ReadsAnyLineEndAndAFileWithoutFinalLineBreak) {
    // Covers LF, CRLF, a lone CR, and a BOM with mixed line ends; each file stops right after b=2.
    const QByteArray files[] = {"[S]\na=1\nb=2", "[S]\r\na=1\r\nb=2", "[S]\ra=1\rb=2", kBom + "[S]\na=1\r\nb=2"};
    for (const QByteArray& file : files) {
        write(file);
        EXPECT_EQ(restore(QStringLiteral("S"), QStringLiteral("a"), QString()), QStringLiteral("1"))
            << file.toStdString();
        EXPECT_EQ(restore(QStringLiteral("S"), QStringLiteral("b"), QString()), QStringLiteral("2"))
            << file.toStdString();
    }
}

// The CRLF of the input is used for the added key and for the closing blank line as well.
TEST_F(IniFileTest, AWriteBackKeepsTheLineEndOfTheFile) {
    write("[S]\r\na=1\r\n");
    save(QStringLiteral("S"), QStringLiteral("b"), QStringLiteral("2"));
    EXPECT_EQ(contents(), kBom + "[S]\r\na=1\r\nb=2\r\n\r\n");
}

TEST_F(IniFileTest, AWriteBackKeepsCommentsLinesWithoutEqualsAndDuplicates) {
    write(
        "; written by hand\n"
        "[General]\n"
        "; the log\n"
        "Logs=1\n"
        "no equals sign here\n"
        "Logs=duplicate\n"
        "[general]\n"
        "Logs=second section\n"
        "extra=3\n");
    // Only the first section of a name is searched. The extra=3 under [general] is not found, so
    // the default d is stored in [General].
    EXPECT_EQ(restore(QStringLiteral("General"), QStringLiteral("extra"), QStringLiteral("d")), QStringLiteral("d"));
    // Among duplicate keys the first one is changed, and Logs=duplicate stays as it was.
    save(QStringLiteral("General"), QStringLiteral("Logs"), QStringLiteral("0"));
    EXPECT_EQ(contents(), kBom +
                              "; written by hand\n\n"
                              "[General]\n; the log\nLogs=0\nno equals sign here\nLogs=duplicate\nextra=d\n\n"
                              "[general]\nLogs=second section\nextra=3\n\n");
    EXPECT_EQ(restore(QStringLiteral("general"), QStringLiteral("logs"), QString()), QStringLiteral("0"));
}

// Each of the three bad bytes reads as one U+FFFD. Saving another key must write back the original
// bytes, since encoding the decoded text would replace them for good.
TEST_F(IniFileTest, InvalidUtf8ReadsAsReplacementCharactersAndIsWrittenBackAsItWas) {
    const QByteArray oddLine = "name=caf\xE9 \xFF\xFE";
    write("[S]\n" + oddLine + "\n");
    EXPECT_EQ(restore(QStringLiteral("S"), QStringLiteral("name"), QString()),
              QStringLiteral("caf\uFFFD \uFFFD\uFFFD"));
    save(QStringLiteral("S"), QStringLiteral("other"), QStringLiteral("ά"));
    EXPECT_EQ(contents(), kBom + "[S]\n" + oddLine + "\nother=" + QStringLiteral("ά").toUtf8() + "\n\n");
}

TEST_F(IniFileTest, AHundredKilobyteValueGoesInAndComesBack) {
    // U+03A9 takes two bytes in UTF-8, so the value fills 204,800 bytes. The second save makes the
    // long line pass through a read and a write back.
    const QString big(100 * 1024, QChar(0x03A9));
    save(QStringLiteral("S"), QStringLiteral("big"), big);
    save(QStringLiteral("S"), QStringLiteral("after"), QStringLiteral("1"));
    EXPECT_EQ(restore(QStringLiteral("S"), QStringLiteral("big"), QString()), big);
    EXPECT_EQ(restore(QStringLiteral("S"), QStringLiteral("after"), QString()), QStringLiteral("1"));
}

TEST_F(IniFileTest, NamesAndValuesAFileLineCannotHoldAreRefusedAndTheFileStaysAsItWas) {
    write("[S]\na=1\n");
    // Each case would break the line format. A key a=b, for example, would read back as key a with
    // value b=1, because the first equals sign ends the name.
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"S", "a", "two\nlines"}, {"S", "a", "cr\rhere"}, {"S", "a=b", "1"},        {"S", "[a]", ""},
        {"S", ";a", "1"},         {"S\nT", "a", "1"},     {"S", "new\r\nkey", "1"},
    };
    for (const auto& c : cases) {
        try {
            save(QString::fromUtf8(c.section), QString::fromUtf8(c.key), QString::fromUtf8(c.value));
            ADD_FAILURE() << c.key << " = " << c.value << " was accepted";
        } catch (const Error& e) {
            EXPECT_EQ(e.className(), QStringLiteral("EIniFileException"));
        }
        // The missing BOM shows that the refusal came before any write.
        EXPECT_EQ(contents(), QByteArray("[S]\na=1\n"));
    }
    // A lone surrogate has no UTF-8 form, so it could not be read back as it was given.
    EXPECT_THROW(save(QStringLiteral("S"), QStringLiteral("a"), QString(QChar(0xD800))), Error);
}

// Restore has to create the file to store its default, so the error is one of creating. The parent
// folders are not made on the way.
TEST_F(IniFileTest, RestoreInAMissingFolderRaisesAFileErrorNamingThePath) {
    const QString missing = dir_.file(QStringLiteral("no/such/folder/velka.ini"));
    try {
        IniReadWrite(missing, QStringLiteral("General"), QStringLiteral("Logs"), QStringLiteral("1"),
                     SettingMode::restore);
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_TRUE(e.message().contains(missing)) << e.message().toStdString();
        EXPECT_EQ(e.className(), QStringLiteral("EFCreateError"));
    }
    EXPECT_FALSE(QFileInfo::exists(dir_.file(QStringLiteral("no"))));
}

// Something exists at the path here, so the failure is one of opening, not of creating as with a
// missing folder.
TEST_F(IniFileTest, AFolderWhereTheFileShouldBeCannotBeRead) {
    const QString folder = dir_.file(QStringLiteral("folder.ini"));
    ASSERT_TRUE(QDir().mkdir(folder));
    EXPECT_THROW(IniReadWrite(folder, QStringLiteral("S"), QStringLiteral("k"), QString(), SettingMode::restore),
                 FileOpenError);
}

}  // namespace
}  // namespace velka
