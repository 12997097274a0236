/*
 * Drives LookupList, a boxed scrolling list of fixed-width keys, with scripted keys, mouse events
 * and a fake clock, and checks what it paints. Each test fills items, and all but the modal one
 * open the box at a row and column and then poll it. The list reports through current, key and
 * state, which the fixture shares with it from poll to poll. Most tests also compare snapshots
 * from before opening and after closing, since the list must give back the screen beneath it.
 */
#include "menus/lookuplist.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "console/runtime.h"
#include "menu_screen.h"
#include "menus/pulldown.h"

namespace menus {
namespace {

using platform::CharKey;
using platform::scan::kDown;
using platform::scan::kEnd;
using platform::scan::kPgDn;
using platform::scan::kPgUp;

// Record keys as the index keeps them: 26 characters, blank-padded.
std::string Key(const char* name) {
    // The resize pads a short name with blanks and would cut a longer one to the same width.
    std::string text(name);
    text.resize(kLookupEntryLength, ' ');
    return text;
}

// Numbers the first count entries from CLIENT 01 and leaves the rest blank, so count must not
// exceed size. Keys(12, 100) gives 12 names and 88 blanks.
std::vector<std::string> Keys(int count, int size) {
    std::vector<std::string> items(static_cast<size_t>(size), std::string(kLookupEntryLength, ' '));
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "CLIENT %02d", i + 1);
        items[static_cast<size_t>(i)] = Key(name);
    }
    return items;
}

class Lookup : public ListScreen {
protected:
    void Poll() override { LookupList(items, current, bottomLimit, key, state, setup); }
    // Returns without polling when no scripted input is left, so events must be queued first.
    void PollUntilScriptDone() {
        while (!backend.scriptDone()) Poll();
    }
};

