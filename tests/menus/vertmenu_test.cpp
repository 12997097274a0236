/*
 * Drives VerticalMenu through the polled open, poll and close cycle and through single modal
 * calls, with scripted keys and mouse events and a fake clock. VertMenu supplies the Poll that the
 * shared Open, Press and Close go through, and items, current, key and state carry the list from
 * one poll to the next. The tests follow the highlight, the scrolled window and the scroll bar by
 * reading cells back. They also compare the screen after closing with the snapshot from before
 * opening, so a box must put back what it covered.
 */
#include "menus/vertmenu.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "console/runtime.h"
#include "console/timing.h"
#include "menu_screen.h"
#include "menus/pulldown.h"

namespace menus {
namespace {

using platform::CharKey;
using platform::scan::kDown;
using platform::scan::kEnd;
using platform::scan::kHome;
using platform::scan::kPgDn;
using platform::scan::kPgUp;
using platform::scan::kUp;

// Index 0 holds Entry 01, so Numbered(30)[5] is Entry 06.
std::vector<std::string> Numbered(int count) {
    std::vector<std::string> items;
    for (int i = 1; i <= count; ++i) {
        char text[32];
        std::snprintf(text, sizeof text, "Entry %02d", i);
        items.emplace_back(text);
    }
    return items;
}

class VertMenu : public ListScreen {
protected:
    // The call also writes to these variables: current and key follow the input, state reports a
    // choice, and separators in items are replaced.
    void Poll() override { VerticalMenu(items, current, width, bottomLimit, key, state, setup); }
    // The glyphs of one column from row first to row last.
    std::string Column(int column, int first, int last) const {
        std::string out;
        for (int r = first; r <= last; ++r) out += Glyphs(r, column, 1);
        return out;
    }

