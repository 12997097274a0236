// The menu bar of the main program in a real terminal: the terminal's own mouse pointer.
#include "tests/e2e/fixture.h"

namespace e2e {
namespace {

using MenuBar = ProgramTest;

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
