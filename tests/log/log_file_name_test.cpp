/*
 * Checks how log file names, extensions and folders are put together, by comparing strings built
 * from values passed in. File names run through one parameterised test fed by a table of NameCase
 * rows, while the extension, log folder and application data rules each loop over their own small
 * table. The last test leaves the fixed inputs and asks the real process environment.
 */
#include "log/log_file_name.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "log/log_environment.h"

namespace velka {
namespace {

// The one-digit month, minute and second show that names pad with zeros. The 42 milliseconds
// appear in no expected name.
const QDateTime kNow(QDate(2024, 1, 15), QTime(13, 5, 9, 42));

// One row of the naming table. Texts are UTF-8 and decoded in the test; program or title stays
// empty where the scheme does not use it.
struct NameCase {
    const char* what;
    LogFileNaming format;
    int instance;
    const char* program;
    const char* title;
    const char* expected;
};

class LogFileNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(LogFileNameTest, FollowsItsScheme) {
    const NameCase& c = GetParam();
    EXPECT_EQ(logFileName(c.format, kNow, c.instance, QString::fromUtf8(c.program), QString::fromUtf8(c.title)),
              QString::fromUtf8(c.expected))
        << c.what;
}

using F = LogFileNaming;
// In a title, blanks, dashes and "OKTI" vanish and a slash becomes an underscore: "QWT
// OKTI-Sync/Pro" gives QWTSync_Pro. An underscore always follows the title, with or without an
// instance. With "Velka 1.5 Pro" everything from the dot on is lost, that underscore included.
// Cases are named by index because GoogleTest allows only letters, digits and underscores there,
// and the descriptions contain blanks.
INSTANTIATE_TEST_SUITE_P(
    Schemes, LogFileNameTest,
    testing::Values(
        NameCase{"date and time", F::perStartDateTime, 0, "velkaconnector.exe", "", "2024_01_15_13_05_09.log"},
        NameCase{"seconds directly followed by the instance", F::perStartDateTime, 2, "", "",
                 "2024_01_15_13_05_092.log"},
        NameCase{"program name", F::programName, 0, "velkaconnector.exe", "", "velkaconnector.log"},
        NameCase{"program name and instance", F::programName, 3, "velkaconnector.exe", "", "velkaconnector3.log"},
        NameCase{"program without extension", F::programName, 0, "velkaconnector", "", "velkaconnector.log"},
        NameCase{"only the last extension goes", F::programName, 0, "velka.connector.exe", "", "velka.connector.log"},
        NameCase{"negative instance is left out", F::daily, -1, "", "", "2024_01_15.log"},
        NameCase{"first running copy of the day", F::daily, 1, "", "", "2024_01_151.log"},
        NameCase{"date and program", F::dailyProgramName, 0, "velkaconnector.exe", "", "2024_01_15_velkaconnector.log"},
        NameCase{"date, program and instance", F::dailyProgramName, 2, "velkaconnector", "",
                 "2024_01_15_velkaconnector2.log"},
        NameCase{"title without blanks", F::dailyTitle, 0, "", "Velka Connector", "2024_01_15_VelkaConnector_.log"},
        NameCase{"title and instance", F::dailyTitle, 2, "", "Velka", "2024_01_15_Velka_2.log"},
        NameCase{"slash, OKTI and dashes", F::dailyTitle, 0, "", "QWT OKTI-Sync/Pro", "2024_01_15_QWTSync_Pro_.log"},
        NameCase{"a dot in the title cuts the rest", F::dailyTitle, 0, "", "Velka 1.5 Pro", "2024_01_15_Velka1.log"},
        NameCase{"Greek title", F::dailyTitle, 0, "", "Σύνδεση Βέλκα", "2024_01_15_ΣύνδεσηΒέλκα_.log"}),
    [](const testing::TestParamInfo<NameCase>& info) { return "case" + std::to_string(info.index); });

TEST(ReplaceExtension, CutsAfterTheLastDotOfTheNameOnly) {
    // A slash or colon starts a new name, so the dot in "dir.d/a" is not an extension and ".log"
    // is appended. A leading dot does count as one: ".profile" becomes just ".log".
    const std::pair<const char*, const char*> cases[] = {
        {"a.exe", "a.log"},       {"a", "a.log"},
        {"a.b.c", "a.b.log"},     {"", ".log"},
        {".profile", ".log"},     {"dir.d/a", "dir.d/a.log"},
        {"dir/a.x", "dir/a.log"}, {"c.d:a", "c.d:a.log"},
        {"name.", "name.log"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(replaceExtension(QString::fromUtf8(name), QStringLiteral(".log")), QString::fromUtf8(expected))
            << name;
}

TEST(LogFolder, LogDirectoryIsBuiltFromTheWordsOfTheTitle) {
    struct Case {
        const char* appData;
        const char* title;
        const char* expected;
    };
    // The first word of the title is one folder, and words two to five are joined into the next:
    // "Velka Connector Pro 2 x y" gives Velka/ConnectorPro2x, without the sixth word. A one-word
    // title leaves the second folder name empty, hence the double slash.
    const Case cases[] = {
        {"/data", "Velka Connector", "/data/QWT systems/Logs/Velka/Connector/"},
        {"/data/", "Velka Connector", "/data/QWT systems/Logs/Velka/Connector/"},
        {"/data", "Velka Connector Pro 2 x y", "/data/QWT systems/Logs/Velka/ConnectorPro2x/"},
        {"/data", "Velka", "/data/QWT systems/Logs/Velka//"},
        {"/data", "A  B", "/data/QWT systems/Logs/A/B/"},
        {"/data", "Velka-Sync/Pro Connector", "/data/QWT systems/Logs/VelkaSync_Pro/Connector/"},
        {"/data", "", "/data/QWT systems/Logs///"},
        {"", "Velka", "/QWT systems/Logs/Velka//"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(logFolder(LogFolder::userDataFolder, QString::fromUtf8(c.appData), QString::fromUtf8(c.title),
                            QStringLiteral("/opt/velka/")),
                  QString::fromUtf8(c.expected))
            << c.appData << " | " << c.title;
}

// Application data and title play no part here, and the closing slash is added only when it is
// missing.
TEST(LogFolder, AppDirectoryIsTheProgramFolder) {
    EXPECT_EQ(logFolder(LogFolder::programFolder, "/data", "Velka", "/opt/velka/"), "/opt/velka/");
    EXPECT_EQ(logFolder(LogFolder::programFolder, "/data", "Velka", "/opt/velka"), "/opt/velka/");
}

TEST(AppDataFolder, FallsBackFromAppDataToXdgToHome) {
    using Vars = std::map<std::string, QString>;
    // An empty APPDATA counts as not set, so the second row falls through to XDG_DATA_HOME. Only
    // HOME gets "/.local/share" appended, and with no variable at all the result is empty.
    const std::pair<Vars, QString> cases[] = {
        {{{"APPDATA", "/a"}, {"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}}, "/a"},
        {{{"APPDATA", ""}, {"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}}, "/x"},
        {{{"HOME", "/h"}}, "/h/.local/share"},
        {{}, ""},
    };
    for (const auto& [vars, expected] : cases) {
        LogEnvironment env = LogEnvironment::system();
        // The init-capture gives the lambda a plain reference to the structured binding. It stays
        // valid because env lives no longer than the loop pass.
        env.variable = [&vars = vars](const char* name) {
            const auto it = vars.find(name);
            return it == vars.end() ? QString() : it->second;
        };
        EXPECT_EQ(appDataFolder(env), expected);
    }
}

TEST(SystemEnvironment, AnswersFromTheRunningProcess) {
    const LogEnvironment env = LogEnvironment::system();
    // This ties the test to its executable's name: the binary must be called log_test, without an
    // extension.
    EXPECT_TRUE(env.programFilePath().endsWith(QStringLiteral("/log_test")));
    EXPECT_FALSE(env.applicationTitle().isEmpty());
    EXPECT_FALSE(env.userName().isEmpty());
    EXPECT_TRUE(env.now().isValid());
}

}  // namespace
}  // namespace velka
