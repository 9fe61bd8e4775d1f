// The POS connection keys and the safety window of velka.ini: values that cannot be used name
// the key and the file to correct.
#include <gtest/gtest.h>

#include "sync/connector_settings.h"
#include "tests/support/scratch_dir.h"
#include "util/errors.h"
#include "util/ini_file.h"

namespace velka::test {
namespace {

using namespace Qt::Literals::StringLiterals;

struct KeyCase {
    const char* name;
    const char* key;
    const char* value;
    const char* says;  // empty: accepted
};

// GoogleTest finds this overload through the namespace of KeyCase and prints the case name when a
// test fails; without it the struct would be shown as raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class ConnectionKeysTest : public ::testing::TestWithParam<KeyCase> {};

// Saves a single key into the file of a scratch folder and loads from that folder, so the outcome
// hangs on that one value.
TEST_P(ConnectionKeysTest, AnUnusableValueNamesItsKeyAndFile) {
    const KeyCase& c = GetParam();
    ScratchDir dir;
    const QString file = sync::ConnectorSettings::fileIn(dir.path());
    IniReadWrite(file, u"General"_s, QString::fromUtf8(c.key), QString::fromUtf8(c.value), SettingMode::save);
    sync::ConnectorSettings settings;
    // Accepted cases must return here, because further down a load that does not throw counts as a
    // failure.
    if (*c.says == 0) {
        EXPECT_NO_THROW(settings.loadConnectionKeys(dir.path()));
        return;
    }
    try {
        settings.loadConnectionKeys(dir.path());
        FAIL() << "accepted";
    } catch (const ConvertError& e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.says))) << e.message().toStdString();
        // The key must stand in quotes with the full file path after it, so a message that gives
        // only the reason does not pass.
        EXPECT_TRUE(e.message().contains(u"\"%1\" in %2"_s.arg(QString::fromUtf8(c.key), file)))
            << e.message().toStdString();
    }
}

// The cases sit on the edges of the ranges: port 65535 passes and 65536 does not, while 0 is
// refused as a port but accepted for the window and the catch-up days. The lambda turns each case
// name into part of the test name, so names must be unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(Values, ConnectionKeysTest,
                         ::testing::Values(KeyCase{"PortNoNumber", "dbport", "30x50", "not a valid port number"},
                                           KeyCase{"PortZero", "dbport", "0", "outside 1-65535"},
                                           KeyCase{"PortTooHigh", "dbport", "65536", "outside 1-65535"},
                                           KeyCase{"PortHighest", "dbport", "65535", ""},
                                           KeyCase{"WindowNegative", "sync_window_minutes", "-5", "0 or more"},
                                           KeyCase{"WindowNoNumber", "sync_window_minutes", "an hour", "0 or more"},
                                           KeyCase{"WindowOff", "sync_window_minutes", "0", ""},
                                           KeyCase{"CatchUpNegative", "catch_up_days", "-1",
                                                   "number of days (0 or more)"},
                                           KeyCase{"CatchUpOff", "catch_up_days", "0", ""}),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST(ConnectionKeys, TheSafetyWindowDefaultsToAnHourAndIsWrittenBack) {
    ScratchDir dir;
    sync::ConnectorSettings settings;
    settings.loadConnectionKeys(dir.path());
    EXPECT_EQ(settings.syncWindowMinutes, 60);
    EXPECT_EQ(settings.catchUpDays, 7);
    // Getting 60 back instead of the placeholder passed in shows that the load itself wrote the
    // default to the file.
    EXPECT_EQ(IniReadWrite(sync::ConnectorSettings::fileIn(dir.path()), u"General"_s, u"sync_window_minutes"_s,
                           u"<none>"_s, SettingMode::restore),
              u"60"_s);
}

}  // namespace
}  // namespace velka::test
