/*
 * Drives PullDownMenu and DrawMenuBar on a headless 80 by 25 screen with scripted keys and mouse
 * events and a fake clock, and checks cells, cursor and results. The fixture holds the variables
 * that each call reads and writes: a test sets state, polls, and finds the outcome in menu, item,
 * key and state. Open takes a snapshot before its first poll, and after Close the screen must
 * equal it, which catches a box or shadow cell that was not put back.
 */
#include "menus/pulldown.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "console/runtime.h"
#include "menu_screen.h"

namespace menus {
namespace {

using platform::scan::kDown;
using platform::scan::kEnd;
using platform::scan::kHome;
using platform::scan::kLeft;
using platform::scan::kRight;
using platform::scan::kUp;

// The lit title takes background 3 of the bar's attribute 48 (0x30) as its foreground, plus 8 for
// bright: 11 on black.
constexpr int kTitleAttr = 48 / 16 + 8;

// The shell's menus: title 0 is the triple bar, then five menus of up to six entries.
MenuTable ShellMenus() {
    // Places without text are null pointers, and the fill loop stops at the first one in each row.
    static const char* const kMenus[6][7] = {
        {"\xF0"},
        {"File Maintance", "Backup Data Files...", "Restore Data Files..", "Shell To Dos........",
         "Rebuild Files.......", "Set Up Forms........", "Quit Program........"},
        {"Default Information", "Company Information.....", "Invoice Terms Codes.....", "Status Codes............",
         "Return Type File........", "Work Codes File........."},
        {"Invoices", "Enter Invoices.", "Print Invoices."},
        {"Enter", "Employees.........", "Clients...........", "Returns...........", "Time Sheet........",
         "Change Status.....", "Next Return Number"},
        {"Reports", "Employee........", "Client..........", "Return..........", "Invoice........."},
    };
    // The bounds are the highest indexes, item first and menu second. Item 0 is the title, so (2,
    // 4) is the second entry of menu 4, Clients.
    MenuTable table(7, 5);
    for (int menu = 0; menu <= 5; ++menu)
        for (int item = 0; item <= 6 && kMenus[menu][item]; ++item) table(item, menu) = kMenus[menu][item];
    return table;
}

class PullDown : public MenuScreen {
protected:
    // What one poll leaves in these variables is what the next one starts from, so a test steers
    // the bar by changing them between calls.
    void Poll() { PullDownMenu(texts, flags, menu, item, key, state, setup); }
    // Opens the bar on a menu and returns the screen as it was before.
    std::vector<platform::Cell> Open(int16_t onMenu) {
        // Taken before the first poll, which paints over these cells. item starts at 0 and opening
        // moves it to the first entry that can be chosen, if there is one.
        auto before = Snapshot();
        menu = onMenu;
        item = 0;
        state = action::kOpen;
        Poll();
        return before;
    }
    // The snapshot with row 1 as the bar has it now, for comparing what lies outside the bar.
    std::vector<platform::Cell> WithBar(std::vector<platform::Cell> before) const {
        // Cells lie row by row, 80 to a row, so the first 80 are row 1. The caller's own snapshot
        // is not changed.
        std::copy_n(machine.video.cells().begin(), 80, before.begin());
        return before;
    }
    void Close() {
        state = action::kClose;
        Poll();
    }
    // Polls once per scripted event.
    void PollKeys(std::initializer_list<platform::BiosKey> keys) {
        for (const auto& k : keys) {
            backend.key(k);
            Poll();
        }
    }

