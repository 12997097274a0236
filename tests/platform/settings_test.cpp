/*
 * Checks how settings text becomes a Settings value, first from a string, then from files named
 * relative to the current directory. Parsing and loading return the values and add what they
 * reject to a list of problems, so good lines count even beside bad ones. Reloading works on the
 * shared settings() instead and, in the cases here, replaces it whole or not at all.
 */
#include "platform/settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <utility>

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
        "printer = |  \n"
        "Backup = /media/usb/office books\n"
        "autoskip = sometimes\n"
        "AutoSkip = No\n",
        problems);
    EXPECT_EQ(s.city, "Springfield");
    EXPECT_EQ(s.state, "IL");
    EXPECT_EQ(s.zip, "62701");
    EXPECT_EQ(s.printer, "| lp -o raw");
    EXPECT_FALSE(s.sound);
    EXPECT_EQ(s.backup, "/media/usb/office books");
    EXPECT_FALSE(s.autoskip);
    // Stops on a wrong count, since the indexing below could run past the end.
    ASSERT_EQ(problems.size(), 6u);
    EXPECT_EQ(problems[0].line, 8);
    EXPECT_EQ(problems[1].line, 9);
    EXPECT_EQ(problems[1].message, "state is longer than 2 characters");
    EXPECT_EQ(problems[2].line, 10);
    EXPECT_EQ(problems[3].line, 11);
    EXPECT_EQ(problems[4].line, 12);
    EXPECT_EQ(problems[5].line, 14);
    EXPECT_EQ(problems[5].message, "autoskip is on or off");
}

class SettingsFile : public support::DataDirTest {};

TEST_F(SettingsFile, MissingFileGivesBuiltInValues) {
    std::vector<SettingsProblem> problems;
    const Settings s = LoadSettings(problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(s.printer, "PRINTER.PRN");
    EXPECT_TRUE(s.sound);
    EXPECT_TRUE(s.autoskip);
    EXPECT_EQ(s.city, "");

    WriteFile("taly15.ini", "zip=12345");
    EXPECT_EQ(LoadSettings(problems).zip, "12345");
}

// What is not a plain file is said once and never opened: a FIFO would wait for a writer.
TEST_F(SettingsFile, AnUnreadableFileIsReportedAndTheBuiltInValuesUsed) {
    // ASSERT_EQ needs a function returning void, hence the type of the makers.
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"directory", [] { ASSERT_EQ(mkdir("TALY15.INI", 0700), 0); }},
        {"fifo", [] { ASSERT_EQ(mkfifo("TALY15.INI", 0600), 0); }},
        {"device", [] { ASSERT_EQ(symlink("/dev/zero", "TALY15.INI"), 0); }},
        {"link loop", [] { ASSERT_EQ(symlink("TALY15.INI", "TALY15.INI"), 0); }},
        {"dangling link", [] { ASSERT_EQ(symlink("GONE.INI", "TALY15.INI"), 0); }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        // Clears what the last case made, or the next mkdir, mkfifo or symlink would fail on an
        // existing name. A link is removed itself, not its target.
        std::filesystem::remove_all("TALY15.INI");
        make();
        std::vector<SettingsProblem> problems;
        const Settings s = LoadSettings(problems);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].line, 0);
        EXPECT_EQ(s.printer, "PRINTER.PRN");
    }
}

TEST_F(SettingsFile, OnlyTheFirstPartOfAHugeFileIsRead) {
    std::string text = "zip = 12345\n";
    while (static_cast<int64_t>(text.size()) < kMaxSettingsBytes - 5) text += "; a comment of some length\n";
    // The loop stops no earlier than 5 bytes short of the limit and the city line takes 15 with
    // its newline, so its end lies past the limit wherever it starts.
    text += "city = Far Out\n" + std::string(1 << 20, '#');
    WriteFile("TALY15.INI", text);
    std::vector<SettingsProblem> problems;
    const Settings s = LoadSettings(problems);
    EXPECT_EQ(s.zip, "12345");
    EXPECT_EQ(s.city, "");  // cut in the middle of its line: not read
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].line, 0);
}

// Read again while the program runs, the file's values are taken as they stand now; a file that
// has gone bad, or can no longer be read, leaves the settings in force.
TEST_F(SettingsFile, ReadAgainTheSettingsTakeTheFileAsItIsNowUnlessItWentBad) {
    // Shared state: start from the defaults, whatever ran before.
    settings() = Settings{};
    WriteFile("TALY15.INI", "printer = pdf invoices\nsound = off\n");
    EXPECT_TRUE(ReloadSettings().empty());
    EXPECT_EQ(settings().printer, "pdf invoices");
    EXPECT_FALSE(settings().sound);

    WriteFile("TALY15.INI", "printer = | lp\nsound = loud\n");
    const std::vector<SettingsProblem> problems = ReloadSettings();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].line, 2);
    // One bad line rejects the whole reload: the good printer line beside it is not taken either.
    EXPECT_EQ(settings().printer, "pdf invoices");
    std::filesystem::remove("TALY15.INI");
    ASSERT_EQ(mkdir("TALY15.INI", 0700), 0);
    EXPECT_EQ(ReloadSettings().size(), 1u);
    EXPECT_EQ(settings().printer, "pdf invoices");

    std::filesystem::remove("TALY15.INI");
    EXPECT_TRUE(ReloadSettings().empty());  // none: the built-in values
    EXPECT_EQ(settings().printer, "PRINTER.PRN");
    EXPECT_TRUE(settings().sound);
}

}  // namespace
}  // namespace platform
