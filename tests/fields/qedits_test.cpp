/*
 * Drives EditText, an editor for a table of text lines in a screen window, with a headless screen,
 * a fake clock and queued keys and clicks, then checks the text, the cursor and the cells left
 * behind. Open fills the table and makes the set-up call, which turns mode from kEditOpen into
 * kEditPoll; Press and Type then edit through further calls in that mode. The fixture's lines,
 * key, mode and ed carry the state from call to call, so a test may set words of ed before Open or
 * between two keys. Text and Cells read back the table and the video memory, and
 * ExpectWindowShowsTable holds one against the other.
 */
#include "fields/qedits.h"

#include <gtest/gtest.h>

#include <random>

#include "console/input.h"
#include "console/runtime.h"
#include "console/video.h"
#include "platform/headless.h"

namespace fields {
namespace {

namespace scan = platform::scan;

// Builds the two-character form of an extended key: a zero character, then the scan code. The
// brace list gives the string both characters; a plain C string literal would end at the zero.
std::string Ext(uint8_t code) { return std::string{'\0', static_cast<char>(code)}; }

// Records one cell's attribute at every presented frame.
class WatchingBackend : public platform::HeadlessBackend {
public:
    using HeadlessBackend::HeadlessBackend;
    // The base class presents first, then the cell is sampled, so seen gets one entry per frame. A
    // watchRow of 0 switches the recording off, as screen rows count from 1.
    void present(const platform::Machine& machine) override {
        HeadlessBackend::present(machine);
        if (watchRow > 0) seen.push_back(AttributeAt(machine, watchRow, watchCol));
    }
    int watchRow = 0, watchCol = 0;
    std::vector<uint8_t> seen;
};

// The editor keeps its working state in ed and in the caller's variables, so the fixture owns
// them. A test that runs several cases resets ed to {} before the next Open, or the cursor and
// window of the last case would carry over.
class Qedits : public ::testing::Test {
protected:
    Qedits() : backend(clock), scope(backend, clock) {}

    // A table of `size` lines holding `text`, edited in a window at (row, col); the cursor and the
    // other words of `ed` are taken as the test left them.
    void Open(std::vector<std::string> text, int size, int rows, int width, int margin, int row = 5, int col = 10) {
        // Lines count from 1 and slot 0 stays empty, hence one element more than size. The text
        // may not have more entries than size, as the loop below writes without a check.
        lines.assign(static_cast<size_t>(size) + 1, "");
        for (size_t i = 0; i < text.size(); ++i) lines[i + 1] = text[i];
        ed.rows = static_cast<int16_t>(rows);
        ed.width = static_cast<int16_t>(width);
        ed.margin = static_cast<int16_t>(margin);
        // Only 0 is taken as "not given"; a negative width passes through, so that a test can see
        // set-up correct it.
        if (ed.tabWidth == 0) ed.tabWidth = 8;
        ed.textAttr = 0x1E;
        // The window has no position argument: set-up takes its top left corner from the screen
        // cursor, so Locate has to come before the call.
        console::Locate(row, col);
        mode = kEditOpen;
        key.clear();
        EditText(lines, key, mode, ed);
        // A failing ASSERT in a helper leaves only the helper, so the calling test would go on
        // with a window that was not opened.
        ASSERT_EQ(mode, kEditPoll);
    }
    // The key goes in and out through the same string: the call handles what it holds and may
    // leave the next waiting key there. An empty string hands in no key and lets the call look for
    // waiting input. Passing key itself is fine, since the assignment then changes nothing.
    void Press(const std::string& k) {
        key = k;
        EditText(lines, key, mode, ed);
    }
    // Sends single characters in separate calls, so wrapping and scrolling happen after each one,
    // as with a person typing.
    void Type(const std::string& text) {
        for (const char c : text) Press(std::string(1, c));
    }
    // Lines 1.. without the empty ones at the end.
    std::vector<std::string> Text() const {
        // Skips slot 0. Only empty lines at the end are dropped; empty lines between others stay,
        // and so does a last line made of blanks, which lets tests notice blanks that were not
        // trimmed.
        std::vector<std::string> out(lines.begin() + 1, lines.end());
        while (!out.empty() && out.back().empty()) out.pop_back();
        return out;
    }
    // The characters of `width` cells from (row, col), as stored in video memory.
    std::string Cells(int row, int col, int width) const {
        std::string out;
        // Rows and columns here count from 1 like those of the console calls, while the video
        // memory is indexed from 0.
        for (int c = col; c < col + width; ++c) out += static_cast<char>(platform::CellChar(m().video.at(row - 1, c - 1)));
        return out;
    }
    platform::Machine& m() const { return platform::machine(); }