    int16_t width = 10;
};

TEST_F(VertMenu, ShortListBoxAndShadow) {
    // The empty entries at the end get no rows, so the box is two entries high although
    // bottomLimit leaves room for more. It is 8 + 4 = 12 columns wide, 10 to 21.
    items = {"Alpha", "Beta", "", ""};
    width = 8;
    bottomLimit = 20;
    const auto before = Open(5, 10);
    EXPECT_EQ(state, action::kPoll);
    EXPECT_EQ(Glyphs(5, 10, 12), "╔══════════╗");
    EXPECT_EQ(Glyphs(6, 10, 12), "║ Alpha    ║");
    EXPECT_EQ(Glyphs(7, 10, 12), "║ Beta     ║");
    EXPECT_EQ(Glyphs(8, 10, 12), "╚══════════╝");
    EXPECT_EQ(Attr(5, 10), 49);
    EXPECT_EQ(Attr(7, 12), 48);
    EXPECT_TRUE(Painted(6, 11, 20, 31));
    EXPECT_TRUE(Painted(6, 22, 23, 8) && Painted(8, 22, 23, 8));
    EXPECT_TRUE(Painted(9, 12, 23, 8));
    EXPECT_TRUE(SameOutside(before, 5, 10, 9, 23));
    EXPECT_EQ(console::CursorRow(), 6);
    EXPECT_EQ(console::CursorColumn(), 12);

    // No scroll bar: Up and Down wrap.
    Press(Scan(kUp));
    EXPECT_EQ(current, 2);
    EXPECT_TRUE(Painted(6, 11, 20, 48));
    EXPECT_TRUE(Painted(7, 11, 20, 31));
    Press(Scan(kDown));
    EXPECT_EQ(current, 1);
    Press(CharKey('\r'));
    EXPECT_EQ(state, action::kChosen);
    EXPECT_EQ(key, "\r");
    EXPECT_TRUE(machine.video.cursor.visible);
    Close();
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(VertMenu, ThirtyEntriesScrollInEightRows) {
    items = Numbered(30);
    // The bottom frame stands in row 18, which leaves rows 10 to 17 for 8 entries. The scroll bar
    // takes the place of the right frame line in column 20 + 10 + 3 = 33.
    bottomLimit = 18;
    const auto before = Open(9, 20);  // entries from row 10
    EXPECT_EQ(Glyphs(9, 20, 14), "╔════════════╗");
    EXPECT_EQ(Glyphs(10, 20, 14), "║ Entry 01   ↑");
    EXPECT_EQ(Glyphs(17, 20, 13), "║ Entry 08   ");
    EXPECT_EQ(Glyphs(18, 20, 14), "╚════════════╝");
    EXPECT_EQ(Column(33, 10, 17), "↑◘▓▓▓▓▓↓");
    // The arrows have the frame's attribute 49 (0x31) with foreground and background swapped.
    EXPECT_EQ(Attr(10, 33), 0x13);
    EXPECT_EQ(Attr(11, 33), 49);
    EXPECT_TRUE(SameOutside(before, 9, 20, 19, 35));

    // The window starts at entry 30 - 8 + 1 = 23 at most, so PgDn from 17 stops at 23, not 25.
    // Paging keeps the highlight in its row: 24 in row 11 goes to 16 in row 11. With a scroll bar,
    // Up and Down stop at the ends instead of wrapping.
    struct Step {
        uint8_t scan;
        int16_t current;
        const char* firstShown;
        int highlightRow;
    } const steps[] = {
        {kEnd, 30, "Entry 23", 17},  {kHome, 1, "Entry 01", 10}, {kUp, 1, "Entry 01", 10},
        {kPgDn, 9, "Entry 09", 10},  {kPgDn, 17, "Entry 17", 10}, {kPgDn, 23, "Entry 23", 10},
        {kPgDn, 23, "Entry 23", 10}, {kDown, 24, "Entry 23", 11}, {kPgUp, 16, "Entry 15", 11},
        {kUp, 15, "Entry 15", 10},   {kUp, 14, "Entry 14", 10},  {kEnd, 30, "Entry 23", 17},
        {kDown, 30, "Entry 23", 17},
    };
    for (const Step& step : steps) {
        Press(Scan(step.scan));
        EXPECT_EQ(current, step.current) << int(step.scan);
        EXPECT_EQ(Glyphs(10, 22, 8), step.firstShown) << int(step.scan);
        EXPECT_TRUE(Painted(step.highlightRow, 21, 32, 31)) << int(step.scan);
    }
    EXPECT_EQ(Glyphs(17, 22, 8), "Entry 30");
    EXPECT_EQ(Column(33, 10, 17), "↑▓▓▓▓▓◘↓");
    Close();
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(VertMenu, CurrentBelowTheWindowOpensOnTheBottomRow) {
    items = Numbered(30);
    bottomLimit = 18;
    current = 20;
    Open(9, 20);
    // Entry 20 in the last of 8 rows puts entry 20 - 7 = 13 at the top.
    EXPECT_EQ(Glyphs(10, 22, 8), "Entry 13");
    EXPECT_TRUE(Painted(17, 21, 32, 31));
    Close();
}

TEST_F(VertMenu, LetterSearchWrapsAndReachesTheLastEntry) {
    items = {"Apple", "Cherry", "[ Banana", "-", "Date", "zulu"};
    Open(3, 3);
    // The search starts after the current entry and goes round: B from zulu at 6 reaches 3, where
    // the letter counts behind the bracket. Q has no match and b no other one, so current stays.
    struct Step {
        char letter;
        int16_t current;
    } const steps[] = {{'z', 6}, {'B', 3}, {'b', 3}, {'a', 1}, {'c', 2}, {'Q', 2}, {'D', 5}, {'C', 2}};
    for (const Step& step : steps) {
        Press(CharKey(static_cast<uint8_t>(step.letter)));
        EXPECT_EQ(current, step.current) << step.letter;
        EXPECT_EQ(state, action::kPoll);
    }
    Close();
}

TEST_F(VertMenu, OpeningTakesNoKey) {
    items = {"Apple", "Cherry", "Date"};
    backend.key(CharKey('x'));
    machine.pollInput();  // typed before the list opens
    Open(3, 3);
    EXPECT_EQ(key, "");
    console::StuffKeys("d");  // handed on to the list, as a choice field does
    // A single poll returns the d and moves to Date, so the x typed earlier does not come out
    // ahead of it.
    Poll();
    EXPECT_EQ(current, 3);
    EXPECT_EQ(key, "d");
    Close();
}

TEST_F(VertMenu, SeparatorsBecomeLinesAndAreNeverCurrent) {
    items = {"-", "One", "-", "Two", "-"};
    width = 6;
    current = 1;
    const auto before = Open(2, 2);
    // The text in items itself is replaced: each separator becomes width times 0xC4, the
    // horizontal line of CP437.
    EXPECT_EQ(items[0], std::string(6, '\xC4'));
    EXPECT_EQ(Glyphs(3, 2, 10), "║ ────── ║");
    EXPECT_EQ(current, 2);
    // Entries 2 and 4 are the places to stop. Down from 4 passes the lines at 5 and 1 and lands on
    // 2; Home and End step inward from the outer lines.
    struct Step {
        uint8_t scan;
        int16_t current;
    } const steps[] = {{kDown, 4}, {kDown, 2}, {kUp, 4}, {kHome, 2}, {kEnd, 4}};
    for (const Step& step : steps) {
        Press(Scan(step.scan));
        EXPECT_EQ(current, step.current);
    }
    backend.mouseButton(0, true, 5, 5);  // the line between One and Two
    Poll();
    EXPECT_EQ(current, 4);
    EXPECT_TRUE(Painted(5, 4, 10, 48));
    backend.mouseButton(0, false, 5, 5);
    Poll();
    Close();
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(VertMenu, ModalCallRestoresTheScreen) {
    items = Numbered(5);
    const auto before = Snapshot();
    // Queued ahead, since the one modal call must take all three keys: two Downs go from 1 to 3,
    // and Esc ends the call without putting current back.
    backend.key(Scan(kDown));
    backend.key(Scan(kDown));
    backend.key(CharKey(27));
    console::Locate(4, 4);
    state = action::kModal;
    Poll();
    EXPECT_EQ(state, action::kModal);
    EXPECT_EQ(current, 3);
    EXPECT_EQ(key, "\x1b");
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(VertMenu, RedrawAndReopen) {
    items = Numbered(5);
    const auto before = Open(4, 4);
    Press(Scan(kDown));
    items[1] = "Changed";
    state = action::kReenter;
    Poll();
    EXPECT_EQ(state, action::kPoll);
    EXPECT_EQ(Glyphs(6, 6, 10), "Changed   ");
    EXPECT_TRUE(Painted(6, 5, 14, 31));
    // Opened again elsewhere: the old box is put back first.
    console::Locate(12, 40);
    // Polled directly, because Open would take a new snapshot with the old box still in it.
    state = action::kOpen;
    Poll();
    // Five entries from row 12 end in row 18, with the shadow in 19. A cell left over from the
    // first box would fail here.
    EXPECT_TRUE(SameOutside(before, 12, 40, 19, 55));
    Close();
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(VertMenu, OtherKeysAreReturned) {
    items = Numbered(3);
    Open(4, 4);
    Press(Scan(platform::scan::kF1));
    EXPECT_EQ(key, std::string("\0;", 2));
    EXPECT_EQ(state, action::kPoll);
    Poll();
    EXPECT_EQ(key, "");
    Close();
}

// Tables, widths and cursor places that do not fit: the box stays on the screen, and closing
// puts back every cell.
TEST_F(VertMenu, BoxesThatDoNotFitStayOnTheScreen) {
    // The cases cover an empty list, a start in the last row, a bottomLimit above the starting
    // row, boxes wider than the screen or than the columns right of the cursor, and zero or
    // negative sizes.
    struct Case {
        int count, width, row, column, bottomLimit;
    } const cases[] = {
        {0, 10, 5, 5, 0},    {10, 10, 25, 1, 0},  {10, 10, 20, 10, 18}, {2, 10, 24, 70, 0},
        {40, 200, 1, 1, 0},  {5, 60, 10, 50, 0},  {30, 10, 3, 3, 2},    {1, 0, 25, 80, -5},
    };
    for (const Case& c : cases) {
        items = Numbered(c.count);
        if (!items.empty()) items.back() = std::string(300, 'X');
        width = static_cast<int16_t>(c.width);
        bottomLimit = static_cast<int16_t>(c.bottomLimit);
        current = 1;
        const auto before = Open(c.row, c.column);
        SCOPED_TRACE(testing::Message() << c.count << " entries at " << c.row << "," << c.column);
        EXPECT_LE(bottomLimit, 24);
        // Every cell the box changed lies in one rectangle on the screen without wrapping.
        int top = 26, left = 81, bottom = 0, right = 0;
        // The bounds start crossed, so a box that drew nothing leaves bottom - top at -26 and
        // fails the height check below.
        for (int r = 1; r <= 25; ++r)
            for (int col = 1; col <= 80; ++col)
                if (machine.video.at(r - 1, col - 1) != before[static_cast<size_t>((r - 1) * 80 + col - 1)]) {
                    top = std::min(top, r), bottom = std::max(bottom, r);
                    left = std::min(left, col), right = std::max(right, col);
                }
        EXPECT_LE(bottom, 25);
        EXPECT_GE(bottom - top, 3) << "frame, an entry row, frame and shadow";
        EXPECT_TRUE(Glyphs(top, left, 1) == "╔") << Glyphs(top, left, right - left + 1);
        Press(Scan(kEnd));
        Press(Scan(kPgUp));
        Press(CharKey('X'));
        Press(CharKey('\r'));
        EXPECT_EQ(state, action::kChosen);
        // For the empty list this requires a current of 0 or less, although it was 1 before
        // opening.
        EXPECT_LE(current, c.count);
        Close();
        EXPECT_EQ(Snapshot(), before);
    }
}

class VertMenuMouse : public VertMenu {
protected:
    // Thirty entries from row 10 with the scroll bar in column 33.
    void OpenLong() {
        items = Numbered(30);
        bottomLimit = 18;
        before = Open(9, 20);
    }
    std::vector<platform::Cell> before;
};

TEST_F(VertMenuMouse, DoubleClickWithinTenTicksChooses) {
    OpenLong();
    // A click is a press and a release, one poll each. In the unscrolled list row r shows entry r
    // - 9, so row 12 is entry 3.
    backend.click(12, 25);
    Poll();
    Poll();
    EXPECT_EQ(current, 3);
    EXPECT_EQ(state, action::kPoll);
    // At 18.2 ticks a second, 300 ms are 5.46 ticks and the 700 ms below 12.7, one on each side of
    // the limit of ten.
    backend.pause(300);  // 5 ticks
    backend.click(14, 25);
    while (!backend.scriptDone()) Poll();
    EXPECT_EQ(state, action::kChosen);
    EXPECT_EQ(key, "\r");
    EXPECT_EQ(current, 3) << "the entry of the first click";

    state = action::kReenter;
    Poll();
    backend.click(15, 25);
    backend.pause(700);  // 12 ticks
    backend.click(15, 25);
    while (!backend.scriptDone()) Poll();
    EXPECT_EQ(state, action::kPoll);
    EXPECT_EQ(current, 6);
    Close();
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(VertMenuMouse, DragWithTheButtonHeldMovesTheHighlight) {
    OpenLong();
    backend.mouseButton(0, true, 11, 25);
    Poll();
    EXPECT_EQ(current, 2);
    backend.mouseMove(15, 28);
    Poll();
    EXPECT_EQ(current, 6);
    EXPECT_TRUE(Painted(15, 21, 32, 31));
    EXPECT_TRUE(Painted(11, 21, 32, 48));
    // Captured: the pointer cannot leave the box.
    backend.mouseMove(24, 70);
    Poll();
    // row() and column() count from 0. Row 18, column 33 is the lower right corner of the box, the
    // nearest place in it to row 24, column 70.
    EXPECT_EQ(machine.mouse.row() + 1, 18);
    EXPECT_EQ(machine.mouse.column() + 1, 33);
    backend.mouseButton(0, false, 18, 33);
    Poll();
    backend.mouseMove(24, 70);
    Poll();
    EXPECT_EQ(machine.mouse.row() + 1, 24) << "freed on release";
    Close();
}

TEST_F(VertMenuMouse, DraggingTheMarkScrolls) {
    OpenLong();
    backend.mouseButton(0, true, 11, 33);  // the mark
    Poll();
    // The mark travels over rows 11 to 16, between the arrows. Row 13 is two of five steps down
    // and gives entry 12, two fifths of 30. Row 16 gives the last entry, with the window at its
    // limit of 23, and row 2 is held to row 11, which gives the first.
    struct Step {
        int row;
        int16_t current;
        const char* firstShown;
    } const steps[] = {{16, 30, "Entry 23"}, {13, 12, "Entry 12"}, {2, 1, "Entry 01"}};
    for (const Step& step : steps) {
        backend.mouseMove(step.row, 40);  // held to the bar between the arrows
        Poll();
        EXPECT_EQ(current, step.current) << step.row;
        EXPECT_EQ(Glyphs(10, 22, 8), step.firstShown);
        EXPECT_EQ(machine.mouse.column() + 1, 33);
    }
    backend.mouseButton(0, false, 11, 33);
    Poll();
    EXPECT_EQ(state, action::kPoll);
    Close();
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(VertMenuMouse, ReleaseOnTheBarPagesTowardsIt) {
    OpenLong();
    backend.click(15, 33);
    // The press and the release take one poll each. Row 15 lies below the mark in row 11, so the
    // release acts as PgDn, scan code 0x51 or Q, and current goes from 1 to 9.
    Poll();
    Poll();
    EXPECT_EQ(key, std::string("\0Q", 2));
    EXPECT_EQ(current, 9);
    EXPECT_EQ(Glyphs(10, 22, 8), "Entry 09");
    Close();
}

TEST_F(VertMenuMouse, HoldingAnArrowRepeatsAfterSixTicksThenEveryTwo) {
    OpenLong();
    backend.mouseButton(0, true, 17, 33);  // the down arrow
    std::vector<double> steps;
    // No events are scripted here; the clock moves on with the polls alone. A step shows by the
    // key it returns, Down, as a zero byte and 0x50, a P.
    for (int poll = 0; poll < 120; ++poll) {
        Poll();
        if (key == std::string("\0P", 2)) steps.push_back(console::TickCount());
    }
    ASSERT_GE(steps.size(), 5u);
    // The first step puts the highlight on the last row, so every step scrolls by one.
    EXPECT_EQ(Glyphs(10, 22, 8), Numbered(30)[steps.size()]);
    EXPECT_EQ(current, static_cast<int16_t>(8 + steps.size()));
    EXPECT_GE(steps[1] - steps[0], 6);
    EXPECT_LE(steps[1] - steps[0], 7);
    for (size_t i = 2; i < steps.size(); ++i) EXPECT_EQ(steps[i] - steps[i - 1], 2);
    backend.mouseButton(0, false, 17, 33);
    Poll();
    const int16_t stopped = current;
    for (int poll = 0; poll < 40; ++poll) Poll();
    EXPECT_EQ(current, stopped);
    Close();
}

TEST_F(VertMenuMouse, DraggingAboveTheWindowRepeatsUp) {
    OpenLong();
    Press(Scan(kEnd));
    // After End the window starts at entry 23, so row 12 is entry 25. Row 9 is the frame above the
    // entries, where the held button acts as Up.
    backend.mouseButton(0, true, 12, 25);
    Poll();
    EXPECT_EQ(current, 25);
    backend.mouseMove(9, 25);
    Poll();
    EXPECT_EQ(current, 24);
    EXPECT_EQ(key, std::string("\0H", 2));
    backend.mouseButton(0, false, 9, 25);
    Poll();
    Close();
}

TEST_F(VertMenuMouse, RightButtonIsEsc) {
    OpenLong();
    backend.mouseButton(1, true, 3, 3);
    Poll();
    EXPECT_EQ(state, action::kChosen);
    EXPECT_EQ(key, "\x1b");
    Close();
    // A terminal's click: the press and its release before the next poll.
    OpenLong();
    // Fed straight to the mouse, so the poll finds the button up again and must still report Esc.
    machine.mouse.feedButton(1, true, 2, 2);
    machine.mouse.feedButton(1, false, 2, 2);
    Poll();
    EXPECT_EQ(state, action::kChosen);
    EXPECT_EQ(key, "\x1b");
    Close();
}

TEST_F(VertMenuMouse, PressOutsideIsHandedBackOnce) {
    OpenLong();
    backend.mouseButton(0, true, 3, 60);
    Poll();
    int status, count, x, y;
    // The backend's button 0 is button 1 here. y counts 8 units to a row: row 3 gives 16, and 16 /
    // 8 + 1 is 3.
    console::MouseGetPresses(1, status, count, x, y);
    EXPECT_EQ(count, 1) << "the caller still sees the press";
    EXPECT_EQ(y / 8 + 1, 3);
    backend.mouseButton(0, false, 3, 60);
    Poll();

    // Not taken by the caller: the next poll lets it go.
    backend.mouseButton(0, true, 4, 60);
    Poll();
    // The first poll leaves the press for the caller. Since nothing reads it in between, this one
    // drops it, and the count below is 0.
    Poll();
    console::MouseGetPresses(1, status, count, x, y);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(current, 1);
    EXPECT_EQ(state, action::kPoll);
    Close();
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(VertMenuMouse, ClicksAnywhereLeaveNothingBehind) {
    OpenLong();
    // The places include the frame in rows 9 and 18, the first and last entries in 10 and 17, the
    // shadow in row 19 and column 34, the scroll bar in column 33, and the corners of the screen.
    for (int row : {1, 9, 10, 11, 17, 18, 19, 25})
        for (int column : {1, 20, 21, 32, 33, 34, 80}) {
            backend.click(row, column);
            Poll();
            Poll();
            if (state == action::kChosen) state = action::kPoll;
        }
    Close();
    EXPECT_EQ(Snapshot(), before);
}

}  // namespace
}  // namespace menus
