/*
 * Checks text output, area copies, frames, scrolling and attributes by calling the console
 * functions and then reading the cells of a headless machine. Each Screen starts a fresh machine,
 * and its chars, attr and cell readers count rows and columns from 1 like the functions under
 * test, whereas the machine's cursor counts from 0. Many tests end with extreme coordinates and no
 * expectation: there the call only has to return without touching memory outside the screen or
 * buffer.
 */
#include "console/video.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/input.h"
#include "screen.h"

namespace console {
namespace {

using testing::Screen;

TEST(Display, CodesAndVideoStateFollowTheTerminal) {
    {
        // The inner block ends the colour machine before the mono one below is built.
        Screen screen(true);
        EXPECT_EQ(DetectMonitor(), 7);
        EXPECT_EQ(DetectMonitor(), 7);
        int mode, page, pageSize, rows, columns;
        GetVideoState(mode, page, pageSize, rows, columns);
        EXPECT_EQ(mode, 3);
        EXPECT_EQ(page, 0);
        // A page is the cells' size rounded up: 25 * 80 * 2 = 4000 bytes become 4096, and 50 rows
        // with 8000 bytes become 8192.
        EXPECT_EQ(pageSize, 4096);
        EXPECT_EQ(rows, 25);
        EXPECT_EQ(columns, 80);
        screen.machine.video.setRows(50);
        GetVideoState(mode, page, pageSize, rows, columns);
        EXPECT_EQ(rows, 50);
        EXPECT_EQ(pageSize, 8192);
    }
    Screen mono(false);  // a new machine is probed afresh
    EXPECT_EQ(DetectMonitor(), 1);
    int mode, page, pageSize, rows, columns;
    GetVideoState(mode, page, pageSize, rows, columns);
    EXPECT_EQ(mode, 7);
}

TEST(TextWriting, PrintAtWritesWithoutMovingTheCursor) {
    Screen screen;
    screen.machine.video.cursor = {4, 9};
    PrintAt("Hello", 3, 10, 0x1E);
    EXPECT_EQ(screen.chars(3, 10, 5), "Hello");
    EXPECT_EQ(screen.attr(3, 10), 0x1E);
    EXPECT_EQ(screen.attr(3, 14), 0x1E);
    EXPECT_EQ(screen.attr(3, 15), 0x07);
    EXPECT_EQ(screen.machine.video.cursor.row, 4);
    EXPECT_EQ(screen.machine.video.cursor.column, 9);
    // Character 7 is stored in a cell like any other and not acted on as a bell.
    PrintAt("\xC9\x07", 1, 1, 0x1E0);  // only the low byte of the attribute counts
    EXPECT_EQ(screen.chars(1, 1, 2), "\xC9\x07");
    EXPECT_EQ(screen.attr(1, 1), 0xE0);
}

TEST(TextWriting, Attribute255KeepsTheColours) {
    Screen screen;
    PrintAt("abc", 2, 1, 0x4F);
    PrintAt("XY", 2, 1, 255);
    // The low byte of -1 is 255, so it keeps the colours too.
    PrintAt("Z", 2, 3, -1);
    EXPECT_EQ(screen.chars(2, 1, 3), "XYZ");
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(screen.attr(2, c), 0x4F);
}

// Text is placed by a running cell index, so it wraps at column 80. "uvw" from row 0, column 79
// has its first two characters before the screen, and "w" lands in row 1, column 1.
TEST(TextWriting, LongTextRunsOnIntoTheNextRowAndStopsAtTheScreenEnd) {
    Screen screen;
    PrintAt("abcd", 1, 79, 0x70);
    EXPECT_EQ(screen.chars(1, 79, 2), "ab");
    EXPECT_EQ(screen.chars(2, 1, 2), "cd");
    PrintAt(std::string(100, 'x'), 25, 75, 0x70);  // stops at the last cell
    EXPECT_EQ(screen.chars(25, 75, 6), "xxxxxx");
    PrintAt("uvw", 0, 79, 0x70);  // only what falls on the screen
    EXPECT_EQ(screen.chars(1, 1, 1), "w");
    PrintAt("q", -5000, -5000, 0x70);
    PrintAt("q", 30000, 1, 0x70);
    // The smallest int is written as a subtraction because 2147483648 itself does not fit an int.
    // Such a row times 80 would overflow int arithmetic.
    PrintAt("q", -2147483647 - 1, -2147483647 - 1, 0x70);
}

TEST(TextWriting, PrintAtCursorLeavesThePointerAsItWas) {
    Screen screen;
    int present = 0;
    MouseReset(present);
    MouseShow();
    ASSERT_TRUE(screen.machine.mouse.pointerVisible());
    // Row 9, column 4 of the machine is row 10, column 5 for the readers below.
    screen.machine.video.cursor = {9, 4};
    PrintAtCursor("Cursor", 0x0F);
    EXPECT_EQ(screen.chars(10, 5, 6), "Cursor");
    EXPECT_EQ(screen.attr(10, 5), 0x0F);
    EXPECT_TRUE(screen.machine.mouse.pointerVisible());
    EXPECT_EQ(screen.machine.video.cursor.column, 4);
}

// The code says which kind of display the text is meant for, and it appears only when that kind is
// the one shown. A colour screen takes 2, 3, -3, -5 and -7, a mono screen 1, -1 and -6. The
// smallest int is among the cases because its negation does not fit an int.
TEST(TextWriting, PrintAtForDisplayWritesOnlyToTheShownSegment) {
    const struct {
        bool colour;
        int display;
        bool written;
    } cases[] = {
        {true, -3, true},  {true, -7, true},  {true, 2, true},   {true, 3, true},  {true, -5, true},
        {true, -1, false}, {true, -2, false}, {true, 1, false},  {true, 0, false}, {true, 4, false},
        {true, -12, false}, {false, -1, true}, {false, 1, true}, {false, -6, true}, {false, -3, false},
        {false, 3, false}, {true, -2147483647 - 1, false},
    };
    for (const auto& c : cases) {
        Screen screen(c.colour);
        PrintAtForDisplay("Menu", 0x30, c.display, 5, 7);
        EXPECT_EQ(screen.chars(5, 7, 4) == "Menu", c.written) << c.colour << " " << c.display;
    }
}

TEST(TextWriting, PrintLinesSlicesAndPadsEachString) {
    Screen screen;
    const std::vector<std::string> lines = {"first line", "2nd", "", "fourth"};
    screen.machine.video.cursor = {2, 9};
    // The arguments after the table are the count, the first character, the width and the
    // attribute. From character 2 with width 5, "first line" gives "irst " and "2nd" gives "nd"
    // padded with three blanks. Lines go below each other from the cursor, which stays where it
    // is.
    PrintLines(lines, 3, 2, 5, 0x17);
    EXPECT_EQ(screen.chars(3, 10, 5), "irst ");
    EXPECT_EQ(screen.chars(4, 10, 5), "nd   ");
    EXPECT_EQ(screen.chars(5, 10, 5), "     ");
    EXPECT_EQ(screen.attr(5, 14), 0x17);
    EXPECT_EQ(screen.chars(6, 10, 5), "     ");  // count stops at 3
    EXPECT_EQ(screen.attr(6, 10), 0x07);
    EXPECT_EQ(screen.machine.video.cursor.row, 2);

    // Attribute 255 keeps the 0x17 already on the screen, and page -1 is accepted as the shown
    // page.
    PrintLinesOnPage(lines, 10, 1, 3, 255, -1);  // count beyond the table stops at its end
    EXPECT_EQ(screen.chars(6, 10, 3), "fou");
    EXPECT_EQ(screen.attr(3, 10), 0x17);
    PrintLinesOnPage(lines, 1, 1, 3, 0x17, 1);  // no other page is shown
    EXPECT_EQ(screen.chars(3, 10, 3), "fir");
    // The start lies far before the text and the width far beyond the screen, so this line is
    // blanks that run on through the rows; 0x17 in the last cell shows that they got there.
    PrintLines(lines, 1, -2147483647, 2147483647, 0x17);  // ends with the screen
    EXPECT_EQ(screen.chars(25, 80, 1), " ");
    EXPECT_EQ(screen.attr(25, 80), 0x17);
}

TEST(TextWriting, PrintFixedLinesReadsFixedLengthElements) {
    Screen screen;
    screen.machine.video.cursor = {0, 0};
    const std::string table = "0001Alpha   0002Beta    0003Ga";
    // Elements are 12 characters long, and starting at character 5 skips the four digits. The
    // table has 30 characters, two full elements and one of 6, so the count of 5 is cut to three
    // lines.
    PrintFixedLines(table, 12, 5, 5, 8, 0x70);
    EXPECT_EQ(screen.chars(1, 1, 8), "Alpha   ");
    EXPECT_EQ(screen.chars(2, 1, 8), "Beta    ");
    EXPECT_EQ(screen.chars(3, 1, 8), "Ga      ");  // the last element is cut short
    EXPECT_EQ(screen.attr(4, 1), 0x07);           // and the table ends there
    // With an element length of 0 there are no elements to step through.
    PrintFixedLines(table, 0, 5, 1, 8, 0x70);
}

TEST(Areas, SaveAndRestoreRoundTrip) {
    Screen screen;
    screen.pattern();
    // The buffer holds the rectangle row by row at its own width: index 11 is one row down and one
    // column right, and 49 is the last cell.
    std::vector<platform::Cell> saved(5 * 10);
    SaveArea(3, 20, 7, 29, saved);
    EXPECT_EQ(saved[0], screen.cell(3, 20));
    EXPECT_EQ(saved[11], screen.cell(4, 21));
    EXPECT_EQ(saved[49], screen.cell(7, 29));
    const std::vector<platform::Cell> before(screen.machine.video.cells().begin(), screen.machine.video.cells().end());
    // The pattern contains no blanks, so blanking all 2000 cells makes each differ from its old
    // value. The loop below can then tell a restored cell from one outside the rectangle.
    PaintArea(1, 1, 25, 80, 0x11);
    PrintAt(std::string(2000, ' '), 1, 1, 0x11);
    RestoreArea(3, 20, 7, 29, saved);
    for (int r = 1; r <= 25; ++r) {
        for (int c = 1; c <= 80; ++c) {
            const bool inside = r >= 3 && r <= 7 && c >= 20 && c <= 29;
            EXPECT_EQ(screen.cell(r, c) == before[(r - 1) * 80 + c - 1], inside) << r << "," << c;
        }
    }
}

TEST(Areas, ShortBuffersAndOffScreenRectanglesStayInBounds) {
    Screen screen;
    screen.pattern();
    std::vector<platform::Cell> small(7, 0);
    SaveArea(1, 1, 25, 80, small);  // stops at the buffer's end
    EXPECT_EQ(small[6], screen.cell(1, 7));
    const platform::Cell mark = platform::MakeCell('#', 0x4E);
    std::vector<platform::Cell> marks(7, mark);
    // Seven marks fill columns 1 to 7 of row 2, and column 8 must stay as it was.
    RestoreArea(2, 1, 25, 80, marks);
    EXPECT_EQ(screen.cell(2, 7), mark);
    EXPECT_NE(screen.cell(2, 8), mark);

    // A rectangle hanging off the screen keeps its layout in the buffer.
    std::vector<platform::Cell> edge(3 * 4, 0);
    // The buffer is four wide although column 81 does not exist: index 6 is row 25, column 80, and
    // cells off the screen leave their buffer entry alone.
    SaveArea(24, 78, 26, 81, edge);
    EXPECT_EQ(edge[0], screen.cell(24, 78));
    EXPECT_EQ(edge[6], screen.cell(25, 80));
    EXPECT_EQ(edge[3], 0);  // column 81 is not on the screen
    EXPECT_EQ(edge[8], 0);  // nor row 26
    std::vector<platform::Cell> wide(6 * 6, 0);
    // Rows and columns -3 to 2 make a 6 by 6 buffer in which the screen's first cell sits four
    // down and four across.
    SaveArea(-3, -3, 2, 2, wide);
    EXPECT_EQ(wide[4 * 6 + 4], screen.cell(1, 1));
    EXPECT_EQ(wide[5 * 6 + 5], screen.cell(2, 2));
    PaintArea(24, 79, 30, 90, 0x5A);
    EXPECT_EQ(screen.attr(25, 80), 0x5A);
    EXPECT_EQ(screen.attr(23, 80), (22 * 80 + 79) % 256);
    PaintArea(5, 5, 4, 4, 0x5A);  // an inverted rectangle is empty
    // The sides are 200001 cells long, so their product does not fit an int.
    RestoreArea(-100000, -100000, 100000, 100000, marks);
}

TEST(Areas, PaintAreaKeepsTheCharacters) {
    Screen screen;
    PrintAt("paint", 4, 4, 0x07);
    PaintArea(4, 5, 5, 6, 0x2F);
    EXPECT_EQ(screen.chars(4, 4, 5), "paint");
    EXPECT_EQ(screen.attr(4, 4), 0x07);
    EXPECT_EQ(screen.attr(4, 5), 0x2F);
    EXPECT_EQ(screen.attr(5, 6), 0x2F);
    EXPECT_EQ(screen.attr(4, 7), 0x07);
}

TEST(Areas, RestoreFromALargerImage) {
    Screen screen;
    std::vector<platform::Cell> image(80 * 25);
    for (size_t i = 0; i < image.size(); ++i) image[i] = platform::MakeCell(static_cast<uint8_t>('a' + i % 26), 0x31);
    // The image is 80 cells wide, so the second row starts at cell 80, and 80 % 26 = 2 gives 'c'.
    RestoreAreaFromImage(10, 30, 11, 33, 80, image);
    // The rectangle comes from the image's first cells, row by row at the image's width.
    EXPECT_EQ(screen.chars(10, 30, 4), "abcd");
    EXPECT_EQ(screen.chars(11, 30, 4), "cdef");  // image cells 80..83
    EXPECT_EQ(screen.chars(10, 34, 1), " ");
    // 81 cells make one full row and a single cell of the next.
    RestoreAreaFromImage(1, 1, 25, 80, 80, std::span(image).first(81));  // stops at the image's end
    EXPECT_EQ(screen.chars(2, 1, 2), "c ");
    RestoreAreaFromImage(1, 1, 25, 80, 0, image);
}

// Styles 1 to 4 pick a set of corners and lines; a character code such as '*' is itself used for
// the whole frame. The frame is 6 cells wide, which leaves 4 between the corners.
TEST(Frames, FourStylesAndASingleCharacter) {
    const struct {
        int style;
        const char* corners;  // top-left, top-right, bottom-left, bottom-right
        char horizontal, vertical;
    } cases[] = {
        {1, "\xDA\xBF\xC0\xD9", '\xC4', '\xB3'},
        {2, "\xC9\xBB\xC8\xBC", '\xCD', '\xBA'},
        {3, "\xD5\xB8\xD4\xBE", '\xCD', '\xB3'},
        {4, "\xD6\xB7\xD3\xBD", '\xC4', '\xBA'},
        {'*', "****", '*', '*'},
    };
    for (const auto& c : cases) {
        Screen screen;
        DrawFrame(2, 3, 5, 8, c.style, 0x1B);
        EXPECT_EQ(screen.chars(2, 3, 6), std::string{c.corners[0]} + std::string(4, c.horizontal) + c.corners[1]);
        EXPECT_EQ(screen.chars(5, 3, 6), std::string{c.corners[2]} + std::string(4, c.horizontal) + c.corners[3]);
        for (int r = 3; r <= 4; ++r) {
            EXPECT_EQ(screen.chars(r, 3, 6), std::string{c.vertical} + "    " + c.vertical) << c.style;
        }
        EXPECT_EQ(screen.attr(2, 3), 0x1B);
        EXPECT_EQ(screen.attr(4, 8), 0x1B);
        EXPECT_EQ(screen.attr(3, 4), 0x07);  // the inside is left alone
    }
}

// A frame needs at least three rows and three columns, or nothing is drawn.
TEST(Frames, TooSmallOrOffScreenFrames) {
    Screen screen;
    DrawFrame(2, 2, 3, 10, 1, 0x1B);  // no inner row
    DrawFrame(2, 2, 10, 3, 1, 0x1B);  // no inner column
    EXPECT_EQ(screen.chars(2, 2, 9), std::string(9, ' '));
    // The frame is clipped, not shrunk: its bottom and right edges lie off the screen, so row 25
    // shows a side and no corner.
    DrawFrame(24, 78, 27, 83, 2, 0x1B);
    EXPECT_EQ(screen.chars(24, 78, 3), "\xC9\xCD\xCD");
    EXPECT_EQ(screen.chars(25, 78, 1), "\xBA");
    // The distance between these edges does not fit an int, and drawing has to be limited to the
    // screen.
    DrawFrame(-2147483647, -2147483647, 2147483647, 2147483647, 1, 0x1B);
}

// Both edges belong to the rectangle, hence the 1 added to the width.
std::vector<std::string> Rows(const Screen& screen, int top, int left, int bottom, int right) {
    std::vector<std::string> rows;
    for (int r = top; r <= bottom; ++r) rows.push_back(screen.chars(r, left, right - left + 1));
    return rows;
}

void Fill(int top, int left, const std::vector<std::string>& rows, int attribute) {
    for (size_t i = 0; i < rows.size(); ++i) PrintAt(rows[i], top + static_cast<int>(i), left, attribute);
}

// A count at or above the area's size blanks it all, and 0 changes nothing. The largest int is
// tried because adding it to an edge would overflow.
TEST(Scrolls, MoveTheContentAndBlankTheUncoveredCells) {
    using Scroll = void (*)(int, int, int, int, int, int);
    const struct {
        Scroll scroll;
        int count;
        std::vector<std::string> after;
    } cases[] = {
        {ScrollAreaUp, 1, {"def", "ghi", "   "}},
        {ScrollAreaUp, 2, {"ghi", "   ", "   "}},
        {ScrollAreaDown, 1, {"   ", "abc", "def"}},
        {ScrollAreaLeft, 1, {"bc ", "ef ", "hi "}},
        {ScrollAreaRight, 2, {"  a", "  d", "  g"}},
        {ScrollAreaDown, 9, {"   ", "   ", "   "}},
        {ScrollAreaRight, 2147483647, {"   ", "   ", "   "}},
        {ScrollAreaUp, 0, {"abc", "def", "ghi"}},
    };
    for (const auto& c : cases) {
        Screen screen;
        // The ring of '#' lies just outside the scrolled area, so a scroll that spills over its
        // edge damages it.
        Fill(5, 5, {"#####", "#abc#", "#def#", "#ghi#", "#####"}, 0x1F);
        PaintArea(6, 6, 8, 8, 0x2E);
        PaintArea(8, 6, 8, 8, 0x3D);
        // The last argument is the page: 255 works on the shown one, whereas 1 below moves
        // nothing.
        c.scroll(6, 6, 8, 8, c.count, 255);
        EXPECT_EQ(Rows(screen, 6, 6, 8, 8), c.after) << c.count;
        EXPECT_EQ(Rows(screen, 5, 5, 5, 9)[0], "#####");
        EXPECT_EQ(screen.chars(7, 5, 1) + screen.chars(7, 9, 1), "##");
        // Attributes move with the cells; uncovered cells keep the one they had.
        if (c.scroll == ScrollAreaUp && c.count == 1) {
            // Row 8 had 0x3D: it moves up to row 7 with its text, and the blanked row 8 keeps it.
            // Row 6 receives the 0x2E of row 7.
            EXPECT_EQ(screen.attr(7, 6), 0x3D);
            EXPECT_EQ(screen.attr(8, 6), 0x3D);
            EXPECT_EQ(screen.attr(6, 6), 0x2E);
        }
    }
    Screen screen;
    Fill(1, 1, {"ab", "cd"}, 0x07);
    ScrollAreaUp(1, 1, 2, 2, 1, 1);  // another page: nothing
    EXPECT_EQ(Rows(screen, 1, 1, 2, 2), (std::vector<std::string>{"ab", "cd"}));
    ScrollAreaUp(24, 79, 40, 100, 1, 0);  // clipped to the screen
}

// Blink is reported as 16 added to the foreground: 0xCF has foreground 15 plus 16, which is 31,
// and the three background bits of C give 4.
TEST(Attributes, SplitAttribute) {
    int foreground = 0, background = 0;
    SplitAttribute(0x1E, foreground, background);
    EXPECT_EQ(foreground, 14);
    EXPECT_EQ(background, 1);
    SplitAttribute(0xCF, foreground, background);
    EXPECT_EQ(foreground, 31);
    EXPECT_EQ(background, 4);
}

}  // namespace
}  // namespace console
