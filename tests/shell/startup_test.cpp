/*
 * Checks how the program chooses its colours, fills its setup and reports trouble before the menu
 * bar appears. StartUp is called directly where its result or the setup matters, and RunTaly15
 * where the whole run from notices to quitting does. Both look for their files in the current
 * directory, which the fixture makes a fresh one for each test. Each run gets its own clock,
 * backend and machine scope, and a full run needs keys for each screen up to Quit, queued
 * beforehand.
 */
#include "shell/startup.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "console/video.h"
#include "platform/headless.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/datadir.h"

namespace shell {
namespace {

TEST(StartUp, ColourByDisplayCodeUnlessSlashB) {
    for (int adapter = 0; adapter <= 12; ++adapter) {
        SCOPED_TRACE(adapter);
        // Of the codes 0 to 12, this leaves 0, 1, 2, 4 and 12 without colour.
        const bool colour = adapter == 3 || (adapter >= 5 && adapter <= 11);
        EXPECT_EQ(WantsColour(adapter, ""), colour);
        EXPECT_FALSE(WantsColour(adapter, "/B"));
    }
    // CommandLine leaves out the program name, joins the rest with a space and turns it to upper
    // case. "X DATA/BW" therefore contains "/B", which turns colour off.
    const char* argv[] = {"TALY15", "x", "data/bw"};
    EXPECT_EQ(CommandLine(3, argv), "X DATA/BW");
    EXPECT_FALSE(WantsColour(7, CommandLine(3, argv)));  // inside another word counts too
    // The slash and the B have to stand next to each other.
    EXPECT_TRUE(WantsColour(7, "/A B"));
}

TEST(StartUp, SchemeAttributes) {
    menus::ScreenSetup colour, mono;
    menus::FillScreenSetup(colour, true);
    menus::FillScreenSetup(mono, false);
    // The high four bits are the background and the low four the foreground: 48 is 0x30, black on
    // cyan. In the second scheme bar, frame, text and disabled entries look alike, and the
    // highlight alone differs.
    EXPECT_EQ((std::vector<int>{colour.barAttr, colour.frameAttr, colour.textAttr, colour.disabledAttr, colour.highlightAttr}),
              (std::vector<int>{48, 49, 48, 52, 31}));
    EXPECT_EQ((std::vector<int>{mono.barAttr, mono.frameAttr, mono.textAttr, mono.disabledAttr, mono.highlightAttr}),
              (std::vector<int>{112, 112, 112, 112, 15}));
}

class StartUpScreen : public support::DataDirTest {
protected:
    void TearDown() override {
        DataDirTest::TearDown();
    }
};

TEST_F(StartUpScreen, MissingLibraryLeavesOnlyItsMessage) {
    platform::FakeClock clock;
    platform::HeadlessBackend backend(clock);
    platform::MachineScope scope(backend, clock);
    // A character put there beforehand shows that StartUp clears the screen and does not just
    // write over row 2.
    scope.get().video.at(10, 10) = platform::MakeCell('X', 0x1F);
    Taly15 program;
    const char* argv[] = {"TALY15"};
    EXPECT_FALSE(StartUp(program, 1, argv));
    std::string expected;
    for (int row = 1; row <= 25; ++row) {
        if (row > 1) expected += '\n';
        // Three leading spaces, 48 characters of text and 29 spaces fill the 80 columns.
        expected += row == 2 ? "   There Was a Problem With The Application Library" + std::string(29, ' ') : std::string(80, ' ');
    }
    EXPECT_EQ(platform::HeadlessBackend::ScreenText(scope.get()), expected);
    // StartUp reports the missing library by returning false; RunTaly15 turns the same case into
    // an exception that names the directory searched.
    try {
        RunTaly15(1, argv);
        ADD_FAILURE() << "the program went on without its library";
    } catch (const LibraryMissing& missing) {
        EXPECT_EQ(std::string(missing.what()), "the form library TALY15.QSL was not found in " +
                                                   std::filesystem::current_path().string());
    }
    // The message has to stay on the screen after the exception has left RunTaly15.
    EXPECT_EQ(platform::HeadlessBackend::ScreenText(scope.get()), expected);
}

TEST_F(StartUpScreen, FillsTheSetupFromTheMachine) {
    // The lower-case name shows that the library is found whatever its case, and an empty file is
    // enough for StartUp to succeed.
    WriteFile("taly15.qsl", "");
    struct Case {
        bool colour, mouse;
        const char* argument;
        // A mouse that is present is stored as -1, not 1.
        int adapter, barAttr, mousePresent;
    };
    // The second case keeps adapter 7 and still gets bar attribute 0x70: /b changes the colours,
    // not the adapter recorded. The third gets the same bar from its adapter code, without the
    // switch.
    const Case cases[] = {
        {true, true, "", 7, 0x30, -1},
        {true, false, "/b", 7, 0x70, 0},
        {false, true, "", 1, 0x70, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        platform::FakeClock clock;
        platform::HeadlessBackend backend(clock, c.colour, c.mouse);
        platform::MachineScope scope(backend, clock);
        Taly15 program;
        const char* argv[] = {"TALY15", c.argument};
        ASSERT_TRUE(StartUp(program, 2, argv));
        EXPECT_EQ(program.setup.adapter, c.adapter);
        EXPECT_EQ(program.setup.barAttr, c.barAttr);
        EXPECT_EQ(program.setup.mousePresent, c.mousePresent);
        // Checked with an empty library, so these sizes don't depend on any form.
        EXPECT_EQ(program.texts.size(), 1u);
        EXPECT_EQ(program.defs.size(), 1u);
        EXPECT_EQ(program.lookupA.size(), 2u);
        EXPECT_EQ(program.lookupB.size(), 2u);
    }
}

TEST_F(StartUpScreen, BadSettingsLinesAreShownWithTheirNumbers) {
    WriteFile("TALY15.QSL", "");
    // The second line has no equals sign and is the bad one; the first must still take effect,
    // which the check of soundOn shows.
    WriteFile("TALY15.INI", "sound = off\nnonsense\n");
    platform::FakeClock clock;
    platform::HeadlessBackend backend(clock);
    platform::MachineScope scope(backend, clock);
    backend.text("k");  // past the settings notice
    backend.text("k");  // past the opening screen
    // Quit Program from the bar.
    backend.key(platform::ExtendedKey(platform::scan::kRight));
    backend.text("Q\r");
    const char* argv[] = {"TALY15"};
    EXPECT_EQ(RunTaly15(1, argv), 0);
    EXPECT_FALSE(scope.get().soundOn);
    // Keys left over would mean that fewer screens had waited for one than the script provides
    // for.
    EXPECT_TRUE(backend.scriptDone());
}

// A data directory others can change holds social security numbers: said once, before anything.
TEST_F(StartUpScreen, ADataDirectoryOpenToOthersIsSaidOnce) {
    WriteFile("TALY15.QSL", "");
    // 0777 opens the directory to everyone, 0770 to the group as well as the owner, and 0700 to
    // the owner alone. The group is enough to bring up the notice.
    for (const mode_t mode : {0777, 0770, 0700}) {
        SCOPED_TRACE(mode);
        // The mode is set with chmod because, unlike the mode given when a directory is made, it
        // is not reduced by the umask.
        ASSERT_EQ(chmod(dir_.c_str(), mode), 0);
        platform::FakeClock clock;
        testing::ObservedBackend backend(clock);
        platform::MachineScope scope(backend, clock);
        backend.text("k");  // past the notices (the library here is empty, which is one)
        backend.text("k");  // past the opening screen
        backend.key(platform::ExtendedKey(platform::scan::kRight));
        backend.text("Q\r");
        const char* argv[] = {"TALY15"};
        EXPECT_EQ(RunTaly15(1, argv), 0);
        EXPECT_TRUE(backend.scriptDone());
        // The first frame is the screen the first "k" found, with the notices still up. The empty
        // library brings up a notice with mode 0700 too, so the same keys fit all three modes.
        const bool said = testing::FrameRow(backend.frames.at(0), 1).find("other users") != std::string::npos;
        EXPECT_EQ(said, mode != 0700);
    }
}

}  // namespace
}  // namespace shell