// Of 100 elements only 12 count, so the box takes rows 3 to 16 and End stops at 12. Its shadow
// adds two columns on the right and one row below, hence the outer corner at 17, 51.
TEST_F(Lookup, BlankElementsAfterTheKeysAreNotEntries) {
    items = Keys(12, 100);
    const auto before = Open(3, 20);
    EXPECT_EQ(Glyphs(3, 20, 30), "╔═════════╡ LOOKUP ╞═════════╗");
    EXPECT_EQ(Glyphs(4, 20, 30), "║ CLIENT 01                  ║");
    EXPECT_EQ(Glyphs(15, 22, 9), "CLIENT 12");
    EXPECT_EQ(Glyphs(16, 20, 30), "╚════════════════════════════╝");
    EXPECT_TRUE(Painted(4, 21, 48, 31));
    EXPECT_TRUE(Painted(5, 22, 48, 48));
    EXPECT_TRUE(Painted(4, 50, 51, 8) && Painted(17, 22, 51, 8));
    EXPECT_TRUE(SameOutside(before, 3, 20, 17, 51));
    Press(Scan(kEnd));
    EXPECT_EQ(current, 12);
    Close();
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(Lookup, TenRowsFromRowFivePageByTen) {
    items = Keys(25, 40);
    bottomLimit = 15;
    const auto before = Open(4, 10);
    EXPECT_EQ(Glyphs(14, 12, 9), "CLIENT 10");
    EXPECT_EQ(Glyphs(15, 10, 30), "╚════════════════════════════╝");
    // Column 39 is the right border, which carries the scroll bar when the entries do not all fit.
    EXPECT_EQ(Glyphs(5, 39, 1) + Glyphs(6, 39, 1) + Glyphs(7, 39, 1) + Glyphs(14, 39, 1), "↑♦▓↓");
    EXPECT_EQ(Attr(6, 39), 49);
    struct Step {
        uint8_t scan;
        int16_t current;
        // Both ends clamp the window. From 11 a full page would start at 21, but the last ten of
        // 25 entries start at 16; going back, 16 leads to 6 and then to 1. The highlight stays on
        // the top row throughout.
        const char* firstShown;
    } const steps[] = {{kPgDn, 11, "CLIENT 11"}, {kPgDn, 16, "CLIENT 16"}, {kPgUp, 6, "CLIENT 06"}, {kPgUp, 1, "CLIENT 01"}};
    for (const Step& step : steps) {
        Press(Scan(step.scan));
        EXPECT_EQ(current, step.current);
        EXPECT_EQ(Glyphs(5, 12, 9), step.firstShown);
        EXPECT_TRUE(Painted(5, 11, 38, 31));
    }
    Close();
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(Lookup, StartPosition) {
    items = Keys(25, 25);
    bottomLimit = 15;
    struct Case {
        int16_t current, expected;
        const char* firstShown;
        // Entry 20 shows the last ten, 16 to 25, and lands on row 5 + (20 - 16) = 9. Entry 8 fits
        // the first ten, so the window stays at 1. Positions 0 and 99 lie outside the list and
        // fall back to 1.
        int highlightRow;
    } const cases[] = {{20, 20, "CLIENT 16", 9}, {8, 8, "CLIENT 01", 12}, {0, 1, "CLIENT 01", 5}, {99, 1, "CLIENT 01", 5}};
    for (const Case& c : cases) {
        current = c.current;
        const auto before = Open(4, 10);
        EXPECT_EQ(current, c.expected);
        EXPECT_EQ(Glyphs(5, 12, 9), c.firstShown);
        EXPECT_TRUE(Painted(c.highlightRow, 11, 38, 31));
        Close();
        EXPECT_EQ(Snapshot(), before);
    }
}

TEST_F(Lookup, FirstCharacterSearchInEitherCase) {
    items = {Key("[BRACKET"), Key("adams"), Key("BAKER"), Key("Avery"), Key("zeta")};
    Open(2, 2);
    struct Step {
        char letter;
        int16_t current;
    } const steps[] = {{'A', 2}, {'a', 4}, {'b', 3}, {'[', 1}, {'Z', 5}, {'z', 5}, {'q', 5}};
    for (const Step& step : steps) {
        Press(CharKey(static_cast<uint8_t>(step.letter)));
        EXPECT_EQ(current, step.current) << step.letter;
    }
    Close();
}

TEST_F(Lookup, ModalCallReturnsTheHighlightedEntry) {
    items = Keys(30, 30);
    const auto before = Snapshot();
    // All three keys are queued beforehand, because a modal call returns only once the choice is
    // made. PgDn goes from 1 to 6 and Down to 7.
    backend.key(Scan(kPgDn));
    backend.key(Scan(kDown));
    backend.key(CharKey('\r'));
    console::Locate(12, 20);
    bottomLimit = 18;
    state = action::kModal;
    Poll();
    EXPECT_EQ(state, action::kModal);
    EXPECT_EQ(current, 7) << "five rows from row 13: PgDn moves by five";
    EXPECT_EQ(key, "\r");
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(Lookup, DoubleClicksCountInSeconds) {
    items = Keys(8, 8);
    const auto before = Open(2, 2);
    // Left: a second click within half a second chooses.
    backend.click(5, 10);
    backend.pause(600);
    backend.click(6, 10);
    PollUntilScriptDone();
    EXPECT_EQ(state, action::kPoll);
    EXPECT_EQ(current, 4);
    backend.pause(400);
    // Row 7 is entry 5, but this click comes 400 ms after the one on entry 4 and completes the
    // pair, so entry 4 is chosen.
    backend.click(7, 10);
    PollUntilScriptDone();
    EXPECT_EQ(state, action::kChosen);
    EXPECT_EQ(key, "\r");
    EXPECT_EQ(current, 4) << "the entry of the first click of the two";

    // Right: Esc needs two presses less than half a second apart.
    state = action::kPoll;
    backend.click(20, 70, 1);
    backend.pause(600);
    backend.click(20, 70, 1);
    PollUntilScriptDone();
    EXPECT_EQ(state, action::kPoll);
    backend.pause(300);
    // The button goes down and is not released, which shows that the press itself completes the
    // pair.
    backend.mouseButton(1, true, 20, 70);
    PollUntilScriptDone();
    EXPECT_EQ(state, action::kChosen) << "at the second press";
    EXPECT_EQ(key, "\x1b");
    Close();
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(Lookup, HoldingAnArrowRepeatsAfterAFifthOfASecond) {
    items = Keys(40, 40);
    bottomLimit = 15;
    Open(4, 10);
    backend.mouseButton(0, true, 14, 39);  // the down arrow
    std::vector<double> steps;
    for (int poll = 0; poll < 60; ++poll) {
        Poll();
        // The length is given because the key starts with a zero byte, which would otherwise end
        // the string at once.
        if (key == std::string("\0P", 2)) steps.push_back(console::Timer());
    }
    ASSERT_GE(steps.size(), 4u);
    EXPECT_NEAR(steps[1] - steps[0], 0.2, 0.0101);
    for (size_t i = 2; i < steps.size(); ++i) EXPECT_NEAR(steps[i] - steps[i - 1], 0.05, 0.0101);
    // The first step scrolls entry 11 in below the ten visible ones and highlights it, so four
    // steps end at 14.
    EXPECT_EQ(current, static_cast<int16_t>(10 + steps.size()));
    backend.mouseButton(0, false, 14, 39);
    // Lets the list see the released button before it is closed.
    Poll();
    Close();
}

TEST_F(Lookup, BlankTableShowsAnEmptyBox) {
    items = Keys(0, 5);
    const auto before = Open(10, 10);
    EXPECT_EQ(Glyphs(11, 10, 30), "║                            ║");
    EXPECT_EQ(Glyphs(12, 10, 1), "╚");
    // With no entries, neither Down, a letter nor a click may move current away from 0.
    Press(Scan(kDown));
    Press(CharKey('C'));
    backend.click(11, 15);
    PollUntilScriptDone();
    Press(CharKey(27));
    EXPECT_EQ(state, action::kChosen);
    EXPECT_EQ(current, 0);
    Close();
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(Lookup, NearTheRightAndBottomEdges) {
    items = Keys(30, 30);
    // The box does not fit at 25, 70, so it is moved to columns 51 to 80 and rows 20 to 24, with
    // the shadow on row 25. That leaves three entry rows, 21 to 23.
    const auto before = Open(25, 70);
    EXPECT_EQ(Glyphs(24, 51, 30), "╚════════════════════════════╝");
    EXPECT_EQ(Glyphs(21, 80, 1), "↑");
    EXPECT_TRUE(SameOutside(before, 20, 51, 25, 80));
    Press(Scan(kEnd));
    EXPECT_EQ(Glyphs(23, 53, 9), "CLIENT 30");
    Close();
    EXPECT_EQ(Snapshot(), before);
}

}  // namespace
}  // namespace menus
