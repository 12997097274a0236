/*
 * Checks the path from a form's name to its picture on the screen through a library file. The
 * tests build a small library, call ShowFormScreen through show(), and look at the error code, the
 * returned option word and the cells drawn. Besides the lookup they cover refused files, the
 * switching of screen rows, the shadow beside the window, and what happens to the screen around
 * it.
 */
#include "forms/scrnlib.h"

#include "tests/forms/library_fixture.h"

namespace forms {
namespace {

using testing::TestForm;

class ScreenLibraryTest : public testing::LibraryTest {
protected:
    int show(const std::string& form, int option = kShadow, int colourMode = 0) {
        int error = 99;
        // The option goes both ways: it carries the request in and comes back as the form's entry
        // word, so it is kept in a member that tests can read after the call.
        option_ = option;
        ShowFormScreen("TALY15", form, colourMode, option_, error);
        return error;
    }
    int option_ = 0;
};

TEST_F(ScreenLibraryTest, FindsTheFormByItsUpperCasedNameAndReturnsItsEntryWord) {
    Build({{.name = "INVTERM", .top = 3, .left = 10, .bottom = 5, .right = 20, .effect = 1, .fill = 'i'},
           {.name = "STATUSCH", .top = 2, .left = 2, .bottom = 2, .right = 4, .fill = 's'}});
    EXPECT_EQ(show(" invterm "), 0);
    // The effect sits in the low byte and the screen rows in the high byte: 1 + 25 * 256 = 6401.
    EXPECT_EQ(option_, 1 | (25 << 8));
    EXPECT_EQ(charAt(3, 10), 'i');
    EXPECT_EQ(attrAt(5, 20), 0x1F);
    EXPECT_EQ(show("STATUSCHANGE"), 0);  // cut to 8 characters
    EXPECT_EQ(charAt(2, 2), 's');
    // The whole name must match; the beginning of a stored name is not enough and gives error 1.
    EXPECT_EQ(show("STATUS"), 1);
}

TEST_F(ScreenLibraryTest, MissingOrForeignLibraryIsRefusedAndTheScreenKept) {
    fillScreen('.', 7);
    EXPECT_EQ(show("INVTERM"), -1);  // no file
    Build({{.name = "INVTERM", .fill = 'i'}});
    std::string bytes = Read("TALY15.QSL");
    // A single changed byte near the start is enough for the file to be refused.
    bytes[9] = 25;
    Write("TALY15.QSL", bytes);
    EXPECT_EQ(show("INVTERM"), -1);
    EXPECT_EQ(charAt(1, 1), '.');
    // Library names: ".QSL" is added only to a name without a dot.
    EXPECT_EQ(ScreenLibraryName("TALY15"), "TALY15.QSL");
    EXPECT_EQ(ScreenLibraryName("OTHER.LIB"), "OTHER.LIB");
}

TEST_F(ScreenLibraryTest, ScreenRowsFollowTheFormAndTheDisplay) {
    Build({{.name = "TALL", .top = 40, .left = 1, .bottom = 43, .right = 10, .rows = 43},
           {.name = "SHORT", .top = 1, .left = 1, .bottom = 2, .right = 2}});
    EXPECT_EQ(show("TALL"), 0);
    EXPECT_EQ(machine.video.rows(), 43);
    EXPECT_EQ(charAt(43, 10), 'x');
    EXPECT_EQ(show("SHORT"), 0);  // fewer rows needed: no switch
    EXPECT_EQ(machine.video.rows(), 43);
    // This option also allows a switch down to fewer rows, which the default one left alone above.
    EXPECT_EQ(show("SHORT", kSwitchRowsNoShadow), 0);
    EXPECT_EQ(machine.video.rows(), 25);

    // A monochrome display shows 25 rows only: the tall form is not drawn.
    platform::HeadlessBackend mono(clock, false);
    // While this scope lives, drawing goes to its machine. The fixture's machine still refers to
    // the colour one, so the checks below read through monoScope.
    platform::MachineScope monoScope(mono, clock);
    EXPECT_EQ(show("TALL"), 2);
    // The entry word is filled in even though the form is refused with error 2.
    EXPECT_EQ(option_, 43 << 8);
    EXPECT_EQ(monoScope.get().video.rows(), 25);
    EXPECT_EQ(platform::CellChar(monoScope.get().video.at(0, 0)), ' ');
}

TEST_F(ScreenLibraryTest, ShadowDarkensRightAndBelowClippedAtTheEdges) {
    struct Case {
        TestForm form;
        int option;
        std::vector<std::pair<int, int>> shadowed;  // cells with attribute 8
        std::vector<std::pair<int, int>> clear;     // cells left as they were
    };
    // The shadow is two columns wide and one row deep, set one row down and two columns right. For
    // BOX, rows 3 to 6 and columns 5 to 20, it covers columns 21 and 22 in rows 4 to 7, and row 7
    // from column 7 on. RIGHT has exactly two columns left, but its second row is the screen's
    // last, so just row 25 is darkened.
    const Case cases[] = {
        {{.name = "BOX", .top = 3, .left = 5, .bottom = 6, .right = 20}, kShadow,
         {{4, 21}, {4, 22}, {7, 22}, {7, 7}, {7, 20}},
         {{3, 21}, {4, 23}, {7, 6}, {7, 21 + 2}, {8, 22}}},
        // The right column 79 leaves no room for a right shadow; the last row none below.
        {{.name = "EDGE", .top = 20, .left = 60, .bottom = 25, .right = 79}, kShadow, {}, {{21, 80}, {25, 80}}},
        {{.name = "RIGHT", .top = 24, .left = 60, .bottom = 25, .right = 78}, kShadow,
         {{25, 79}, {25, 80}}, {{24, 79}}},
        {{.name = "NONE", .top = 3, .left = 5, .bottom = 6, .right = 20}, kNoShadow, {}, {{4, 21}, {7, 7}}},
    };
    for (const Case& c : cases) {
        // Each pass builds a new library, so the lookup of the pass before is dropped first.
        ForgetFieldLibraryLookup();
        Build({c.form});
        fillScreen('.', 0x17);
        ASSERT_EQ(show(c.form.name, c.option), 0) << c.form.name;
        for (const auto& [row, column] : c.shadowed) {
            EXPECT_EQ(attrAt(row, column), 8) << c.form.name << " " << row << "," << column;
            EXPECT_EQ(charAt(row, column), '.') << c.form.name;  // characters stay
        }
        for (const auto& [row, column] : c.clear) EXPECT_EQ(attrAt(row, column), 0x17) << c.form.name << " " << row << "," << column;
    }
}

TEST_F(ScreenLibraryTest, EffectZeroKeepsTheScreenAroundTheWindowEffectOneClearsIt) {
    Build({{.name = "BACK", .top = 1, .left = 1, .bottom = 25, .right = 80, .fill = 'b', .attribute = 0x2A},
           {.name = "OVER", .top = 5, .left = 5, .bottom = 6, .right = 6, .effect = 0, .fill = 'o'},
           {.name = "CLEAR", .top = 5, .left = 5, .bottom = 6, .right = 6, .effect = 1, .fill = 'c'}});
    // BACK covers the whole screen, so a cell outside the small windows shows whether a later form
    // kept or cleared it.
    ASSERT_EQ(show("BACK", kNoShadow), 0);
    ASSERT_EQ(show("OVER", kNoShadow), 0);
    EXPECT_EQ(charAt(5, 5), 'o');
    EXPECT_EQ(charAt(4, 5), 'b');
    EXPECT_EQ(charAt(25, 80), 'b');
    ASSERT_EQ(show("CLEAR", kNoShadow), 0);
    EXPECT_EQ(charAt(6, 6), 'c');
    EXPECT_EQ(charAt(4, 5), ' ');
    // Clearing resets the colour too: BACK's 0x2A has become 7.
    EXPECT_EQ(attrAt(25, 80), 7);
}

}  // namespace
}  // namespace forms
