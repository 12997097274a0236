// Every key the system uses, and the mouse, typed into a real terminal reach the program as the
// BIOS would have given them.
#include "tests/e2e/fixture.h"

namespace e2e {
namespace {

class Terminal : public EndToEnd {};

TEST_F(Terminal, KeysArriveAsBiosCodes) {
    Tmux session(KEYECHO_PATH, data_.string());
    ASSERT_TRUE(session.waitFor("MOUSE")) << session.screen();
    struct Case {
        std::string key;
        const char* shown;  // character, scan code, Alt
    };
    // Keys that carry no character show 0 and a scan code, so F1 to F10 run from 59 to 68. Keys
    // that carry one show it with scan code 0, so Enter is 13 0. Alt with a letter shows 0, the
    // letter's scan code and A1.
    const std::vector<Case> cases = {
        {"F1", "K 0 59 A0"},       {"F2", "K 0 60 A0"},      {"F3", "K 0 61 A0"},      {"F4", "K 0 62 A0"},
        {"F5", "K 0 63 A0"},       {"F6", "K 0 64 A0"},      {"F7", "K 0 65 A0"},      {"F8", "K 0 66 A0"},
        {"F9", "K 0 67 A0"},       {"F10", "K 0 68 A0"},     {"Up", "K 0 72 A0"},      {"Down", "K 0 80 A0"},
        {"Left", "K 0 75 A0"},     {"Right", "K 0 77 A0"},   {"Home", "K 0 71 A0"},    {"End", "K 0 79 A0"},
        {"PgUp", "K 0 73 A0"},     {"PgDn", "K 0 81 A0"},    {"Ins", "K 0 82 A0"},     {"Del", "K 0 83 A0"},
        {"BTab", "K 0 15 A0"},     {"C-Left", "K 0 115 A0"}, {"C-Right", "K 0 116 A0"}, {"C-Home", "K 0 119 A0"},
        {"C-End", "K 0 117 A0"},   {"C-PgUp", "K 0 132 A0"}, {"C-PgDn", "K 0 118 A0"}, {"M-f", "K 0 33 A1"},
        {"M-q", "K 0 16 A1"},      {"M-m", "K 0 50 A1"},     {"M-1", "K 0 120 A1"},    {"M-0", "K 0 129 A1"},
        {"Enter", "K 13 0 A0"},    {"Escape", "K 27 0 A0"},  {"Tab", "K 9 0 A0"},      {"BSpace", "K 8 0 A0"},
        {"a", "K 97 0 A0"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        session.keys({c.key});
        // The running number ties each check to its own key. F1 must show as 1: K 0 59 A0 and F2
        // as 2: K 0 60 A0, so a key lost on the way makes the checks after it fail too.
        const std::string expected = std::to_string(++n) + ": " + c.shown;
        EXPECT_TRUE(session.waitFor(expected)) << session.screen().substr(0, 80);
    }
    // A character of code page 437 typed as UTF-8.
    session.text("\xc3\xa9");
    // The two bytes of the UTF-8 form must arrive as one key with the single code 130, and so take
    // one number.
    EXPECT_TRUE(session.waitFor(std::to_string(++n) + ": K 130 0 A0")) << session.screen().substr(0, 80);
    // Bytes that form no known sequence are dropped; the key after them arrives.
    session.bytes("\x1b[99x\x1b[<64;1;1Mz");
    // The dropped bytes may not use up a number: after 37 table keys and the accented letter, z
    // must be 39.
    EXPECT_TRUE(session.waitFor(std::to_string(++n) + ": K 122 0 A0")) << session.screen().substr(0, 80);
    session.keys({"q"});
    EXPECT_TRUE(session.waitForExit());
}

TEST_F(Terminal, ClicksFeedTheMouseDriver) {
    Tmux session(KEYECHO_PATH, data_.string());
    ASSERT_TRUE(session.waitFor("MOUSE 1")) << session.screen();
    session.click(5, 10);
    // Rows and columns count from 1, the driver's pixels from 0 at 8 to a cell: column 10 gives
    // (10 - 1) * 8 = 72 and row 5 gives 32. The far corner below gives 632,192.
    EXPECT_TRUE(session.waitFor("1: M 0 P1 R1 72,32 B0")) << session.screen().substr(0, 80);
    session.click(25, 80, 1);
    EXPECT_TRUE(session.waitFor("2: M 1 P1 R1 632,192 B0")) << session.screen().substr(0, 80);
}

TEST_F(Terminal, AShellGetsTheTerminalAndGivesItBack) {
    // The prompt set here is what the test waits for to know that the child shell is ready.
    Tmux session(KEYECHO_PATH, data_.string(), {}, {"SHELL=/bin/sh", "PS1=child$ "});
    ASSERT_TRUE(session.waitFor("MOUSE")) << session.screen();
    session.text("!");
    ASSERT_TRUE(session.waitFor("child$")) << session.screen();
    // The shell starts on the screen the program made for it, not on the terminal's old lines.
    const std::string handed = session.screen();
    EXPECT_EQ(handed.find("SAMPLE"), std::string::npos) << handed;
    const auto cells = session.cells();
    std::string foot;
    for (int c = 0; c < 11; ++c) foot += cells[24][c].glyph;
    EXPECT_EQ(foot, "HANDED OVER") << handed;
    EXPECT_EQ(cells[24][0].foreground, 2) << "green";
    session.text("echo typed; exit 7");
    session.keys({"Enter"});
    // The 7 is the status the shell was told to exit with.
    ASSERT_TRUE(session.waitFor("BACK 1 7")) << session.screen();
    EXPECT_NE(session.screen().find("SAMPLE"), std::string::npos);
    // A terminal left in line mode would hold this key back until Enter.
    session.keys({"C-Home"});  // raw keys again
    EXPECT_TRUE(session.waitFor("1: K 0 119 A0")) << session.screen();
}

TEST_F(Terminal, ColoursSmallTerminalAndMonochrome) {
    {
        Tmux session(KEYECHO_PATH, data_.string());
        ASSERT_TRUE(session.waitFor("COLOUR 1")) << session.screen();
        const auto cells = session.cells();
        EXPECT_EQ(cells[2][0].glyph, "S");
        // BIOS and terminal colours swap the red and blue bits: foreground 14 (1110) becomes 11
        // (1011), and background 1 (001) becomes 4 (100).
        EXPECT_EQ(cells[2][0].foreground, 11);  // attribute 1Eh: bright yellow
        EXPECT_EQ(cells[2][0].background, 4);   // on blue
        session.resize(60, 20);
        EXPECT_TRUE(session.waitFor("Please enlarge the terminal to 80 x 25 (now 60 x 20)")) << session.screen();
        // The program must survive the small size and draw its screen again, with no trace of the
        // message.
        session.resize(80, 25);
        EXPECT_TRUE(session.waitFor("SAMPLE")) << session.screen();
        EXPECT_EQ(session.screen().find("Please enlarge"), std::string::npos);
    }
    Tmux mono(KEYECHO_PATH, data_.string(), {}, {"NO_COLOR=1"});
    EXPECT_TRUE(mono.waitFor("COLOUR 0")) << mono.screen();
}

}  // namespace
}  // namespace e2e
