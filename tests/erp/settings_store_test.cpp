// The settings store: file names of both back ends, the INI back end with its escaping, and
// the database back end's rows, write-back and clean-up on a real ERP database.
#include "erp/settings_store.h"

#include "tests/support/erp_flavour.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/template_database.h"
#include "tests/support/test_database.h"
#include "util/ini_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <memory>

namespace velka::test {
namespace {

using erp::SettingsStore;

// Drives a SettingsStore over a scratch folder and, for the row tests, over a fresh ERP database
// copied into it. A test sets the fixture's fields, then builds the store with makeStore, which
// hands over the addresses of those fields. accessSetting either saves a value or restores it,
// falling back to the given default. In file mode the value is on disk when the call returns; in
// row mode loadRows comes first and edits reach the table in flush. Results are also checked past
// the store, with loadIniFile or a direct query.
class SettingsStoreTest : public ::testing::Test {
protected:
    // File names are made by plain concatenation, so both folder strings must end with a slash.
    // personal/ has to exist already because the callback given to the store uses mkdir, which
    // creates one level only.
    void SetUp() override {
        dataFolder = home.path();
        personalFolder = dataFolder + QStringLiteral("personal/tester/");
        QDir().mkpath(personalFolder);
    }

    SettingsStore& makeStore(const QString& profile = {}, const QString& user = QStringLiteral("tester")) {
        store = std::make_unique<SettingsStore>(
            connection, SettingsStore::Scope{&settingsInFiles, &dataFolder, &personalFolder, &erpUserNumber, user,
                                             profile, [](const QString& folder) { return QDir().mkdir(folder); }});
        return *store;
    }

