// The menu bar of the main program in a real terminal: Esc and a click beside a box close it,
// Alt+letter in both the forms terminals send it, and the terminal's own mouse pointer.
#include "tests/e2e/fixture.h"

namespace e2e {
namespace {

using MenuBar = ProgramTest;

TEST_F(MenuBar, EscOrAClickBesideTheBoxClosesItAndTheBarGoesOn) {
    Tmux session(TALY15_PATH, data_.string());
    start(session);
    const std::string mainScreen = withoutTime(settled(session));
    press(session, {"Right"});
    ASSERT_TRUE(session.waitFor("Backup Data Files")) << session.screen();
    press(session, {"Escape"});
    EXPECT_EQ(withoutTime(settled(session)), mainScreen);
    press(session, {"Left"});
    ASSERT_TRUE(session.waitFor("Employee........")) << session.screen();
    click(session, 15, 30);
    EXPECT_EQ(withoutTime(settled(session)), mainScreen);
    // From there the bar goes on as from the start: Right opens the first menu, Enter runs.
    press(session, {"Right"});
    ASSERT_TRUE(session.waitFor("Backup Data Files")) << session.screen();
    press(session, {"Right", "Enter"});
    ASSERT_TRUE(session.waitFor("Company name")) << session.screen();
    press(session, {"Escape"});
    ASSERT_TRUE(session.waitFor("Invoice Terms Codes")) << session.screen();
    quit(session);
}

// Alt sent as ESC before the letter (tmux, most terminals, an xterm once asked) or as the
// letter's eighth bit (an xterm that is not: Alt+s is "ó"). In a form "é" still types "é".
TEST_F(MenuBar, AltLetterInBothFormsAndAnAccentTypedInAForm) {
    Tmux session(TALY15_PATH, data_.string(), {}, {"SHELL=/bin/sh", "PS1=dos$ "});
    start(session);
    press(session, {"Right"});
    const std::string menu = withoutTime(settled(session));
    for (const char* alt : {"\x1bs", "\xc3\xb3"}) {
        SCOPED_TRACE(alt);
        press(session, {"Home"});  // Alt+S looks for an S after the highlight
        session.text(alt);
        ASSERT_TRUE(session.waitFor("dos$")) << session.screen();
        session.text("exit");
        press(session, {"Enter"});
        ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
        EXPECT_EQ(withoutTime(settled(session)), menu);
    }
    press(session, {"Right", "Enter"});
    ASSERT_TRUE(session.waitFor("Company name")) << session.screen();
    session.text("Ren\xc3\xa9 Dupr\xc3\xa9");
    EXPECT_TRUE(session.waitFor("René Dupré")) << session.screen();
    press(session, {"Escape", "n"});
    ASSERT_TRUE(session.waitFor("Default Information")) << session.screen();
    quit(session);
}

// The terminal shows its own pointer: where a click leaves it, the character keeps its glyph and
// colours, in monochrome as in colour.
TEST_F(MenuBar, AClickLeavesTheCharacterUnderThePointerAsItIs) {
    for (const bool monochrome : {true, false}) {
        SCOPED_TRACE(monochrome ? "NO_COLOR" : "colour");
        Tmux session(TALY15_PATH, data_.string(), {},
                     monochrome ? std::vector<std::string>{"NO_COLOR=1"} : std::vector<std::string>{});
        start(session);
        click(session, 1, 53);  // the "n" of "Enter"
        ASSERT_TRUE(session.waitFor("Time Sheet")) << session.screen();
        const std::string screen = settled(session);
        EXPECT_NE(row(screen, 1).find("Invoices  Enter  Reports"), std::string::npos) << row(screen, 1);
        const auto cells = session.cells();
        for (const int column : {51, 53}) {
            EXPECT_EQ(cells[0][52].foreground, cells[0][column].foreground) << column;
            EXPECT_EQ(cells[0][52].background, cells[0][column].background) << column;
            EXPECT_EQ(cells[0][52].reverse, cells[0][column].reverse) << column;
        }
        quit(session);
    }
}

}  // namespace
}  // namespace e2e