    // The window shows the table exactly, in the text colour, and holds the cursor.
    void ExpectWindowShowsTable() const {
        // Works out from topLine and leftCol what the rows should show. With leftCol 7 and width
        // 10, the line "abcdefghijklmno" gives "ghijklmno" and one blank. The size test comes
        // before substr, which throws when the start lies beyond the end of a short line.
        for (int r = 0; r < ed.rows; ++r) {
            const size_t n = static_cast<size_t>(ed.topLine + r);
            std::string expected = n < lines.size() && lines[n].size() >= static_cast<size_t>(ed.leftCol)
                                       ? lines[n].substr(static_cast<size_t>(ed.leftCol) - 1, static_cast<size_t>(ed.width))
                                       : "";
            // The blanks matter: a row must be cleared to its full width, or the tail of a longer
            // line drawn there earlier would remain.
            expected.resize(static_cast<size_t>(ed.width), ' ');
            ASSERT_EQ(Cells(ed.winRow + r, ed.winCol, ed.width), expected) << "window row " << r;
            for (int c = 0; c < ed.width; ++c)
                ASSERT_EQ(platform::HeadlessBackend::AttributeAt(m(), ed.winRow + r, ed.winCol + c), ed.textAttr);
        }
        ASSERT_GE(ed.line, ed.topLine);
        ASSERT_LT(ed.line, ed.topLine + ed.rows);
        ASSERT_GE(ed.col, ed.leftCol);
        ASSERT_LT(ed.col, ed.leftCol + ed.width);
    }