    MenuTable texts = ShellMenus();
    MenuItemFlags flags{6, 5};
    int16_t menu = 0, item = 0, state = action::kOpen;
    std::string key;
};

// File Maintance has 14 characters and a blank on each side, so the title takes columns 4 to 19.
// The box starts at column 4 too and is 20 + 4 = 24 wide, for the text, two blanks and two frame
// lines.
TEST_F(PullDown, BarTitlesAndBoxDrawing) {
    const auto before = Open(1);
    EXPECT_EQ(state, action::kPoll);
    EXPECT_EQ(Glyphs(1, 1, 66), " ≡  File Maintance  Default Information  Invoices  Enter  Reports ");
    EXPECT_TRUE(Painted(1, 1, 3, 48));
    EXPECT_TRUE(Painted(1, 4, 19, kTitleAttr));
    EXPECT_TRUE(Painted(1, 20, 80, 48));

    EXPECT_EQ(Glyphs(2, 4, 24), "╒══════════════════════╕");
    EXPECT_EQ(Glyphs(3, 4, 24), "│ Backup Data Files... │");
    EXPECT_EQ(Glyphs(8, 4, 24), "│ Quit Program........ │");
    EXPECT_EQ(Glyphs(9, 4, 24), "└──────────────────────┘");
    EXPECT_EQ(Attr(2, 4), 49);
    EXPECT_EQ(Attr(4, 6), 48);
    EXPECT_EQ(item, 1);
    EXPECT_TRUE(Painted(3, 5, 26, 31));  // highlight of the first entry
    EXPECT_TRUE(Painted(3, 28, 29, 8) && Painted(10, 28, 29, 8));  // right shadow, rows 3..10
    EXPECT_TRUE(Painted(10, 6, 27, 8));                             // bottom shadow
    // at() counts from 0, so this is row 10, column 6, the first cell of the bottom shadow.
    EXPECT_EQ(platform::CellChar(machine.video.at(9, 5)), platform::CellChar(before[9 * 80 + 5]))
        << "the shadow keeps the characters";
    EXPECT_TRUE(SameOutside(WithBar(before), 2, 1, 10, 29));
    EXPECT_EQ(console::CursorRow(), 3);
    EXPECT_FALSE(machine.video.cursor.visible);

    Close();
    EXPECT_EQ(Snapshot(), before);
}

// The first title takes 1 + 70 + 1 = 72 columns and the second the remaining 8, which leaves no
// column for the third.
TEST_F(PullDown, DrawMenuBarCutsTitlesAtColumn80) {
    MenuTable table(1, 2);
    table(0, 0) = std::string(70, 'A');
    table(0, 1) = "Second";
    table(0, 2) = "Gone";
    const auto before = Snapshot();
    console::Locate(7, 9);
    DrawMenuBar(table, 0x70);
    EXPECT_EQ(Glyphs(1, 1, 80), " " + std::string(70, 'A') + "  Second ");
    EXPECT_TRUE(Painted(1, 1, 80, 0x70));
    EXPECT_TRUE(SameOutside(before, 1, 1, 1, 80)) << "nothing wraps into row 2";
    EXPECT_EQ(console::CursorRow(), 7);
    EXPECT_EQ(console::CursorColumn(), 9);
}

TEST_F(PullDown, LeftAndRightWrapAndHighlightTheFirstEntry) {
    const auto before = Open(0);
    // Left from title 0 goes round to 5, and Right from there back to 0. Title 0 has no entries
    // and gives item 0; the others give 1, even when item was 2 before the move.
    struct Step {
        uint8_t scan;
        int16_t menu, item;
    } const steps[] = {{kLeft, 5, 1}, {kRight, 0, 0}, {kRight, 1, 1}, {kDown, 1, 2}, {kRight, 2, 1}, {kLeft, 1, 1}};
    for (const Step& step : steps) {
        PollKeys({Scan(step.scan)});
        EXPECT_EQ(menu, step.menu);
        EXPECT_EQ(item, step.item);
        EXPECT_EQ(state, action::kPoll);
    }
    // Only the current title is lit, and the box of menu 1 is the only box left.
    EXPECT_TRUE(Painted(1, 4, 19, kTitleAttr));
    EXPECT_TRUE(Painted(1, 20, 80, 48));
    EXPECT_EQ(Glyphs(2, 4, 24), "╒══════════════════════╕");
    Close();
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(PullDown, MenuWithoutEntriesChoosesItsTitle) {
    const auto before = Open(0);
    // A top of 2 and a bottom of 1 make an empty rectangle, so the whole screen is compared.
    EXPECT_TRUE(SameOutside(WithBar(before), 2, 1, 1, 80)) << "no box";
    EXPECT_TRUE(Painted(1, 1, 3, kTitleAttr));
    PollKeys({Scan(kUp), Scan(kDown), Scan(kHome), Scan(kEnd), platform::CharKey('B')});
    EXPECT_EQ(item, 0);
    EXPECT_EQ(state, action::kPoll);
    PollKeys({platform::CharKey('\r')});
    EXPECT_EQ(state, action::kChosen);
    EXPECT_EQ(menu, 0);
    EXPECT_EQ(item, 0);
    EXPECT_EQ(key, "\r");

    // Chosen again with the mouse: press and release on the title.
    state = action::kReenter;
    // This poll returns the bar to polling after the choice. The press and the release then take
    // one poll each.
    Poll();
    backend.click(1, 2);
    Poll();
    EXPECT_EQ(state, action::kPoll);
    Poll();
    EXPECT_EQ(state, action::kChosen);
    EXPECT_EQ(item, 0);
    Close();
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(PullDown, BoxOfSeparatorsAndDisabledEntriesHighlightsNothing) {
    texts = MenuTable(7, 1);
    texts(0, 0) = "One";
    texts(0, 1) = "Two";
    texts(1, 1) = "-";
    texts(2, 1) = "Locked";
    texts(3, 1) = "-";
    flags(2, 1) = -1;
    const auto before = Open(1);
    EXPECT_EQ(item, 0);
    // The title One takes columns 1 to 5, so the box of Two starts at 6. Locked is 6 wide, which
    // makes the box 10.
    EXPECT_EQ(Glyphs(2, 6, 10), "╒════════╕");
    EXPECT_EQ(Glyphs(3, 6, 10), "├────────┤");
    EXPECT_EQ(Glyphs(4, 6, 10), "│ Locked │");
    EXPECT_TRUE(Painted(4, 8, 13, 52));
    PollKeys({Scan(kUp), Scan(kDown), Scan(kHome), Scan(kEnd), platform::CharKey('L')});
    EXPECT_EQ(item, 0);
    EXPECT_TRUE(Painted(4, 8, 13, 52)) << "no highlight reaches a disabled entry";
    // Enter is accepted with nothing highlighted, so a caller must be ready for a choice with item
    // 0.
    PollKeys({platform::CharKey('\r')});
    EXPECT_EQ(state, action::kChosen);
    EXPECT_EQ(item, 0);
    Close();
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(PullDown, UpAndDownSkipSeparatorsAndDisabledEntriesAndWrap) {
    // With entry 2 a separator and entry 4 disabled, the keys stop at 1, 3, 5 and 6, and go round
    // from 6 to 1 and back.
    texts(2, 4) = "-";
    flags(4, 4) = -1;
    Open(4);
    struct Step {
        uint8_t scan;
        int16_t item;
    } const steps[] = {{kDown, 3}, {kDown, 5}, {kDown, 6}, {kDown, 1}, {kUp, 6}, {kUp, 5}, {kUp, 3}, {kEnd, 6}, {kHome, 1}};
    for (const Step& step : steps) {
        PollKeys({Scan(step.scan)});
        EXPECT_EQ(item, step.item);
    }
    EXPECT_TRUE(Painted(3, 52, 71, 31));
    EXPECT_TRUE(Painted(8, 52, 71, 48)) << "the last entry lost its highlight";
    Close();
}

TEST_F(PullDown, LetterSearch) {
    Open(4);  // Employees, Clients, Returns, Time Sheet, Change Status, Next Return Number
    // The search starts after the current entry and goes round: C finds Clients at 2, c then
    // Change Status at 5, and C again Clients. Without another match, as for X or the second T,
    // item stays.
    struct Step {
        char letter;
        int16_t item;
    } const steps[] = {{'C', 2}, {'c', 5}, {'C', 2}, {'X', 2}, {'T', 4}, {'t', 4}, {'-', 4}, {'E', 1}};
    for (const Step& step : steps) {
        PollKeys({platform::CharKey(static_cast<uint8_t>(step.letter))});
        EXPECT_EQ(item, step.item) << step.letter;
        EXPECT_EQ(state, action::kPoll);
    }
    EXPECT_TRUE(Painted(3, 52, 71, 31));
    EXPECT_TRUE(Painted(6, 52, 71, 48));
    Close();
}

TEST_F(PullDown, AltLetterPicksAndAltReleaseChooses) {
    Open(4);
    // The second argument says that Alt is down with this event. The poll turns the scan code into
    // R and moves to Returns, but the choice waits until Alt is up.
    backend.key(Scan(platform::scan::AltLetterScan('r')), true);
    Poll();
    EXPECT_EQ(key, "R");
    EXPECT_EQ(item, 3);
    EXPECT_EQ(state, action::kPoll);
    backend.key(platform::CharKey('x'));  // typed as Alt is let go: kept for the command
    Poll();
    EXPECT_EQ(state, action::kChosen);
    EXPECT_EQ(key, "\r");
    EXPECT_EQ(item, 3);
    // The release of Alt made the choice, not the x, so the x must still be in the keyboard
    // buffer.
    EXPECT_EQ(console::InKey(), "x");

    // Alt with a digit becomes the digit; Alt with a key beyond the letters becomes nothing.
    state = action::kReenter;
    Poll();
    backend.key(Scan(platform::scan::kAltDigit1 + 1), true);
    Poll();
    EXPECT_EQ(key, "2");
    backend.key(Scan(platform::scan::kF1), true);
    Poll();
    EXPECT_EQ(key, "");
    EXPECT_EQ(state, action::kPoll);
    Close();
}

// Alt+letter chooses in the frame of its key: looking for Alt's release neither sleeps nor
// draws. A terminal that sends Alt as the eighth bit gives Alt+s as "ó", which is Alt on the bar.
TEST_F(PullDown, AltLetterChoosesWithoutWaiting) {
    // For the last two cases the character's Unicode value counts: CP437 0xA2 is U+00F3, and
    // without the top bit that is 0x73, an s, which finds Shell To Dos at 3. 0x90 is U+00C9, which
    // gives 0x49, an I, and finds Invoice Terms Codes at 2.
    const struct {
        const char* name;
        int16_t menu;
        platform::BiosKey key;
        bool alt;
        int16_t chosen;
    } cases[] = {
        {"Alt+S", 1, Scan(platform::scan::AltLetterScan('s')), true, 3},
        {"ó", 1, platform::CharKey(0xA2), false, 3},
        {"É", 2, platform::CharKey(0x90), false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.menu);
        backend.key(c.key, c.alt);
        Poll();
        EXPECT_EQ(item, c.chosen);
        EXPECT_EQ(state, action::kPoll);
        // Read between the two polls: the first moves to the entry, and the second must choose it
        // without advancing the clock or presenting a frame.
        const double before = platform::SecondsSinceMidnight(clock.now());
        const int presents = backend.presentCount();
        Poll();
        EXPECT_EQ(state, action::kChosen);
        EXPECT_EQ(key, "\r");
        EXPECT_EQ(item, c.chosen);
        EXPECT_EQ(platform::SecondsSinceMidnight(clock.now()), before);
        EXPECT_EQ(backend.presentCount(), presents);
        Close();
    }
}

TEST_F(PullDown, OtherKeysReturnUnchanged) {
    Open(2);
    PollKeys({Scan(platform::scan::kF1)});
    // An extended key is a zero byte and a scan code, for F1 0x3B, a semicolon. Without the length
    // 2 the string would end at the zero byte.
    EXPECT_EQ(key, std::string("\0;", 2));
    EXPECT_EQ(state, action::kPoll);
    EXPECT_EQ(item, 1);
    Poll();
    EXPECT_EQ(key, "");
    PollKeys({platform::CharKey(27)});
    EXPECT_EQ(state, action::kChosen);
    EXPECT_EQ(key, "\x1b");
    EXPECT_EQ(menu, 2);
    Close();
}

TEST_F(PullDown, BoxAtTheRightEdgeMovesLeftWithoutRightShadow) {
    texts = MenuTable(3, 1);
    texts(0, 0) = std::string(60, 'T');
    texts(0, 1) = "Last";
    texts(1, 1) = "Entry number one";  // 16 wide: left 63 + 16 + 3 reaches column 80
    texts(2, 1) = "Two";
    const auto before = Open(1);
    // The first title takes 62 columns, so the box would run from 63 to 82. It moves to 61 to 80
    // and keeps its width of 20.
    EXPECT_EQ(Glyphs(2, 61, 20), "╒══════════════════╕");
    EXPECT_EQ(Glyphs(3, 61, 20), "│ Entry number one │");
    EXPECT_EQ(Glyphs(5, 61, 20), "└──────────────────┘");
    EXPECT_TRUE(Painted(6, 63, 80, 8));
    EXPECT_TRUE(SameOutside(WithBar(before), 2, 61, 6, 80)) << "no right shadow, nothing wrapped into the next row";
    Close();
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(PullDown, ModalCallKeepsControlUntilEnterAndRestores) {
    const auto before = Snapshot();
    // The keys are queued ahead because a modal call keeps control until a key ends it: Right goes
    // to menu 2, Down to its second entry, and Enter chooses.
    backend.key(Scan(kRight));
    backend.key(Scan(kDown));
    backend.key(platform::CharKey('\r'));
    menu = 1;
    item = 0;
    state = action::kModal;
    Poll();
    // state comes back as kModal, not kChosen, and the screen is already restored, so no Close
    // follows.
    EXPECT_EQ(state, action::kModal);
    EXPECT_EQ(menu, 2);
    EXPECT_EQ(item, 2);
    EXPECT_EQ(key, "\r");
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(PullDown, ReenterRedrawsWithoutSavingAgain) {
    const auto before = Open(4);
    PollKeys({Scan(kDown), platform::CharKey('\r')});
    ASSERT_EQ(state, action::kChosen);
    // The command paints over everything; the caller puts the screen back and re-enters.
    const auto withBar = Snapshot();
    console::ClearScreen();
    std::copy(withBar.begin(), withBar.end(), machine.video.cells().begin());
    state = action::kReenter;
    Poll();
    EXPECT_EQ(item, 2);
    EXPECT_TRUE(Painted(4, 52, 71, 31));
    Close();
    // Had re-entering saved the screen again, closing would put back a screen with the bar still
    // on it.
    EXPECT_EQ(Snapshot(), before);
}

class PullDownMouse : public PullDown {};

TEST_F(PullDownMouse, DragAcrossTheBoxAndReleaseOverAnEntry) {
    texts(3, 4) = "-";
    flags(5, 4) = -1;
    const auto before = Open(1);
    backend.mouseButton(0, true, 1, 53);  // press on "Enter"
    Poll();
    EXPECT_EQ(menu, 4);
    EXPECT_EQ(item, 0) << "a press on a title highlights no entry";
    struct Step {
        int row;
        int16_t item;
    } const drag[] = {{3, 1}, {4, 2}, {5, 2}, {7, 2}, {6, 4}, {8, 6}};  // 5 separator, 7 disabled
    // Item n stands in row n + 2. Over rows 5 and 7 the highlight stays on entry 2, the last one
    // that could be chosen.
    for (const Step& step : drag) {
        backend.mouseMove(step.row, 60);
        Poll();
        EXPECT_EQ(item, step.item) << "row " << step.row;
        EXPECT_EQ(state, action::kPoll);
    }
    EXPECT_TRUE(Painted(8, 52, 71, 31));
    backend.mouseButton(0, false, 8, 60);
    Poll();
    EXPECT_EQ(state, action::kChosen);
    EXPECT_EQ(key, "\r");
    EXPECT_EQ(menu, 4);
    EXPECT_EQ(item, 6);
    Close();
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(PullDownMouse, ReleaseOnATitleHighlightsItsFirstEntry) {
    Open(1);
    backend.mouseButton(0, true, 1, 45);  // "Invoices"
    Poll();
    EXPECT_EQ(menu, 3);
    EXPECT_EQ(item, 0);
    // The release puts the highlight on entry 1 and leaves the bar open, so a click on a title is
    // a choice just when its menu has no entries.
    backend.mouseButton(0, false, 1, 45);
    Poll();
    EXPECT_EQ(item, 1);
    EXPECT_EQ(state, action::kPoll);
    EXPECT_TRUE(Painted(3, 42, 58, 31));
    Close();
}

TEST_F(PullDownMouse, ReleaseElsewhereOrTheRightButtonIsEsc) {
    Open(2);
    backend.mouseButton(0, true, 4, 30);
    Poll();
    EXPECT_EQ(item, 2);
    // Outside the box the highlight goes off and item becomes 0, unlike over a separator, where it
    // stays.
    backend.mouseMove(20, 70);
    Poll();
    EXPECT_EQ(item, 0);
    backend.mouseButton(0, false, 20, 70);
    Poll();
    EXPECT_EQ(state, action::kChosen);
    EXPECT_EQ(key, "\x1b");

    state = action::kReenter;
    Poll();
    // All three steps are scripted ahead of a single poll, so scriptDone shows that this poll also
    // took the release.
    backend.mouseButton(1, true, 12, 12);
    backend.pause(200);
    backend.mouseButton(1, false, 12, 12);
    Poll();  // waits for the release within the poll
    EXPECT_EQ(key, "\x1b");
    EXPECT_EQ(state, action::kChosen);
    EXPECT_TRUE(backend.scriptDone());
    Close();
}

TEST_F(PullDownMouse, ClickInOnePumpStillChooses) {
    Open(5);
    // feedButton goes straight to the mouse and counts from 0, so this is row 4, column 61. Both
    // events arrive before the poll, which finds the button up again and still has to see the
    // click.
    machine.mouse.feedButton(0, true, 3, 60);  // row 4: "Client.........."
    machine.mouse.feedButton(0, false, 3, 60);
    Poll();
    EXPECT_EQ(state, action::kChosen);
    EXPECT_EQ(key, "\r");
    EXPECT_EQ(item, 2);
    Close();
}

TEST_F(PullDownMouse, WithoutTheMouseFlagClicksAreIgnored) {
    // Cleared before Open. With the flag set, a click in row 4 would choose entry 2; here the
    // highlight stays on entry 1.
    setup.mousePresent = 0;
    Open(1);
    backend.click(4, 10);
    Poll();
    Poll();
    EXPECT_EQ(item, 1);
    EXPECT_EQ(state, action::kPoll);
    Close();
}

// Whatever the tables and the clicks, nothing lands outside the bar's own cells, and closing
// leaves the screen as it was.
TEST_F(PullDown, HostileTablesAndClicksLeaveNothingBehind) {
    // A title wider than the screen and 30 entries of 101 to 130 letters, more than 25 rows can
    // show. A default-constructed table follows.
    MenuTable wide(30, 2);
    wide(0, 0) = std::string(200, 'W');
    wide(0, 1) = "B";
    wide(0, 2) = "C";
    for (int t = 1; t <= 30; ++t) wide(t, 1) = std::string(100 + t, static_cast<char>('A' + t % 26));
    wide(1, 2) = "Short";
    MenuTable empty;
    for (const MenuTable* table : {&wide, &empty}) {
        texts = *table;
        const auto before = Open(1);
        for (int row : {1, 2, 12, 24, 25})
            for (int column : {1, 2, 40, 79, 80}) {
                backend.mouseButton(0, true, row, column);
                Poll();
                backend.mouseButton(0, false, row, column);
                Poll();
                // After a choice the bar goes on through kReenter. The keys below then change menu
                // and entry before the next click.
                if (state == action::kChosen) state = action::kReenter;
                PollKeys({Scan(kRight), Scan(kDown), Scan(kEnd)});
            }
        Close();
        EXPECT_EQ(Snapshot(), before);
    }
}

TEST_F(PullDown, CallsWithoutABarOnScreen) {
    const auto before = Snapshot();
    backend.key(platform::CharKey('q'));
    state = action::kClose;
    Poll();
    EXPECT_EQ(Snapshot(), before);
    // Closing without a bar takes no key, so the q is still waiting.
    EXPECT_EQ(console::InKey(), "q");
    // Going on without a bar sets it up, so that closing still restores the screen.
    for (int16_t going : {action::kReenter, action::kPoll}) {
        // Each pass ends with Close, so the second one, with kPoll, also starts without a bar.
        state = going;
        menu = 1;
        Poll();
        PollKeys({Scan(kRight)});
        Close();
        EXPECT_EQ(Snapshot(), before);
    }
}

}  // namespace
}  // namespace menus
