/*
 * Exercises MessageBox, which draws a framed, shadowed text box from the cursor's row, centred
 * across the screen, and takes it away again when called with empty text. A typical test takes a
 * snapshot of the patterned screen, places the cursor, opens a box, reads glyphs and attributes
 * back, then closes it and compares the screen with the snapshot. The box stays open between
 * calls, so a test that opens one also closes it.
 */
#include "menus/msgbox.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "console/runtime.h"
#include "menu_screen.h"

namespace menus {
namespace {

class MsgBox : public MenuScreen {
protected:
    // The text rows of the open box: columns left + 2 .. left + width + 1 of each line row.
    std::vector<std::string> Lines(int top, int count, int left, int width) const {
        std::vector<std::string> lines;
        for (int k = 1; k <= count; ++k) lines.push_back(Glyphs(top + k, left + 2, width));
        return lines;
    }
    static std::string Padded(std::string text, int width) {
        text.resize(static_cast<size_t>(width), ' ');
        return text;
    }
};

TEST_F(MsgBox, HundredThirtyCharactersInThreeLinesFromColumnSeven) {
    // The line breaks follow from the lengths: 29 + 1 + 30 is 60, and another word of 27 would
    // pass 62; 27 + 1 + 27 is 55, and the last 13 would pass it too.
    const std::string first = std::string(29, 'a') + " " + std::string(30, 'b');
    const std::string second = std::string(27, 'c') + " " + std::string(27, 'd');
    const std::string third(13, 'e');
    const std::string text = first + " " + second + " " + third;
    ASSERT_EQ(text.size(), 130u);
    const auto before = Snapshot();
    console::Locate(14, 1);
    MessageBox(text, 62, setup);

    std::string rule;
    // The rule spans the 62 text columns and a blank on either side. With the corners the box is
    // 66 wide, so it starts at 40 - 66 / 2 = 7 and ends at column 72.
    for (int i = 0; i < 64; ++i) rule += "═";
    EXPECT_EQ(Glyphs(14, 7, 66), "╔" + rule + "╗");
    EXPECT_EQ(Lines(14, 3, 7, 62), (std::vector<std::string>{Padded(first, 62), Padded(second, 62), Padded(third, 62)}));
    EXPECT_EQ(Glyphs(15, 7, 2), "║ ");
    EXPECT_EQ(Glyphs(15, 71, 2), " ║");
    EXPECT_EQ(Glyphs(18, 7, 1) + Glyphs(18, 72, 1), "╚╝");
    EXPECT_EQ(Attr(14, 7), 49);
    EXPECT_EQ(Attr(16, 9), 48);
    EXPECT_TRUE(Painted(15, 73, 74, 8) && Painted(18, 73, 74, 8));
    EXPECT_TRUE(Painted(15, 72, 72, 49) && Painted(18, 72, 72, 49)) << "the shadow starts after the frame";
    EXPECT_TRUE(Painted(19, 9, 74, 8));
    EXPECT_TRUE(SameOutside(before, 14, 7, 19, 74));

    MessageBox("", 62, setup);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(MsgBox, WrappingRules) {
    struct Case {
        const char* text;
        int width;
        std::vector<std::string> lines;
    } const cases[] = {
        {"abcdefghij klm", 4, {"abcd", "efgh", "ij", "klm"}},  // a word longer than the width is cut
        {"   hello   world", 5, {"hello", "world"}},             // blanks at each line start skipped
        {"one two three", 7, {"one two", "three"}},              // a blank right at the width ends the line
        {"x", 40, {"x"}},
    };
    for (const Case& c : cases) {
        console::Locate(3, 1);
        MessageBox(c.text, c.width, setup);
        // The division rounds down: width 7 gives 40 - 11 / 2 = 35.
        const int left = 40 - (c.width + 4) / 2;
        std::vector<std::string> expected;
        for (const std::string& line : c.lines) expected.push_back(Padded(line, c.width));
        EXPECT_EQ(Lines(3, static_cast<int>(c.lines.size()), left, c.width), expected) << c.text;
        // The corner right below the last expected line shows that no further line was drawn.
        EXPECT_EQ(Glyphs(3 + static_cast<int>(c.lines.size()) + 1, left, 1), "╚") << c.text;
        MessageBox("", c.width, setup);
    }
}

TEST_F(MsgBox, EmptyTextWithoutABoxChangesNothing) {
    const auto before = Snapshot();
    MessageBox("", 62, setup);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(MsgBox, SecondBoxOverAnOpenOneStillRestoresTheScreen) {
    const auto before = Snapshot();
    console::Locate(5, 1);
    MessageBox("first box", 20, setup);
    console::Locate(10, 1);
    MessageBox("second box, lower and wider", 50, setup);
    // Width 50 puts the frame in columns 13 to 66 and the shadow up to 68. Row 5 lies outside, so
    // the first box must already be removed; otherwise the second would save it as background.
    EXPECT_TRUE(SameOutside(before, 10, 13, 14, 68)) << "the first box is gone";
    MessageBox("", 50, setup);
    EXPECT_EQ(Snapshot(), before);
}

// Long texts, wide widths and low cursors keep the box, shadow included, on the screen.
TEST_F(MsgBox, BoxesStayOnTheScreen) {
    std::string manyWords;
    for (int i = 0; i < 60; ++i) manyWords += "word ";
    struct Case {
        // At width 62 a line takes 12 words (59 characters), so 60 words make 5 lines, and the box
        // moves up from row 25 to 18. At width 5 there would be 60 lines, and 22 are kept.
        int row, width;
        int top, lines;
    } const cases[] = {{1, 5, 1, 22}, {25, 62, 18, 5}, {24, 200, 19, 4}, {10, 0, 1, 22}, {12, -7, 1, 22}};
    for (const Case& c : cases) {
        const auto before = Snapshot();
        console::Locate(c.row, 1);
        MessageBox(manyWords, c.width, setup);
        const int width = std::clamp(c.width, 1, 74);
        const int left = 40 - (width + 4) / 2;
        SCOPED_TRACE(testing::Message() << "row " << c.row << " width " << c.width);
        EXPECT_EQ(Glyphs(c.top, left, 1), "╔");
        EXPECT_EQ(Glyphs(c.top + c.lines + 1, left, 1), "╚");
        // Row 25 is left for the shadow.
        EXPECT_LE(c.top + c.lines + 1, 24);
        EXPECT_TRUE(SameOutside(before, c.top, left, c.top + c.lines + 2, std::min(80, left + width + 5)));
        MessageBox("", 0, setup);
        EXPECT_EQ(Snapshot(), before);
    }
}

}  // namespace
}  // namespace menus
