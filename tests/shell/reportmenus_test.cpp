/*
 * Queues keys and mouse clicks on a headless machine, calls ReportMenu, and checks which report
 * name the program on PATH received, what the screen showed, and which rows came back. The whole
 * script has to be queued before the call, because the menu reads its input and returns within it.
 * The backend copies the screen before input arrives and again at the hand-over, so passing states
 * can be checked after the menu has gone.
 */
#include "shell/reportmenus.h"

#include <sys/stat.h>

#include <cstdlib>

#include "console/input.h"
#include "menus/screensetup.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/scratch.h"

namespace shell {
namespace {

using platform::CharKey;
using platform::ExtendedKey;
using Cells = std::vector<platform::Cell>;
namespace scan = platform::scan;

// Keeps the screen as it stood when the program handed the terminal to another one.
class HandOverBackend : public testing::ObservedBackend {
public:
    using ObservedBackend::ObservedBackend;
    // The cells are copied, not referenced, because the menu puts its rows back after the report
    // and would change what a reference shows. A second hand-over replaces the first.
    void suspend() override {
        ObservedBackend::suspend();
        const auto& cells = platform::machine().video.cells();
        atHandOver.assign(cells.begin(), cells.end());
    }
    // Empty until a hand-over, which is how the tests tell that one took place; a test with
    // several runs has to clear it between them.
    Cells atHandOver;
};

// The report menus over the shell's library, with a report program on PATH that notes its
// arguments in RAN.TXT of the data directory.
class ReportMenuTest : public testing::ShellTest {
protected:
    // The helpers here read m, the machine of watchedScope. The inherited row(), cells() and
    // keys() use the base fixture's machine and backend, so they don't fit these tests.
    ReportMenuTest() : watched(fakeClock), watchedScope(watched, fakeClock), m(watchedScope.get()) {
        watched.idleLimit = 50;
    }
    void SetUp() override {
        ShellTest::SetUp();
        auto forms = testing::ShellForms();
        // Columns 18 to 61 make 44 cells, which is the run of 'g' looked for on row 12.
        forms.push_back({.name = "GENREP", .top = 10, .left = 18, .bottom = 14, .right = 61, .fill = 'g', .attribute = 0x1E});
        Build(forms);
        // The script appends, so a report started twice would leave two lines. RAN.TXT is a
        // relative name and lands in the directory the script is started in.
        const auto program = bin_.path() / "TALY15-1";
        support::WriteFile(program, "#!/bin/sh\necho \"$*\" >> RAN.TXT\n");
        ::chmod(program.c_str(), 0755);
        // The environment belongs to the whole process, so the old PATH is kept here before
        // usePath changes it, and TearDown puts it back for later tests.
        savedPath_ = std::getenv("PATH");
        usePath(true);
        menus::FillScreenSetup(setup, true);
        int present = 0;
        console::MouseReset(present);
        setup.mousePresent = static_cast<int16_t>(present);
        // A fill that no form here uses makes a row that was not put back stand out.
        for (auto& cell : m.video.cells()) cell = platform::MakeCell('z', 0x17);
    }
    void TearDown() override {
        setenv("PATH", savedPath_.c_str(), 1);
        ShellTest::TearDown();
    }
    void usePath(bool withReportProgram) {
        setenv("PATH", ((withReportProgram ? bin_.path().string() + ":" : "") + "/usr/bin:/bin").c_str(), 1);
    }
    Cells now() const { return {m.video.cells().begin(), m.video.cells().end()}; }
    std::string rowOf(const Cells& cells, int r) const { return testing::FrameRow(cells, r); }
    std::string ran() const { return Read("RAN.TXT"); }

