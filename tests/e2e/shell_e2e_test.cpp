// The main program in a real terminal over the installation's form library: the opening and main
// screens, the menu bar by keyboard and mouse, the company record, a code table, a reported
// failure, and Quit.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <thread>

#include "tests/e2e/fixture.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

using Shell = ProgramTest;

TEST_F(Shell, OpeningScreenThenTheMainScreenWithARunningClock) {
    Tmux session(TALY15_PATH, data_.string());
    ASSERT_TRUE(session.waitFor("Verdimo")) << session.screen();
    EXPECT_EQ(session.screen().find("File Maintance"), std::string::npos);  // the opening form alone
    start(session);
    const std::string screen = settled(session);
    const std::string bar = row(screen, 1);
    EXPECT_NE(bar.find("File Maintance  Default Information  Invoices  Enter  Reports"), std::string::npos) << bar;
    const auto& cells = session.cells();
    std::string date, time;
    for (int c = 4; c < 14; ++c) date += cells[23][c].glyph;
    for (int c = 68; c < 76; ++c) time += cells[23][c].glyph;
    EXPECT_TRUE(std::regex_match(date, std::regex("\\d\\d-\\d\\d-\\d{4}"))) << date;
    EXPECT_TRUE(std::regex_match(time, std::regex("\\d\\d:\\d\\d:\\d\\d"))) << time;
    EXPECT_EQ(cells[23][4].background, 1);  // yellow on red, in the terminal's colour order
    EXPECT_EQ(cells[23][68].background, 1);
    // A fresh office is told where its company information comes from.
    EXPECT_NE(row(screen, 10).find("No company information saved yet."), std::string::npos) << screen;
    // The title panel shows the version the program reports, as major.minor.
    std::string reported;
    if (FILE* out = ::popen(TALY15_PATH " --version", "r")) {
        for (int c; (c = std::fgetc(out)) != EOF;) reported += static_cast<char>(c);
        ::pclose(out);
    }
    std::smatch version;
    ASSERT_TRUE(std::regex_search(reported, version, std::regex(" (\\d+\\.\\d+)\\.\\d+\n$"))) << reported;
    EXPECT_NE(screen.find("Tax Office  ·  " + version[1].str() + " "), std::string::npos) << screen;
    // The clock moves on by itself.
    std::string later;
    for (int i = 0; i < 40 && (later.empty() || later == time); ++i) {
        std::this_thread::sleep_for(100ms);
        later.clear();
        const auto now = session.cells();
        for (int c = 68; c < 76; ++c) later += now[23][c].glyph;
    }
    EXPECT_NE(later, time);
    quit(session);
}

TEST_F(Shell, EntriesChosenWithArrowsLettersAltAndTheMouseLeaveTheScreenAsItWas) {
    Tmux session(TALY15_PATH, data_.string());
    start(session);
    press(session, {"Right", "Right"});
    const std::string before = withoutTime(settled(session));
    struct Step {
        std::vector<std::string> keys;
        int clickRow = 0;
        const char* title;
    };
    const Step steps[] = {
        {{"Down", "Enter"}, 0, "Invoice Terms Codes"},
        {{"S", "Enter"}, 0, "Status Codes"},
        {{"M-r"}, 0, "Return Types"},
        {{}, 3, "Company Information"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.title);
        const std::string menuScreen = withoutTime(settled(session));
        if (step.clickRow != 0) click(session, step.clickRow, 25);
        press(session, step.keys);
        ASSERT_TRUE(session.waitFor(std::string(" ") + step.title + " ")) << session.screen();
        press(session, {"Escape"});
        ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
        EXPECT_EQ(withoutTime(settled(session)), menuScreen);
    }
    // Only the highlight has moved since the first entry.
    EXPECT_EQ(row(withoutTime(settled(session)), 24), row(before, 24));
    quit(session);
}

