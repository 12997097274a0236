// The Reports menu in a real terminal over the demo office: each of the four report menus opened,
// a report run by TALY15-1, scrolled, printed to the printer file with F10 and left with Esc onto
// the main screen as it was; a wide report scrolled sideways and shown on a wider terminal; a
// menu left with Esc runs nothing; the same by mouse alone, the wheel scrolling too.
#include <cstdlib>
#include <regex>

#include "tests/e2e/fixture.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class ReportsStory : public ProgramTest {
protected:
    void SetUp() override {
        EndToEnd::SetUp();
        if (IsSkipped()) return;
        const std::string init = std::string(VERDIMO_INIT_PATH) + " --demo '" + data_.string() + "' >/dev/null";
        ASSERT_EQ(std::system(init.c_str()), 0);
        std::ofstream(data_ / "TALY15.INI", std::ios::app) << "sound = off\n";
    }

    static std::string time(const std::string& screen) { return row(screen, 24).substr(row(screen, 24).size() - 8); }
    // "Lines 1-19 of 40" on the report's bottom row: the last two numbers.
    static std::pair<int, int> lines(const std::string& screen) {
        std::smatch match;
        const std::string bottom = row(screen, 25);
        if (!std::regex_search(bottom, match, std::regex("Lines (\\d+)-\\d+ of (\\d+)"))) return {0, 0};
        return {std::stoi(match[1]), std::stoi(match[2])};
    }
    // The report's whole screen once it has drawn its key legend.
    static std::string report(Tmux& session, const std::string& title) {
        EXPECT_TRUE(session.waitFor(title)) << session.screen();
        EXPECT_TRUE(session.waitFor("Esc Done")) << session.screen();
        return settled(session);
    }
    // The main screen with the time left out, once the bar is drawn again.
    static std::string mainScreen(Tmux& session) {
        EXPECT_TRUE(session.waitFor("File Maintance")) << session.screen();
        std::this_thread::sleep_for(300ms);
        return withoutTime(settled(session));
    }
};

struct Group {
    const char* letter;             // picks the group in the Reports box
    int downs;                      // to the entry in the group's menu
    const char* entryText;
    const char* title;              // on the report's title line
    bool dates;                     // asked first; F10 takes them all
};

TEST_F(ReportsStory, EachMenuRunsAReportThatScrollsPrintsAndGivesTheScreenBack) {
    const Group groups[] = {
        {"E", 2, "Employee Production......", "EMPLOY3  Employee Production", true},
        {"C", 1, "Client Address List......", "CLIENT2  Client Address List", false},
        {"R", 0, "Active Return List.........", "RET1  Active Return List", false},
        {"I", 1, "List of Invoices Printed from Dates", "INV2  List of Invoices Printed from Dates", true},
    };
    Tmux session(TALY15_PATH, data_.string());
    start(session);
    press(session, {"Left"});  // the Reports box
    ASSERT_TRUE(session.waitFor("Invoice.........")) << session.screen();
    size_t printedBefore = 0;
    for (const Group& group : groups) {
        SCOPED_TRACE(group.title);
        press(session, {group.letter});
        std::this_thread::sleep_for(200ms);
        const std::string before = mainScreen(session);
        press(session, {"Enter"});
        ASSERT_TRUE(session.waitFor(group.entryText)) << session.screen();
        for (int k = 0; k < group.downs; ++k) press(session, {"Down"});
        press(session, {"Enter"});
        if (group.dates) {
            ASSERT_TRUE(session.waitFor("Report Dates")) << session.screen();
            press(session, {"F10"});
        }
        const std::string shown = report(session, group.title);
        EXPECT_NE(row(shown, 2).find("Linden Tax & Accounting"), std::string::npos) << shown;
        const auto [first, total] = lines(shown);
        EXPECT_EQ(first, 1) << shown;
        if (total > 19) {
            press(session, {"PgDn"});
            ASSERT_TRUE(session.waitFor("Lines " + std::to_string(std::min(20, total - 18)) + "-")) << session.screen();
            press(session, {"End"});
            ASSERT_TRUE(session.waitFor("of " + std::to_string(total))) << session.screen();
            EXPECT_EQ(lines(settled(session)).first, total - 18) << session.screen();
        }
        press(session, {"F10"});
        ASSERT_TRUE(session.waitFor("Printed.")) << session.screen();
        const std::string printed = read("PRINTER.PRN");
        EXPECT_GT(printed.size(), printedBefore);
        EXPECT_NE(printed.find(group.title, printedBefore), std::string::npos);
        printedBefore = printed.size();
        press(session, {"Escape"});
        const std::string after = mainScreen(session);
        EXPECT_EQ(after, before);
    }
    // The clock still runs.
    const std::string was = time(session.screen());
    std::this_thread::sleep_for(1500ms);
    EXPECT_NE(time(session.screen()), was);
    quit(session);
}