    support::ScratchDirectory bin_{"reportbin"};
    std::string savedPath_;
    menus::ScreenSetup setup;
    // The order of these members matters: the backend takes the clock, the scope takes both, and m
    // refers into the scope. They are destroyed in reverse, so the scope goes before what it uses.
    platform::FakeClock fakeClock;
    HandOverBackend watched;
    platform::MachineScope watchedScope;
    platform::Machine& m;
};

// Rows and columns count from 1. Entries start on row 10, so a chosenRow of 11 means the second
// entry.
struct Case {
    int item;
    int column, right;  // the box's frame columns
    // Rows below this are not compared: the menus with 20 here leave the time they drew on row 24.
    int lastSavedRow;
    std::vector<platform::BiosKey> keys;  // before Enter
    int chosenRow;
    const char* firstEntry;
    const char* report;
};

TEST_F(ReportMenuTest, EachGroupRunsTheChosenReportAndPutsItsRowsBack) {
    // The keys move the highlight and Enter then runs the entry. In the last case L ends on row
    // 11, although the entry on row 10 itself begins with L.
    const Case cases[] = {
        {1, 42, 70, 20, {ExtendedKey(scan::kEnd)}, 12, "Employee Information List", "EMPLOY3"},
        {2, 42, 70, 25, {ExtendedKey(scan::kDown)}, 11, "Client List IRS Purposes.", "CLIENT2"},
        {3, 42, 72, 20, {ExtendedKey(scan::kDown)}, 11, "Active Return List.........", "RET2"},
        {4, 35, 73, 20, {CharKey('L')}, 11, "List of Invoices Pending...........", "INV2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        // The script appends, so the previous case's line has to go first.
        std::remove("RAN.TXT");
        const Cells before = now();
        // Enter is the last event queued, so after the call frames.back() is the menu as it stood
        // just before Enter.
        watched.frames.clear();
        for (const auto& key : c.keys) watched.key(key);
        watched.key(CharKey('\r'));
        ASSERT_TRUE(ReportMenu(c.item, setup));
        EXPECT_EQ(ran(), std::string(c.report) + "\n");
        // What Enter found: the box's top frame on row 9, the entries from row 10, the chosen
        // one highlighted.
        const Cells& open = watched.frames.back();
        const std::string top = rowOf(open, 9);
        // Columns count from 1 and the string from 0, hence the minus 1. The two characters are
        // the upper corners of a CP437 double frame.
        EXPECT_EQ(top[static_cast<size_t>(c.column - 1)], '\xC9');
        EXPECT_EQ(top[static_cast<size_t>(c.right - 1)], '\xBB');
        EXPECT_EQ(rowOf(open, 10).substr(static_cast<size_t>(c.column + 1), std::string(c.firstEntry).size()), c.firstEntry);
        // The text starts two columns right of the frame. For row 11 and frame column 42 the index
        // is 10 * 80 + 43 = 843, which is column 44.
        EXPECT_EQ(platform::CellAttr(open[static_cast<size_t>((c.chosenRow - 1) * 80 + c.column + 1)]), setup.highlightAttr);
        // The program ran over "OPENING" with "GENREP" on it.
        ASSERT_FALSE(watched.atHandOver.empty());
        // Row 5 lies outside the form and shows the backdrop. On row 12 the form's columns overlap
        // the menu box, so an unbroken run of 'g' also shows that the box was covered.
        EXPECT_EQ(rowOf(watched.atHandOver, 5), std::string(80, '.'));
        EXPECT_EQ(rowOf(watched.atHandOver, 12).substr(17, 44), std::string(44, 'g'));
        for (int r = 1; r <= c.lastSavedRow; ++r) EXPECT_EQ(rowOf(now(), r), rowOf(before, r)) << r;
        watched.atHandOver.clear();
    }
}

TEST_F(ReportMenuTest, EscRunsNothingAndTheClockRunsWhileTheMenuWaits) {
    // The pause comes before Esc in the script, so the menu has to wait through three seconds of
    // fake time.
    watched.pause(3000);
    watched.key(CharKey(27));
    ASSERT_TRUE(ReportMenu(3, setup));
    EXPECT_EQ(ran(), "");
    EXPECT_EQ(watched.suspends, 0);
    // Rows 1 to 20 are back; row 24 keeps the time the menu drew.
    EXPECT_EQ(rowOf(now(), 9), std::string(80, 'z'));
    // The time has a fixed width with leading zeros, so comparing the strings compares the times.
    const std::string time = rowOf(now(), 24).substr(68, 8);
    EXPECT_GE(time, "09:00:02");
    EXPECT_LE(time, "09:00:03");
    // at() counts from 0, so this is row 24, column 69, the first character of the time.
    EXPECT_EQ(platform::CellAttr(m.video.at(23, 68)), 0x4E);
}

TEST_F(ReportMenuTest, AReportProgramThatCannotStartLeavesTheMenuAsAFinishedOne) {
    // ReportMenu still returns true, and the count of suspends shows that the terminal was not
    // handed over for a program that could not be started.
    usePath(false);
    const Cells before = now();
    watched.key(CharKey('\r'));
    ASSERT_TRUE(ReportMenu(2, setup));
    EXPECT_EQ(watched.suspends, 0);
    EXPECT_EQ(now(), before);  // the client menu saves all 25 rows
}

TEST_F(ReportMenuTest, ByMouseADoubleClickRunsAnEntryAndTheRightButtonLeaves) {
    // The return menu's second entry is on row 11.
    for (int k = 0; k < 2; ++k) {
        // Two clicks on the same cell, 50 ms apart, count as the double click.
        watched.pause(50);
        watched.click(11, 50);
    }
    ASSERT_TRUE(ReportMenu(3, setup));
    EXPECT_EQ(ran(), "RET2\n");
    watched.pause(50);
    // The last argument picks the right button. RAN.TXT is not removed in between, so the
    // unchanged single line shows that nothing more ran.
    watched.click(11, 50, 1);
    ASSERT_TRUE(ReportMenu(1, setup));
    EXPECT_EQ(ran(), "RET2\n");
}

// False means that the item has no menu; leaving a menu without running anything gives true. No
// input is queued, so these calls must return without waiting for a key.
TEST_F(ReportMenuTest, OnlyTheFourEntriesHaveAMenu) {
    EXPECT_FALSE(ReportMenu(5, setup));
    EXPECT_FALSE(ReportMenu(0, setup));
}

}  // namespace
}  // namespace shell