TEST_F(Shell, CompanyInformationIsSavedAndShownOnThePanel) {
    Tmux session(TALY15_PATH, data_.string());
    start(session);
    const std::string fresh = settled(session);
    EXPECT_NE(row(fresh, 12).find("To fill it in, choose"), std::string::npos) << fresh;
    EXPECT_NE(row(fresh, 14).find("Default Information,"), std::string::npos) << fresh;
    EXPECT_NE(row(fresh, 16).find("Company Information."), std::string::npos) << fresh;
    press(session, {"Right", "Right", "Enter"});
    ASSERT_TRUE(session.waitFor("Company name")) << session.screen();
    type(session, "Acme Tax");
    press(session, {"Tab"});
    type(session, "12 Main St");
    press(session, {"Tab"});
    type(session, "springfield");
    press(session, {"Tab"});
    type(session, "ny100012125551234");  // each field typed full moves on by itself
    type(session, "2125559999");
    press(session, {"F3", "Escape"});
    ASSERT_TRUE(session.waitFor("Acme Tax  ")) << session.screen();
    const std::string screen = settled(session);
    EXPECT_NE(row(screen, 10).find("  Acme Tax  "), std::string::npos) << screen;
    EXPECT_NE(row(screen, 14).find("Springfield  NY  10001"), std::string::npos) << screen;
    EXPECT_NE(row(screen, 16).find("Phone (212)555-1234 Fax (212)555-9999"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("To fill it in"), std::string::npos) << screen;
    EXPECT_EQ(read("COMPINF.DBF"), std::string("Acme Tax").append(22, ' ') + std::string("12 Main St").append(20, ' ') +
                                       std::string("Springfield").append(9, ' ') + "NY10001" + "2125551234    " +
                                       "2125559999    ");
    quit(session);
}

TEST_F(Shell, ACodeTableIsAddedToBrowsedBackAndDeletedFrom) {
    Tmux session(TALY15_PATH, data_.string());
    start(session);
    press(session, {"Right", "Right", "Down", "Enter"});
    ASSERT_TRUE(session.waitFor("Invoice Terms Codes")) << session.screen();
    // An empty table has nothing to browse.
    press(session, {"F6"});
    ASSERT_TRUE(session.waitFor("No Records")) << session.screen();
    press(session, {"Enter"});
    std::this_thread::sleep_for(200ms);
    // The first letter is the code. It fills its one-character field, so the rest goes into the
    // description without a Tab: "Ccash" is code C with "cash". The three become records 1, 2 and
    // 3.
    for (const char* entry : {"Nnet 30 days", "Ccash", "Ddue on receipt"}) {
        type(session, entry);
        press(session, {"F3"});
    }
    // F6 goes backwards from the newest record, so record 3 comes first and then record 2, which
    // is the one F7 deletes.
    press(session, {"F6"});
    ASSERT_TRUE(session.waitFor("due on receipt")) << session.screen();
    press(session, {"F6"});
    ASSERT_TRUE(session.waitFor("cash")) << session.screen();
    press(session, {"F7"});
    ASSERT_TRUE(session.waitFor("Delete Record")) << session.screen();
    press(session, {"y"});
    std::this_thread::sleep_for(200ms);
    press(session, {"F6"});  // record 1
    ASSERT_TRUE(session.waitFor("net 30 days")) << session.screen();
    press(session, {"F6", "F6", "F6"});  // nothing, record 3, record 2 is deleted
    ASSERT_TRUE(session.waitFor("Deleted Record")) << session.screen();
    press(session, {"Enter"});
    std::this_thread::sleep_for(200ms);
    press(session, {"Escape"});
    ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
    // A record is 37 bytes: the mark, the code and a description filled to 35. The text is taken
    // by value because append changes it, and it must not be longer than 35 or the fill count
    // would wrap round.
    const auto record = [](char mark, char code, std::string text) {
        return std::string{mark, code} + text.append(35 - text.size(), ' ');
    };
    // Deleting changes only the mark of record 2 to "!". Its text and its place remain, so record
    // 3 keeps its number.
    EXPECT_EQ(read("INVTERM.DB"),
              record(' ', 'N', "net 30 days") + record('!', 'C', "cash") + record(' ', 'D', "due on receipt"));
    quit(session);
}

// Rows 1 to 9: the bar, the open Default Information box and its shadow.
std::string BarAndBox(const std::string& screen) {
    std::string rows;
    size_t start = 0;
    for (int r = 1; r <= 9 && start != std::string::npos; ++r) {
        const size_t end = screen.find('\n', start);
        rows += screen.substr(start, end - start) + '\n';
        start = end == std::string::npos ? end : end + 1;
    }
    return rows;
}

// Whatever the answer to "SAVENOW", the main screen comes back as it was, and the next menu
// opens over it cleanly, with no box left painted from before.
TEST_F(Shell, AfterEveryAnswerToSaveNowTheBarOpensTheNextMenuCleanly) {
    Tmux session(TALY15_PATH, data_.string());
    start(session);
    press(session, {"Right", "Right"});
    // The entries one below the other from Company Information on; Left and Right put the
    // highlight back on the first.
    const char* const titles[] = {"Company Information", "Invoice Terms Codes", "Status Codes", "Return Types"};
    for (size_t entry = 0; entry < std::size(titles); ++entry) {
        const std::vector<std::string> down(entry, "Down");
        for (const char* answer : {"y", "n"}) {
            SCOPED_TRACE(std::string(titles[entry]) + ", answered " + answer);
            press(session, down);
            const std::string before = BarAndBox(settled(session));
            press(session, {"Right"});
            const std::string next = BarAndBox(settled(session));
            press(session, {"Left"});
            press(session, down);
            ASSERT_EQ(BarAndBox(settled(session)), before);
            press(session, {"Enter"});
            ASSERT_TRUE(session.waitFor(std::string(" ") + titles[entry] + " ")) << session.screen();
            type(session, "Zed");
            press(session, {"Escape"});
            ASSERT_TRUE(session.waitFor("Save Changes")) << session.screen();
            press(session, {answer});
            ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
            EXPECT_EQ(BarAndBox(settled(session)), before);
            press(session, {"Right"});
            EXPECT_EQ(BarAndBox(settled(session)), next) << "the Invoices menu over a clean screen";
            press(session, {"Left"});
        }
    }
    quit(session);
}

// With a deleted record between live ones, F6 up to "DELETED" leaves the record before it on the
// form: F4 updates that one, and F6 goes on from the deleted one.
TEST_F(Shell, F4AfterADeletedRecordUpdatesTheRecordOnTheForm) {
    const auto record = [](char mark, char code, std::string text) {
        return std::string{mark, code} + text.append(35 - text.size(), ' ');
    };
    {
        std::ofstream out(data_ / "INVTERM.DB", std::ios::binary);
        out << record(' ', 'A', "first") << record('!', 'B', "second") << record(' ', 'C', "third");
    }
    Tmux session(TALY15_PATH, data_.string());
    start(session);
    press(session, {"Right", "Right", "Down", "Enter"});
    ASSERT_TRUE(session.waitFor(" Invoice Terms Codes ")) << session.screen();
    press(session, {"F6"});
    ASSERT_TRUE(session.waitFor("third")) << session.screen();
    press(session, {"F6"});
    ASSERT_TRUE(session.waitFor("Deleted Record")) << session.screen();
    press(session, {"Enter"});
    std::this_thread::sleep_for(200ms);
    EXPECT_NE(settled(session).find("third"), std::string::npos) << "the form keeps the record before";
    press(session, {"Tab", "End"});
    type(session, " one");
    press(session, {"F4"});
    std::this_thread::sleep_for(200ms);
    press(session, {"F6", "F6"});  // the walk went on from the deleted record: record 1
    ASSERT_TRUE(session.waitFor("first")) << session.screen();
    press(session, {"Escape"});
    ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
    EXPECT_EQ(read("INVTERM.DB"), record(' ', 'A', "first") + record('!', 'B', "second") + record(' ', 'C', "third one"));
    quit(session);
}

// Shell To Dos: the shell starts on a cleared terminal with the line to come back by at its
// foot in green, not on what the terminal showed before; exit brings the main screen back.
TEST_F(Shell, ShellToDosStartsOnAClearedTerminalWithTheWayBack) {
    Tmux session(TALY15_PATH, data_.string(), {}, {"SHELL=/bin/sh", "PS1=dos$ "});
    start(session);
    press(session, {"Right"});
    const std::string menu = withoutTime(settled(session));
    press(session, {"Down", "Down", "Enter"});
    ASSERT_TRUE(session.waitFor("dos$")) << session.screen();
    const std::string shell = session.screen();
    EXPECT_EQ(shell.find("File Maintance"), std::string::npos) << shell;
    EXPECT_EQ(row(shell, 25), "Type exit to return to Verdimo.") << shell;
    EXPECT_EQ(session.cells()[24][0].foreground, 2) << "green";
    session.text("exit");
    press(session, {"Enter"});
    ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
    EXPECT_EQ(withoutTime(settled(session)), menu);
    quit(session);
}

// What is typed while the terminal is too small to show the form does not go into it blind.
TEST_F(Shell, KeysTypedWhileTheTerminalIsTooSmallAreDropped) {
    Tmux session(TALY15_PATH, data_.string());
    start(session);
    press(session, {"Right", "Right", "Down", "Enter"});
    ASSERT_TRUE(session.waitFor(" Invoice Terms Codes ")) << session.screen();
    session.resize(60, 20);
    ASSERT_TRUE(session.waitFor("Please enlarge")) << session.screen();
    type(session, "Qlost");
    session.resize(80, 25);
    ASSERT_TRUE(session.waitFor(" Invoice Terms Codes ")) << session.screen();
    type(session, "Kkept");
    ASSERT_TRUE(session.waitFor("kept")) << session.screen();
    const std::string screen = settled(session);
    EXPECT_EQ(screen.find("lost"), std::string::npos) << screen;
    press(session, {"Escape", "n"});
    ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
    quit(session);
}

// Quit under NO_COLOR before the mouse has moved: the title line is left whole where the
// pointer was. A shell runs the program and waits a little, so that tmux shows what it left.
TEST_F(Shell, QuitLeavesTheTitleLineWholeWhereThePointerWas) {
    Tmux session("/bin/sh", data_.string(), {"-c", std::string(TALY15_PATH) + "; sleep 5"}, {"NO_COLOR=1"});
    start(session);
    press(session, {"Right", "Up", "Enter"});
    std::string first;
    for (int i = 0; i < 100 && first != "Verdimo"; ++i) {
        std::this_thread::sleep_for(50ms);
        const std::string screen = session.screen();
        first = screen.substr(0, screen.find('\n'));
    }
    EXPECT_EQ(first, "Verdimo") << session.screen();
}

TEST_F(Shell, TheMouseAloneLeavesTheOpeningScreenAndWorksACodeTableThroughItsKeyLegend) {
    Tmux session(TALY15_PATH, data_.string());
    ASSERT_TRUE(session.waitFor("Press any key or click to go on")) << session.screen();
    std::this_thread::sleep_for(200ms);
    click(session, 5, 5);
    ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
    std::this_thread::sleep_for(200ms);
    click(session, 1, 25);  // Default Information
    click(session, 4, 25);  // Invoice Terms Codes
    ASSERT_TRUE(session.waitFor(" Invoice Terms Codes ")) << session.screen();
    for (const char* entry : {"Nnet 30 days", "Ccash"}) {
        type(session, entry);
        click(session, 14, 28);  // F3 Save
    }
    click(session, 14, 48);  // F6 Back
    ASSERT_TRUE(session.waitFor("cash")) << session.screen();
    click(session, 14, 57);  // F7 Delete
    ASSERT_TRUE(session.waitFor("Delete Record")) << session.screen();
    std::string screen = settled(session);
    EXPECT_NE(row(screen, 12).find("cash"), std::string::npos) << "the record stays in view\n" << screen;
    EXPECT_NE(row(screen, 21).find("\u25BA No \u25C4"), std::string::npos) << "the answer with the cursor is marked\n" << screen;
    click(session, 21, 50);  // Yes
    click(session, 14, 12);  // F1 Help: the help of the field with the cursor
    ASSERT_TRUE(session.waitFor("One letter or digit")) << session.screen();
    // Esc Done lies under the help box: the click closes the box only, as Esc typed there would.
    click(session, 14, 68);
    screen = settled(session);
    EXPECT_EQ(screen.find("One letter or digit"), std::string::npos) << screen;
    EXPECT_NE(screen.find(" Invoice Terms Codes "), std::string::npos) << screen;
    click(session, 14, 68);  // Esc Done: the table ends
    ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
    EXPECT_EQ(read("INVTERM.DB"), std::string(" Nnet 30 days").append(24, ' ') + std::string("!Ccash").append(31, ' '));
    quit(session);
}

TEST_F(Shell, UpdateBeforeAnyFetchIsReportedLoggedAndAnswered) {
    Tmux session(TALY15_PATH, data_.string());
    start(session);
    press(session, {"Right", "Right", "Down", "Down", "Enter"});
    ASSERT_TRUE(session.waitFor("Status Codes")) << session.screen();
    type(session, "Xtest");
    // F4 updates the record last fetched, and none has been fetched since the form was opened.
    press(session, {"F4"});
    ASSERT_TRUE(session.waitFor("No Record Chosen")) << session.screen();
    press(session, {"Enter"});
    ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
    const std::string log = read("ERCODE.DBF");
    // One log entry: a date of 10, two blanks, a time of 8, three blanks and the two digits of the
    // error number make 25 bytes.
    ASSERT_EQ(log.size(), 25u);
    EXPECT_TRUE(std::regex_match(log, std::regex("\\d\\d-\\d\\d-\\d{4}  \\d\\d:\\d\\d:\\d\\d   63"))) << log;
    // The refused update must not have stored the typed "Xtest" either.
    EXPECT_EQ(read("STATUS.DB"), "");
    // The main screen works as before: the bar is still on "Status Codes".
    press(session, {"Down", "Enter"});
    ASSERT_TRUE(session.waitFor("Return Types")) << session.screen();
    press(session, {"Escape"});
    ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
    quit(session);
}

}  // namespace
}  // namespace e2e