// The active returns at 80 columns: the return, its client's ID and name stay in place while the
// other columns go by, and the title says while columns lie off to the right. A terminal made
// 132 wide shows them all; the main screen comes back as it was.
TEST_F(ReportsStory, AWideListScrollsSidewaysUnderItsIdentifyingColumnsAndFillsAWiderTerminal) {
    Tmux session(TALY15_PATH, data_.string());
    start(session);
    press(session, {"Left", "R"});
    const std::string before = mainScreen(session);
    press(session, {"Enter"});
    ASSERT_TRUE(session.waitFor("Active Return List.........")) << session.screen();
    press(session, {"Enter"});
    std::string shown = report(session, "RET1  Active Return List");
    const auto more = [](const std::string& screen) { return row(screen, 1).find("more columns →") != std::string::npos; };
    EXPECT_TRUE(more(shown)) << shown;
    EXPECT_TRUE(row(shown, 4).starts_with("No.  ID   Client")) << shown;
    EXPECT_NE(row(shown, 4).find("Type"), std::string::npos) << shown;
    EXPECT_EQ(row(shown, 4).find("Prep"), std::string::npos) << shown;
    const std::string firstReturn = row(shown, 6).substr(0, 30);
    press(session, {"Right"});
    shown = settled(session);
    EXPECT_FALSE(more(shown)) << shown;
    EXPECT_TRUE(row(shown, 4).starts_with("No.  ID   Client")) << shown;
    EXPECT_EQ(row(shown, 4).find("Type"), std::string::npos) << shown;
    EXPECT_NE(row(shown, 4).find("Prep"), std::string::npos) << shown;
    EXPECT_EQ(row(shown, 6).substr(0, 30), firstReturn);
    press(session, {"Left"});
    EXPECT_TRUE(more(settled(session))) << session.screen();

    session.resize(132, 25);
    ASSERT_TRUE(session.waitFor("Prep")) << session.screen();
    shown = settled(session);
    EXPECT_FALSE(more(shown)) << shown;
    EXPECT_NE(row(shown, 4).find("Type"), std::string::npos) << shown;
    EXPECT_NE(row(shown, 25).find("Lines 1-19 of"), std::string::npos) << shown;
    press(session, {"Escape"});
    session.resize(80, 25);
    EXPECT_EQ(mainScreen(session), before);
    quit(session);
}

TEST_F(ReportsStory, AMenuLeftWithEscRunsNothingWhileTheClockRuns) {
    Tmux session(TALY15_PATH, data_.string());
    start(session);
    press(session, {"Left", "R"});
    const std::string before = mainScreen(session);
    press(session, {"Enter"});
    ASSERT_TRUE(session.waitFor("Returns That need more Info")) << session.screen();
    const std::string was = time(session.screen());
    std::this_thread::sleep_for(1500ms);
    EXPECT_NE(time(session.screen()), was) << "the clock runs while the menu waits";
    press(session, {"Escape"});
    EXPECT_EQ(mainScreen(session), before);
    EXPECT_FALSE(fs::exists(data_ / "PRINTER.PRN"));
    quit(session);
}

TEST_F(ReportsStory, ByMouseAloneAClientListIsShownScrolledPrintedAndLeft) {
    Tmux session(TALY15_PATH, data_.string());
    ASSERT_TRUE(session.waitFor("Verdimo")) << session.screen();
    std::this_thread::sleep_for(200ms);
    click(session, 13, 40);  // past the opening screen
    ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
    std::this_thread::sleep_for(200ms);
    click(session, 1, 59);  // "Reports"
    ASSERT_TRUE(session.waitFor("Client..........")) << session.screen();
    std::this_thread::sleep_for(200ms);
    const std::string before = withoutTime(settled(session));
    click(session, 4, 62);  // "Client.........."
    ASSERT_TRUE(session.waitFor("Client Address List......")) << session.screen();
    std::this_thread::sleep_for(200ms);
    // The right button leaves the menu; then a double click runs the second entry.
    click(session, 11, 50, 1);
    EXPECT_TRUE(session.waitFor("File Maintance")) << session.screen();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(session.screen().find("Client Address List"), std::string::npos);
    click(session, 4, 62);
    ASSERT_TRUE(session.waitFor("Client Address List......")) << session.screen();
    std::this_thread::sleep_for(200ms);
    session.click(11, 50);
    session.click(11, 50);
    const std::string shown = report(session, "CLIENT2  Client Address List");
    ASSERT_GT(lines(shown).second, 19) << shown;
    click(session, 25, 20);  // "PgDn"
    ASSERT_TRUE(session.waitFor("Lines 20-")) << session.screen();
    session.bytes("\x1b[<64;40;12M");  // the wheel, a step up
    ASSERT_TRUE(session.waitFor("Lines 17-")) << session.screen();
    click(session, 25, 38);  // "F10 Print"
    ASSERT_TRUE(session.waitFor("Printed.")) << session.screen();
    EXPECT_NE(read("PRINTER.PRN").find("CLIENT2  Client Address List"), std::string::npos);
    click(session, 25, 48);  // "Esc Done"
    ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(withoutTime(settled(session)), before);
    quit(session);
}

}  // namespace
}  // namespace e2e
