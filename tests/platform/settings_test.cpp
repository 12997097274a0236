#include "platform/settings.h"

#include <gtest/gtest.h>

#include "tests/support/datadir.h"

namespace platform {
namespace {

TEST(Settings, ParsesKeysAndReportsBadLinesByNumber) {
    std::vector<SettingsProblem> problems;
    const Settings s = ParseSettings(
        "; office defaults\r\n"
        "City = Springfield\n"
        "STATE=IL\n"
        "zip = 62701\n"
        "\n"
        "printer = | lp -o raw\n"
        "sound = Off\n"
        "colour = blue\n"
        "state = Illinois\n"
        "just text\n"
        "sound = loud\n"
        "printer = |  \n",
        problems);
    EXPECT_EQ(s.city, "Springfield");
    EXPECT_EQ(s.state, "IL");
    EXPECT_EQ(s.zip, "62701");
    EXPECT_EQ(s.printer, "| lp -o raw");
    EXPECT_FALSE(s.sound);
    ASSERT_EQ(problems.size(), 5u);
    EXPECT_EQ(problems[0].line, 8);
    EXPECT_EQ(problems[1].line, 9);
    EXPECT_EQ(problems[1].message, "state is longer than 2 characters");
    EXPECT_EQ(problems[2].line, 10);
    EXPECT_EQ(problems[3].line, 11);
    EXPECT_EQ(problems[4].line, 12);
}

class SettingsFile : public support::DataDirTest {};

TEST_F(SettingsFile, MissingFileGivesBuiltInValues) {
    std::vector<SettingsProblem> problems;
    const Settings s = LoadSettings(problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(s.printer, "PRINTER.PRN");
    EXPECT_TRUE(s.sound);
    EXPECT_EQ(s.city, "");

    WriteFile("taly15.ini", "zip=12345");
    EXPECT_EQ(LoadSettings(problems).zip, "12345");
}

}  // namespace
}  // namespace platform