    // The order of these three counts: members are built in the order of declaration, the backend
    // takes the clock, and the scope takes both. They are destroyed in reverse.
    platform::FakeClock clock;
    WatchingBackend backend;
    platform::MachineScope scope;
    std::vector<std::string> lines;
    EditorState ed;
    std::string key;
    int16_t mode = kEditOpen;
};

TEST_F(Qedits, DisplayOnlySetUpDrawsTheLinesThatFit) {
    // Fills the screen with dots first, so that a cell drawn outside the window, or one left
    // undrawn inside it, shows up in the checks below.
    for (int r = 1; r <= 25; ++r) console::PrintAt(std::string(80, '.'), r, 1, 7);
    // Character 0x14 ends a paragraph. The literal is split before "Fourth" because F is a hex
    // digit and would be read as part of the escape.
    Open({"First paragraph of the notes text here.\x14Second one.\x14Third.\x14" "Fourth.\x14"}, 20, 3, 20, 19);
    EXPECT_EQ(key, "");
    // With margin 19, "First paragraph of" has 18 characters and " the" would make 22, so the line
    // breaks there; "the notes text here." would have 20 and breaks before "here.".
    EXPECT_EQ(Text(), (std::vector<std::string>{"First paragraph of", "the notes text", "here.", "Second one.",
                                                "Third.", "Fourth."}));
    // Counts the lines in use, not the 20 of the table or the 3 in the window.
    EXPECT_EQ(ed.lastLine, 6);
    EXPECT_EQ(Cells(5, 10, 20), "First paragraph of  ");
    EXPECT_EQ(Cells(6, 10, 20), "the notes text      ");
    EXPECT_EQ(Cells(7, 10, 20), "here.               ");
    // The window covers rows 5 to 7 and columns 10 to 29. Row 8 and the columns 9 and 30 border it
    // and must keep their dots.
    EXPECT_EQ(Cells(8, 9, 22), std::string(22, '.'));
    EXPECT_EQ(Cells(5, 9, 1), ".");
    EXPECT_EQ(Cells(5, 30, 1), ".");
    EXPECT_FALSE(m().video.cursor.visible);
    EXPECT_EQ(ed.changed, 0);

    // A table shorter than the window: the rows below it are blank, not stale.
    ed = {};
    Open({"only"}, 1, 3, 10, 0);
    EXPECT_EQ(Cells(6, 10, 10), std::string(10, ' '));
    EXPECT_EQ(platform::HeadlessBackend::AttributeAt(m(), 7, 10), 0x1E);
}

TEST_F(Qedits, SetUpLimitsTheWindowToTheScreen) {
    ed.tabWidth = -3;
    // Asks for more than the screen has. From row 20 the 25 rows leave 6, and from column 70 the
    // 80 columns leave 11.
    Open({"x"}, 3, 40, 200, 5, 20, 70);
    EXPECT_EQ(ed.winRow, 20);
    EXPECT_EQ(ed.winCol, 70);
    EXPECT_EQ(ed.rows, 6);
    EXPECT_EQ(ed.width, 11);
    // The margin is corrected too: 5 was asked for and 10 comes back, one less than the width.
    EXPECT_EQ(ed.margin, 10);
    EXPECT_EQ(ed.tabWidth, 1);
    // -1 stands for insert mode, which a fresh state starts in; the tests that want overwrite set
    // 1.
    EXPECT_EQ(ed.insertMode, -1);
    EXPECT_EQ(ed.line, 1);
    EXPECT_EQ(ed.col, 1);
}

TEST_F(Qedits, TypingIntoAFullLinePushesTheLastWordDown) {
    struct Case {
        std::vector<std::string> before;
        int col;
        std::string typed;
        std::vector<std::string> after;
        int line, colAfter;
    };
    // In the third case the first e fills column 20 and still fits. The second makes 21
    // characters, "ddddee" moves down, and the cursor follows to column 7 behind its six letters.
    const Case cases[] = {
        {{"The quick brown fox", "jumps over."}, 5, "very ", {"The very quick brown", "fox jumps over."}, 1, 10},
        {{"Call the client now.", "Then file."}, 1, "X", {"XCall the client", "now.  Then file."}, 1, 2},
        // the cursor rides with the word it types
        {{"aaaa bbbb cccc dddd", "eeee"}, 20, "ee", {"aaaa bbbb cccc", "ddddee eeee"}, 2, 7},
        // a blank typed at the margin keeps the cursor on the line, so the next word starts apart
        {{"aaaa bbbb cccc dddd", "next"}, 20, " x", {"aaaa bbbb cccc dddd", "x next"}, 2, 2},
    };
    for (const Case& c : cases) {
        ed = {};
        ed.col = static_cast<int16_t>(c.col);
        Open(c.before, 10, 5, 21, 20);
        Type(c.typed);
        EXPECT_EQ(Text(), c.after) << c.typed;
        EXPECT_EQ(ed.line, c.line) << c.typed;
        EXPECT_EQ(ed.col, c.colAfter) << c.typed;
        EXPECT_EQ(ed.changed, -1);
        ExpectWindowShowsTable();
    }
}

// The line has 14 characters and the margin is 14. Replacing two of them leaves the length alone,
// so nothing wraps.
TEST_F(Qedits, OverwriteReplacesAndWrapsOnlyPastTheMargin) {
    ed.insertMode = 1;
    ed.col = 2;
    Open({"abcdefghij klm"}, 5, 3, 20, 14);
    Type("XY");
    EXPECT_EQ(Text(), (std::vector<std::string>{"aXYdefghij klm"}));
    ed.col = 15;
    Type("n");
    EXPECT_EQ(Text(), (std::vector<std::string>{"aXYdefghij", "klmn"}));
    EXPECT_EQ(ed.line, 2);
    EXPECT_EQ(ed.col, 5);
}

// Joining puts two blanks after a full stop, one after a word, and none where the upper line is
// empty or already ends in a blank. The cursor stays on the first character of the joined part:
// "end." has 4 characters, two blanks follow, so column 7.
TEST_F(Qedits, BackspaceAtColumnOneJoinsWithTheSpacingRule) {
    struct Case {
        std::string previous;
        int margin;
        std::vector<std::string> after;
        int line, col;
    };
    const Case cases[] = {
        {"end.", 0, {"end.  next words"}, 1, 7},
        {"word", 0, {"word next words"}, 1, 6},
        {"word ", 0, {"word next words"}, 1, 6},
        {"", 0, {"next words"}, 1, 1},
        // wrap: the joined line is broken again at the margin, the cursor stays before "next"
        {"a long first line", 20, {"a long first line", "next words"}, 2, 1},
        {"short", 20, {"short next words"}, 1, 7},
    };
    for (const Case& c : cases) {
        ed = {};
        ed.line = 2;
        Open({c.previous, "next words", "", " other"}, 6, 5, 30, c.margin);
        Press("\b");
        std::vector<std::string> expected = c.after;
        // The empty line and " other" must follow unchanged. In wrap mode the empty line also
        // keeps " other" from being drawn into the joined text.
        expected.insert(expected.end(), {"", " other"});
        EXPECT_EQ(Text(), expected) << c.previous;
        EXPECT_EQ(ed.line, c.line) << c.previous;
        EXPECT_EQ(ed.col, c.col) << c.previous;
        ExpectWindowShowsTable();
    }
}

TEST_F(Qedits, BackspaceInsideTheLine) {
    ed.col = 4;
    Open({"abcdef"}, 3, 3, 20, 0);
    // Removes the character to the left of the cursor: at column 4 that is the c. The cursor then
    // stands at column 3, so the next backspace acts on the b.
    Press("\b");
    EXPECT_EQ(Text(), (std::vector<std::string>{"abdef"}));
    EXPECT_EQ(ed.col, 3);
    Press(Ext(scan::kIns));
    Press("\b");  // overwrite: a blank in place of the character
    EXPECT_EQ(Text(), (std::vector<std::string>{"a def"}));
    ed.col = 6;
    Press("\b");  // the last character goes
    EXPECT_EQ(Text(), (std::vector<std::string>{"a de"}));
    // The line now has 4 characters, so column 8 has nothing on its left to remove.
    ed.col = 8;
    Press("\b");
    EXPECT_EQ(Text(), (std::vector<std::string>{"a de"}));  // beyond the end: moves only
    EXPECT_EQ(ed.col, 7);
}

// Del behind the end fills the line with blanks up to the cursor and drops the leading blanks of
// the line pulled up. From column 8, "first" gets two blanks, then "second" starts at the cursor,
// which does not move.
TEST_F(Qedits, DelAtTheEndOfALinePullsTheNextLineUp) {
    ed.col = 8;
    Open({"first", "   second", "third"}, 5, 5, 30, 0);
    Press(Ext(scan::kDel));
    EXPECT_EQ(Text(), (std::vector<std::string>{"first  second", "third"}));
    EXPECT_EQ(ed.col, 8);
    ed.col = 1;
    Press(Ext(scan::kDel));  // inside the line: the character at the cursor
    EXPECT_EQ(Text()[0], "irst  second");

    // In wrap mode the joined line flows on within the margin.
    ed = {};
    ed.col = 5;
    Open({"some", "words that run past the margin", "x"}, 6, 5, 21, 20);
    Press(Ext(scan::kDel));
    // The joined text breaks at margin 20: "somewords that run" has 18 characters and " past"
    // would make 23. The rest then takes in the following line as well, so "x" moves up.
    EXPECT_EQ(Text(), (std::vector<std::string>{"somewords that run", "past the margin x"}));
    ExpectWindowShowsTable();
}

// With a tab width of 8 the stops are columns 1, 9 and 17. In insert mode Tab puts in blanks up to
// the next stop, and Shift+Tab takes out the characters back to the previous one, here the "abcd"
// before column 5.
TEST_F(Qedits, TabAndShiftTab) {
    ed.col = 5;
    Open({"abcdefgh"}, 3, 3, 30, 0);
    Press(Ext(scan::kShiftTab));
    EXPECT_EQ(Text(), (std::vector<std::string>{"efgh"}));
    EXPECT_EQ(ed.col, 1);
    Press("\t");
    EXPECT_EQ(Text(), (std::vector<std::string>{"        efgh"}));
    EXPECT_EQ(ed.col, 9);
    Press(Ext(scan::kIns));  // overwrite: the cursor moves, the text stays
    Press("\t");
    EXPECT_EQ(ed.col, 17);
    Press(Ext(scan::kShiftTab));
    EXPECT_EQ(ed.col, 9);
    EXPECT_EQ(Text(), (std::vector<std::string>{"        efgh"}));

    ed = {};
    Open({"abc"}, 3, 3, 30, 12);
    Press("\t");
    EXPECT_EQ(ed.col, 9);
    // With margin 12 the stop at 17 cannot be reached, so the key leaves the cursor where it is.
    Press("\t");  // column 17 lies beyond the margin
    EXPECT_EQ(ed.col, 9);
}

// In insert mode the new line repeats the indent of the line it came from, and blanks at the break
// and at the end are dropped. The cursor lands on the first character after the indent, here
// column 3.
TEST_F(Qedits, EnterSplitsInInsertModeAndOnlyMovesInOverwrite) {
    ed.col = 9;
    Open({"  hello world  ", "next"}, 5, 5, 30, 0);
    Press("\r");
    EXPECT_EQ(Text(), (std::vector<std::string>{"  hello", "  world", "next"}));
    EXPECT_EQ(ed.line, 2);
    EXPECT_EQ(ed.col, 3);

    ed = {};
    ed.insertMode = 1;
    ed.col = 9;
    Open({"  hello world", "", "x"}, 5, 5, 30, 0);
    Press("\r");
    // In overwrite mode the text stays whole, but the cursor still goes to the indent of the line
    // it leaves, two blanks and so column 3.
    EXPECT_EQ(Text(), (std::vector<std::string>{"  hello world", "", "x"}));
    EXPECT_EQ(ed.line, 2);
    EXPECT_EQ(ed.col, 3);
    Press("\r");  // an empty line left behind keeps the column
    EXPECT_EQ(ed.line, 3);
    EXPECT_EQ(ed.col, 3);

    // A full table cannot take another line; on the last line Enter does nothing.
    ed = {};
    ed.col = 3;
    // Both lines hold text, so a split would push "efgh" out of the table. Enter then moves down
    // without splitting.
    Open({"abcd", "efgh"}, 2, 5, 30, 0);
    Press("\r");
    EXPECT_EQ(Text(), (std::vector<std::string>{"abcd", "efgh"}));
    EXPECT_EQ(ed.line, 2);
    Press("\r");
    EXPECT_EQ(ed.line, 2);
}

// A repeated arrow key that is already waiting is merged with the one being handled, so the cursor
// moves two steps in one call and keeps up with a held key.
TEST_F(Qedits, SameKeyWaitingInTheBufferMovesTwice) {
    Open({"1", "2", "3", "4", "5", "6", "7", "8"}, 8, 8, 20, 0);
    backend.burst({platform::ExtendedKey(scan::kDown), platform::ExtendedKey(scan::kDown),
                   platform::ExtendedKey(scan::kDown)});
    // No key goes in, so nothing moves; the call only fetches the first Down into key.
    Press("");
    EXPECT_EQ(key, Ext(scan::kDown));
    Press(key);  // handles the first Down and takes out the second
    EXPECT_EQ(ed.line, 3);
    EXPECT_EQ(key, Ext(scan::kDown));
    // This is the third Down, and the buffer is empty now, so the cursor moves a single line and
    // key comes back empty.
    Press(key);
    EXPECT_EQ(ed.line, 4);
    EXPECT_EQ(key, "");

    ed.col = 5;
    backend.burst({platform::ExtendedKey(scan::kLeft), platform::ExtendedKey(scan::kLeft)});
    Press("");
    Press(key);
    EXPECT_EQ(ed.col, 3);
}

TEST_F(Qedits, PageKeysMoveTheWindow) {
    struct Case {
        const char* name;
        int top, line, col;
        std::string key;
        int topAfter, lineAfter, colAfter;
    };
    const Case cases[] = {
        {"PgDn", 1, 3, 4, Ext(scan::kPgDn), 6, 8, 4},
        {"PgDn at N - 2 rows", 20, 22, 4, Ext(scan::kPgDn), 25, 27, 4},
        {"PgDn near the end goes to the last rows", 23, 24, 4, Ext(scan::kPgDn), 26, 27, 4},
        {"PgDn at the end", 26, 30, 4, Ext(scan::kPgDn), 26, 30, 4},
        {"PgUp", 11, 13, 4, Ext(scan::kPgUp), 6, 8, 4},
        {"PgUp near the top", 3, 4, 4, Ext(scan::kPgUp), 1, 2, 4},
        {"PgUp at the top", 1, 4, 4, Ext(scan::kPgUp), 1, 4, 4},
        {"Ctrl+PgUp", 11, 13, 7, Ext(scan::kCtrlPgUp), 1, 1, 1},
        {"Ctrl+PgDn", 1, 2, 2, Ext(scan::kCtrlPgDn), 8, 12, 8},
        {"Ctrl+PgDn with the last rows shown", 26, 27, 2, Ext(scan::kCtrlPgDn), 26, 27, 2},
        {"Ctrl+Home", 11, 13, 3, Ext(scan::kCtrlHome), 11, 11, 3},
        {"Ctrl+End", 11, 13, 3, Ext(scan::kCtrlEnd), 11, 15, 3},
    };
    std::vector<std::string> text;
    for (int n = 1; n <= 12; ++n) text.push_back("line " + std::to_string(n));
    for (const Case& c : cases) {
        ed = {};
        ed.topLine = static_cast<int16_t>(c.top);
        ed.line = static_cast<int16_t>(c.line);
        ed.col = static_cast<int16_t>(c.col);
        Open(text, 30, 5, 20, 0);
        Press(c.key);
        EXPECT_EQ(ed.topLine, c.topAfter) << c.name;
        EXPECT_EQ(ed.line, c.lineAfter) << c.name;
        EXPECT_EQ(ed.col, c.colAfter) << c.name;
        ExpectWindowShowsTable();
    }
}

TEST_F(Qedits, CursorMoves) {
    struct Case {
        const char* name;
        int margin, line, col;
        std::string key;
        int lineAfter, colAfter;
    };
    const std::string right = Ext(scan::kCtrlRight), left = Ext(scan::kCtrlLeft);
    const Case cases[] = {
        {"word right over a comma", 0, 1, 1, right, 1, 8},
        {"word right over brackets", 0, 1, 8, right, 1, 13},
        {"word right to the next line", 0, 1, 20, right, 2, 1},
        {"word right on the last line", 0, 3, 1, right, 3, 6},
        {"word left over brackets", 0, 1, 20, left, 1, 13},
        {"word left over a comma", 0, 1, 8, left, 1, 1},
        {"word left to the previous line", 0, 2, 1, left, 1, 24},
        {"Home to the first word", 0, 2, 9, Ext(scan::kHome), 2, 4},
        {"Home again to column 1", 0, 2, 4, Ext(scan::kHome), 2, 1},
        {"End after a sentence end", 0, 2, 1, Ext(scan::kEnd), 2, 11},
        {"End after a word", 0, 1, 1, Ext(scan::kEnd), 1, 26},
        {"Left at column 1 in wrap mode", 30, 2, 1, Ext(scan::kLeft), 1, 30},
        {"Left at column 1 without wrap", 0, 2, 1, Ext(scan::kLeft), 2, 1},
        {"Right past the margin", 30, 1, 30, Ext(scan::kRight), 2, 1},
        {"Right at column 255", 0, 1, 255, Ext(scan::kRight), 1, 255},
        {"Up on line 1", 0, 1, 5, Ext(scan::kUp), 1, 5},
        {"Down on the last line", 0, 4, 5, Ext(scan::kDown), 4, 5},
    };
    for (const Case& c : cases) {
        ed = {};
        ed.line = static_cast<int16_t>(c.line);
        ed.col = static_cast<int16_t>(c.col);
        Open({"alpha, beta(gamma) delta", "   Done.", "words"}, 4, 4, 40, c.margin);
        ed.col = static_cast<int16_t>(c.col);  // set-up pulls the cursor into the window
        Press(c.key);
        EXPECT_EQ(ed.line, c.lineAfter) << c.name;
        EXPECT_EQ(ed.col, c.colAfter) << c.name;
    }
}

// After 15 characters the cursor is at column 16. For it to be the last of 10 visible columns, the
// window starts at 16 - 10 + 1 = 7.
TEST_F(Qedits, HorizontalScrollFollowsTheCursor) {
    Open({""}, 2, 2, 10, 0);
    Type("abcdefghijklmno");
    EXPECT_EQ(ed.col, 16);
    EXPECT_EQ(ed.leftCol, 7);
    ExpectWindowShowsTable();
    Press(Ext(scan::kLeft));
    Press(Ext(scan::kHome));
    EXPECT_EQ(ed.leftCol, 1);
    ExpectWindowShowsTable();
    Press(Ext(scan::kEnd));
    ExpectWindowShowsTable();
}

TEST_F(Qedits, ControlKeys) {
    ed.line = 2;
    Open({"one", "two", "three"}, 4, 4, 20, 0);
    backend.watchRow = 6;
    backend.watchCol = 12;
    const auto before = platform::TicksSinceMidnight(clock.now());
    Press(std::string(1, 25));  // Ctrl+Y: highlighted for a tick, then gone
    // The fake clock must have moved on, which shows that the call waited while the highlight was
    // visible.
    EXPECT_GE(platform::TicksSinceMidnight(clock.now()) - before, 1u);
    EXPECT_NE(std::find(backend.seen.begin(), backend.seen.end(), 112), backend.seen.end());
    EXPECT_EQ(Text(), (std::vector<std::string>{"one", "three"}));
    EXPECT_EQ(ed.lastLine, 2);
    ExpectWindowShowsTable();

    Press(std::string(1, 14));  // Ctrl+N
    EXPECT_EQ(Text(), (std::vector<std::string>{"one", "", "three"}));
    EXPECT_EQ(ed.line, 2);
    Press(std::string(1, 14));
    EXPECT_EQ(Text(), (std::vector<std::string>{"one", "", "", "three"}));
    Press(std::string(1, 14));  // the last line holds text: nothing is pushed out
    EXPECT_EQ(Text(), (std::vector<std::string>{"one", "", "", "three"}));

    Press(std::string(1, 16));  // Ctrl+P, then a control character as text
    Press("\b");
    Press("\b");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(ed.col, 1);
    Press(std::string(1, 16));
    Press(std::string(1, 3));
    EXPECT_EQ(lines[2], "\x03");
    Press("\r");
    EXPECT_EQ(lines[2], "\x03");  // Enter acts again once the literal key is used
    EXPECT_EQ(ed.line, 3);
}

// Esc is among these keys: it ends a modal call, but in poll mode it is the caller's to act on.
// The unhandled flag is set anew with each key, so the plain "a" clears it.
TEST_F(Qedits, KeysThatAreNotTheEditorsAreLeftToTheCaller) {
    Open({"text"}, 3, 3, 20, 0);
    for (const std::string& k : {Ext(scan::kF1 + 1), std::string("\x1b"), std::string("\x01"), Ext(scan::kAltDigit1)}) {
        Press(k);
        EXPECT_EQ(ed.unhandled, -1);
        EXPECT_EQ(mode, kEditPoll);
    }
    EXPECT_EQ(Text(), (std::vector<std::string>{"text"}));
    EXPECT_EQ(ed.changed, 0);
    Press("a");
    EXPECT_EQ(ed.unhandled, 0);
}

// Blanks at the end stay while the cursor is on the line, since a word may follow them. They go
// when it leaves, and only if the line was edited.
TEST_F(Qedits, TrailingBlanksGoWhenTheCursorLeavesAnEditedLine) {
    ed.col = 4;
    Open({"abc", "keep   ", "x"}, 4, 4, 20, 0);
    Type("  ");
    EXPECT_EQ(lines[1], "abc  ");
    Press(Ext(scan::kDown));
    EXPECT_EQ(lines[1], "abc");
    Press(Ext(scan::kDown));
    EXPECT_EQ(lines[2], "keep   ");  // visited, not edited
    Press(Ext(scan::kDown));
    Type(" ");
    Press(Ext(scan::kUp));
    EXPECT_EQ(Text(), (std::vector<std::string>{"abc", "keep   ", "x"}));
    EXPECT_EQ(ed.lastLine, 3);
}

TEST_F(Qedits, AClickInsideTheWindowPlacesTheCursor) {
    int present = 0;
    // The mouse has to be reset, and reported as present with -1, before clicks are sent.
    console::MouseReset(present);
    ASSERT_EQ(present, -1);
    Open({"first line", "second line", "third"}, 10, 4, 20, 0);
    backend.click(6, 14);
    Press("");
    EXPECT_EQ(ed.clicks, 1);
    EXPECT_EQ(ed.clickRow, 6);
    EXPECT_EQ(ed.clickCol, 14);
    Press("");
    EXPECT_EQ(ed.line, 2);
    EXPECT_EQ(ed.col, 5);
    backend.click(3, 14);  // above the window: the caller's business
    Press("");
    Press("");
    EXPECT_EQ(ed.line, 2);
    EXPECT_EQ(ed.col, 5);
}

TEST_F(Qedits, ModalCallRunsUntilEscAndRestoresTheScreen) {
    console::PrintAt("under", 5, 10, 7);
    // Set up by hand, because Open expects to end in poll mode. The modal call reads its keys
    // itself and returns only on Esc, so the keys must be queued before it starts.
    lines = {"", "abc", ""};
    ed.rows = 2;
    ed.width = 10;
    ed.textAttr = 0x1E;
    console::Locate(5, 10);
    backend.text("xy");
    backend.key(platform::CharKey(27));
    mode = kEditModal;
    EditText(lines, key, mode, ed);
    EXPECT_EQ(mode, kEditModal);
    EXPECT_EQ(lines[1], "xyabc");
    EXPECT_EQ(ed.changed, -1);
    EXPECT_EQ(Cells(5, 10, 5), "under");
    EXPECT_FALSE(m().video.cursor.visible);
}

TEST_F(Qedits, CloseRestoresTheScreenSavedAtSetUp) {
    console::PrintAt("under", 5, 10, 7);
    Open({"abc"}, 3, 2, 10, 0);
    EXPECT_EQ(Cells(5, 10, 5), "abc  ");
    Type("zz");
    // Closing brings back the cells but keeps the edited text, and mode returns to kEditOpen,
    // ready for another set-up.
    mode = kEditClose;
    EditText(lines, key, mode, ed);
    EXPECT_EQ(mode, kEditOpen);
    EXPECT_EQ(Cells(5, 10, 5), "under");
    EXPECT_EQ(lines[1], "zzabc");
}

// The three lines are exactly 14 characters wide, the margin. One more letter pushes "cccc" down,
// then "ffff" and "iiii" in turn, and a fourth line would be needed. The whole change is dropped,
// with text, cursor and changed flag as before.
TEST_F(Qedits, TextThatCannotFlowInTheTableIsRefused) {
    Open({"aaaa bbbb cccc", "dddd eeee ffff", "gggg hhhh iiii"}, 3, 3, 20, 14);
    const auto before = lines;
    Type("x");
    EXPECT_EQ(lines, before);
    EXPECT_EQ(ed.result, kEditOverflow);
    EXPECT_EQ(ed.col, 1);
    EXPECT_EQ(ed.changed, 0);

    // At set-up the text is laid out as far as the table reaches; nothing is dropped.
    ed = {};
    Open({"one two three four five six seven eight nine ten"}, 2, 2, 20, 10);
    EXPECT_EQ(ed.result, kEditOverflow);
    EXPECT_EQ(lines[1], "one two");
    // The last line takes the remaining words even though they run past margin 10.
    EXPECT_EQ(lines[2], "three four five six seven eight nine ten");
}

TEST_F(Qedits, TheTextStaysWithinWhatANotesSlotHolds) {
    // 130 lines of 250 characters: 32630 bytes with the line ends, within the last 1280.
    std::vector<std::string> text(130, std::string(250, 'a'));
    Open(text, 140, 5, 40, 0);
    EXPECT_EQ(ed.result, 0);
    ed.line = 131;
    // Entering the last 1280 bytes below 32767 only warns, with a bell and kEditTextFull; the
    // letter is still taken.
    Type("b");
    EXPECT_EQ(ed.result, kEditTextFull);
    EXPECT_EQ(backend.bells, 1);
    EXPECT_EQ(lines[131], "b");
    Type(std::string(140, 'c'));  // 32767 bytes reached: the rest is refused
    EXPECT_EQ(lines[131].size(), 136u);
    EXPECT_EQ(ed.changed, -1);
}

// With one line and one cell nothing can move down or split, so these keys must leave text and
// line alone. The cursor stands at column 3 behind "ab", and the single visible column follows it
// there.
TEST_F(Qedits, SmallestTableAndWindow) {
    Open({""}, 1, 1, 1, 0);
    Type("ab");
    Press("\r");
    Press(std::string(1, 14));
    Press(Ext(scan::kDown));
    Press(Ext(scan::kPgDn));
    EXPECT_EQ(Text(), (std::vector<std::string>{"ab"}));
    EXPECT_EQ(ed.line, 1);
    EXPECT_EQ(ed.leftCol, 3);
    ExpectWindowShowsTable();
    Press(std::string(1, 25));
    EXPECT_EQ(Text(), std::vector<std::string>{});
    ExpectWindowShowsTable();

    std::vector<std::string> none;  // a table without lines gets one
    ed = {};
    mode = kEditOpen;
    EditText(none, key, mode, ed);
    // Slot 0 and the one line that set-up adds.
    EXPECT_EQ(none.size(), 2u);
}

// Random keys in several windows: the bounds hold and the window always shows the table.
TEST_F(Qedits, RandomKeysKeepEveryBound) {
    // Backspace and Del are listed twice and so come up twice as often, which works against the
    // growth from typing. Ctrl+P makes the key after it plain text, so control characters get into
    // the lines too.
    const std::vector<std::string> keys = {
        "a", "b", " ", ".", "w", "x", "\b", "\b", "\r", "\t", std::string(1, 25), std::string(1, 14),
        std::string(1, 16), Ext(scan::kShiftTab), Ext(scan::kDel), Ext(scan::kDel), Ext(scan::kUp),
        Ext(scan::kDown), Ext(scan::kLeft), Ext(scan::kRight), Ext(scan::kCtrlLeft), Ext(scan::kCtrlRight),
        Ext(scan::kHome), Ext(scan::kEnd), Ext(scan::kPgUp), Ext(scan::kPgDn), Ext(scan::kCtrlPgUp),
        Ext(scan::kCtrlPgDn), Ext(scan::kCtrlHome), Ext(scan::kCtrlEnd), Ext(scan::kIns)};
    struct Window {
        int size, rows, width, margin;
        std::string text;
    };
    const std::string notes = "The first paragraph of notes.\x14Second.\x14\x14Third one here.";
    const Window windows[] = {{1, 1, 1, 0, notes},
                              {3, 2, 12, 10, "Short.\x14Notes."},
                              {8, 3, 30, 29, notes},
                              {6, 6, 15, 0, notes},
                              {12, 4, 70, 60, notes}};
    // The fixed seed gives the same keys on each run, so a failure can be repeated.
    std::mt19937 random(1234);
    backend.idleLimit = 100000000;
    for (const Window& w : windows) {
        ed = {};
        Open({w.text}, w.size, w.rows, w.width, w.margin);
        ASSERT_EQ(ed.result, 0);
        for (int i = 0; i < 4000; ++i) {
            // Now and then a long word, so that lines and the table reach their limits.
            if (random() % 40 == 0)
                Type(std::string(40, 'w'));
            else
                Press(keys[random() % keys.size()]);
            // The editor may change the lines but not their number, which the caller decided.
            // Without a margin a line may reach 255 characters, otherwise only the margin.
            ASSERT_EQ(lines.size(), static_cast<size_t>(w.size) + 1);
            for (const std::string& line : lines) ASSERT_LE(line.size(), w.margin ? static_cast<size_t>(w.margin) : 255u);
            ASSERT_EQ(ed.lastLine, static_cast<int>(Text().size()));
            ASSERT_GE(ed.line, 1);
            ASSERT_LE(ed.line, w.size);
            ASSERT_GE(ed.col, 1);
            ASSERT_LE(ed.col, 255);
            if (::testing::Test::HasFatalFailure()) return;
            ExpectWindowShowsTable();
            // A failed ASSERT inside the helper leaves only the helper, so the test has to stop
            // here itself; otherwise it would run on with a broken state.
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
}

}  // namespace
}  // namespace fields