    ScratchDir home;
    QString dataFolder, personalFolder;
    bool settingsInFiles = true;
    qint32 erpUserNumber = -1;
    db::Connection connection;
    // Declared last and so destroyed first, while the connection and the strings whose addresses
    // it received still exist.
    std::unique_ptr<SettingsStore> store;
};

// --- File names ----------------------------------------------------------------------------

struct FileCase {
    const char* name;
    const char* profile;
    const char* file;     // "#", "W" (dataFolder + settings.ini) or "P" (personalFolder + settings.ini)
    const char* iniFile;  // relative to dataFolder
    const char* rowName;
};

class SettingsFileNameTest : public SettingsStoreTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(SettingsFileNameTest, BothBackEndsNameTheFileByTheProfileRules) {
    const FileCase& c = GetParam();
    makeStore(QString::fromLatin1(c.profile));
    const QString file = QString::fromLatin1(c.file);
    const QString name = file == QLatin1String("W")   ? dataFolder + QStringLiteral("settings.ini")
                         : file == QLatin1String("P") ? personalFolder + QStringLiteral("settings.ini")
                                                      : file;
    EXPECT_EQ(store->iniFileFor(name), dataFolder + QString::fromLatin1(c.iniFile));
    EXPECT_EQ(store->rowNameFor(name), QString::fromLatin1(c.rowName));
}

// How a profile enters the name depends on its kind. For the shared file _nw is appended in both
// back ends, while shop2 gives the file personal/shop2/shop2settings.ini but the row name
// settings.inishop2. For "#" the row name is user, dot, profile, as in tester.shop2. A profile of
// two spaces counts as none.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFileNameTest,
    ::testing::Values(FileCase{"UserDefault", "", "#", "personal/tester/settings.ini", "tester."},
                      FileCase{"PersonalFile", "", "P", "personal/tester/settings.ini", "tester.settings.ini"},
                      FileCase{"SharedFile", "", "W", "settings.ini", "settings.ini"},
                      FileCase{"BlankProfile", "  ", "W", "settings.ini", "settings.ini"},
                      FileCase{"NoWindowsShared", "_nw", "W", "settings.ini_nw", "settings.ini_nw"},
                      FileCase{"NoWindowsUserDefault", "_nw", "#", "personal/tester/settings.ini_nw", "tester._nw"},
                      FileCase{"NamedProfileUserDefault", "shop2", "#", "personal/shop2/settings.ini", "tester.shop2"},
                      FileCase{"NamedProfileShared", "shop2", "W", "personal/shop2/shop2settings.ini",
                               "settings.inishop2"}),
    [](const auto& info) { return std::string(info.param.name); });

// SetUp made only personal/tester/, so the save needs personal/shop2/ to be created through the
// folder callback. No flush follows: the file must already hold the value.
TEST_F(SettingsStoreTest, NamedProfileCreatesItsFolder) {
    makeStore(QStringLiteral("shop2"));
    store->accessSetting(QStringLiteral("#"), QStringLiteral("General"), QStringLiteral("k"), QStringLiteral("v"),
                         SettingMode::save);
    EXPECT_EQ(loadIniFile(dataFolder + QStringLiteral("personal/shop2/settings.ini")).value("General", "k"),
              QStringLiteral("v"));
}

// --- File back end -------------------------------------------------------------------------

TEST_F(SettingsStoreTest, FileRestoreOfAMissingKeyReturnsAndWritesTheDefault) {
    makeStore();
    EXPECT_EQ(store->accessSetting("#", "General", "hidewinborder", "0", SettingMode::restore), QStringLiteral("0"));
    EXPECT_EQ(loadIniFile(personalFolder + QStringLiteral("settings.ini")).value("General", "hidewinborder"),
              QStringLiteral("0"));
    // save returns an empty string, not the value. The default 0 passed next must lose against the
    // stored 1.
    EXPECT_EQ(store->accessSetting("#", "General", "hidewinborder", "1", SettingMode::save), QString());
    EXPECT_EQ(store->accessSetting("#", "General", "hidewinborder", "0", SettingMode::restore), QStringLiteral("1"));
}

TEST_F(SettingsStoreTest, FileValuesKeepTheirLineBreaksAsCarriageReturns) {
    makeStore();
    const QString W = dataFolder + QStringLiteral("settings.ini");
    store->accessSetting(W, "email", "Sender", "line 1\r\nline 2\rline 3", SettingMode::save);
    // A CR LF pair and a lone CR each become one backslash-plus, which keeps the value on a single
    // INI line. Reading turns the mark into a CR alone, so the LF does not come back.
    EXPECT_EQ(loadIniFile(W).value("email", "Sender"), QStringLiteral("line 1\\+line 2\\+line 3"));
    EXPECT_EQ(store->accessSetting(W, "email", "Sender", "", SettingMode::restore),
              QStringLiteral("line 1\rline 2\rline 3"));

    store->accessSetting(W, "email", "Reply", "a\\+b", SettingMode::save);
    EXPECT_EQ(store->accessSetting(W, "email", "Reply", "", SettingMode::restore), QStringLiteral("a\rb"));
}

// --- Database back end ---------------------------------------------------------------------

// On each ERP flavour: the programs' own "settings" table (numbered by a trigger) and the bare
// five columns without key, generator or trigger, in UTF8 and the Greek single-byte sets.
class SettingsRowsTest : public SettingsStoreTest, public ::testing::WithParamInterface<ErpFlavour> {
protected:
    // The base SetUp comes first because it prepares the folder paths. The file must be copied and
    // the parameters set before open; rows of one test cannot reach another, as the copy is new.
    void SetUp() override {
        SettingsStoreTest::SetUp();
        settingsInFiles = false;
        erpUserNumber = 7;
        const QString path = home.file(QStringLiteral("erp.fdb"));
        copyFreshErpDatabase(GetParam(), path);
        connection.params() = erpParams(GetParam(), path);
        connection.open();
    }
    void TearDown() override {
        store.reset();
        connection.close();
    }

    // Writes past the store, so rows must be in place before loadRows. Bound parameters let
    // apostrophes and Greek letters through; an invalid QVariant as user is stored as NULL.
    void row(const QString& pc, const QString& root, const QString& key, const QString& value,
             const QVariant& user = {}) {
        connection.execute(
            QStringLiteral(
                "insert into \"settings\" (\"pc\", \"root\", \"key\", \"initext\", \"user\") values (?,?,?,?,?)"),
            {pc, root, key, value, user});
    }
    // "pc|root|key|value|user" of every table row, sorted.
    QStringList tableRows() {
        QStringList rows;
        // The cast caps initext at 1000 characters, so test values must stay shorter. Without
        // "order by" SQL promises no row order; hence the sort, and expected lists must be written
        // sorted.
        auto cursor = connection.openCursor(QStringLiteral(
            "select \"pc\", \"root\", \"key\", cast(\"initext\" as varchar(1000)), \"user\" from \"settings\""));
        while (cursor->fetch())
            rows << QStringLiteral("%1|%2|%3|%4|%5")
                        .arg(cursor->value(0).toString(), cursor->value(1).toString(), cursor->value(2).toString(),
                             cursor->value(3).toString(),
                             cursor->value(4).isValid() ? cursor->value(4).toString() : QStringLiteral("null"));
        rows.sort();
        return rows;
    }
};

INSTANTIATE_TEST_SUITE_P(Erp, SettingsRowsTest, everyErp(), erpFlavourName);

TEST_P(SettingsRowsTest, EmptyTableGivesDefaultsAndWritesOnlyWhatWasSaved) {
    makeStore().loadRows();
    // Unlike in the file back end, restoring an absent key writes nothing: vat_prefix is not among
    // the rows checked below.
    EXPECT_EQ(store->accessSetting(dataFolder + "settings.ini", "General", "vat_prefix", "EL", SettingMode::restore),
              "EL");
    EXPECT_EQ(store->accessSetting("#", "General", "Theme", "dark", SettingMode::save), QString());
    // Section and key are matched without regard to case and stored in lower case, so the three
    // spellings here share one row.
    EXPECT_EQ(store->accessSetting("#", "GENERAL", "theme", "", SettingMode::restore), "dark");
    store->accessSetting("#", "general", "THEME", "Φθινόπωρος", SettingMode::save);  // edits the appended row
    store->flush();
    EXPECT_EQ(tableRows(), QStringList{"tester.|general|theme|Φθινόπωρος|7"});

    // The next run reads the Greek value back as it was written.
    makeStore().loadRows();
    EXPECT_EQ(store->accessSetting("#", "General", "theme", "", SettingMode::restore), "Φθινόπωρος");
}

TEST_P(SettingsRowsTest, StoredEmptyValueReadsEmpty) {
    row("settings.ini", "general", "currencyseparator", "");
    makeStore().loadRows();
    EXPECT_EQ(
        store->accessSetting(dataFolder + "settings.ini", "General", "currencyseparator", ",", SettingMode::restore),
        "");
}

TEST_P(SettingsRowsTest, LoadsSharedFilesThisUsersFilesAndBridgeOnly) {
    row("settings.ini", "general", "a", "shared");
    row("SETTINGS.INIshop2", "general", "a", "profile");
    row("o'brien.", "general", "a", "mine");
    row("o'brien.settings.ini", "general", "b", "mine too");
    row("other.", "general", "a", "not mine");
    row("bridge.ini", "x", "y", "bridge");
    row("velka.ini", "x", "y", "other file");
    makeStore({}, QStringLiteral("O'Brien")).loadRows();
    // Five of seven rows are read: the two settings.ini names, whatever their case or profile
    // suffix, the two starting with o'brien. and bridge.ini. The apostrophe in the user name must
    // not break the selection.
    EXPECT_EQ(store->rowCount(), 5);
    EXPECT_EQ(store->accessSetting("#", "General", "a", "default", SettingMode::restore), "mine");
}

TEST_P(SettingsRowsTest, TheEditedRowIsTheRowUpdatedAmongRowsOfTheSameKey) {
    row("settings.ini", "general", "k", "first");
    row("settings.ini", "general", "k", "second");
    row("settings.ini", "general", "other", "x");
    makeStore().loadRows();
    EXPECT_EQ(store->accessSetting(dataFolder + "settings.ini", "General", "k", "", SettingMode::restore), "first");
    store->accessSetting(dataFolder + "settings.ini", "General", "k", "changed", SettingMode::save);
    // Two saves before one flush: the table still holds "first", not "changed", when the edit is
    // written, so the row has to be found by what was loaded, not by the value in between.
    store->accessSetting(dataFolder + "settings.ini", "General", "k", "changed again", SettingMode::save);
    store->flush();
    EXPECT_EQ(tableRows(), (QStringList{"settings.ini|general|k|changed again|null",
                                        "settings.ini|general|k|second|null", "settings.ini|general|other|x|null"}));
}

// All five columns are equal, so an update that merely compared values would hit both rows.
// Exactly one may change, and it keeps user 3 instead of taking the current 7.
TEST_P(SettingsRowsTest, OneOfTwoIdenticalRowsIsUpdated) {
    row("settings.ini", "general", "k", "same", 3);
    row("settings.ini", "general", "k", "same", 3);
    makeStore().loadRows();
    store->accessSetting(dataFolder + "settings.ini", "General", "k", "new", SettingMode::save);
    store->flush();
    EXPECT_EQ(tableRows(), (QStringList{"settings.ini|general|k|new|3", "settings.ini|general|k|same|3"}));
}

TEST_P(SettingsRowsTest, EditedRowChangedElsewhereFoldsDoublesAndWritesOnTheOneRowOfTheKey) {
    row("settings.ini", "general", "k", "old");
    row("settings.ini", "general", "k", "older");
    makeStore().loadRows();
    store->accessSetting(dataFolder + "settings.ini", "General", "k", "new", SettingMode::save);
    store->accessSetting(dataFolder + "settings.ini", "General", "added", "value", SettingMode::save);
    // Another workstation changed the row this run edited.
    connection.execute(QStringLiteral("update \"settings\" set \"initext\" = 'theirs' where \"initext\" = 'old'"));
    // No row holds "old" any more. The rows "theirs" and "older" are reduced to one, which gets
    // "new" and keeps its NULL user; the added key still goes in, with user 7.
    store->flush();
    EXPECT_EQ(tableRows(), (QStringList{"settings.ini|general|added|value|7", "settings.ini|general|k|new|null"}));
}

TEST_P(SettingsRowsTest, NothingChangedWritesNothing) {
    row("settings.ini", "general", "k", "v");
    row("settings.ini", "general", "k", "v");
    makeStore().loadRows();
    // A restore marks nothing as edited, and doubles alone do not make flush clean up.
    store->accessSetting(dataFolder + "settings.ini", "General", "k", "", SettingMode::restore);
    store->flush();
    EXPECT_EQ(tableRows().size(), 2);
}

TEST_P(SettingsRowsTest, DeleteSettingsDoublesKeepsOneRowPerKeyWithTheLastGroupsValue) {
    row("settings.ini", "general", "k", "common", 1);
    row("settings.ini", "general", "k", "common", 1);
    row("settings.ini", "general", "k", "rare");
    row("tester.", "general", "quote", "it's");
    row("tester.", "general", "quote", "it's");
    // Works on the table directly, without loadRows or flush. For k there are two rows "common"
    // with user 1 and one "rare" without a user; "rare" wins as the last group, so frequency does
    // not decide.
    makeStore().deleteDuplicateSettings();
    QStringList rows = tableRows();
    rows.sort();
    EXPECT_EQ(rows, (QStringList{"settings.ini|general|k|rare|null", "tester.|general|quote|it's|null"}));
}

TEST_P(SettingsRowsTest, FileBackEndFlushTouchesNoTable) {
    settingsInFiles = true;
    makeStore();
    store->flush();
    EXPECT_TRUE(tableRows().isEmpty());
}

}  // namespace
}  // namespace velka::test
