// The edit loop's mouse clicks and buttons.
#include "tests/forms/formedit_fixture.h"

namespace forms::testing {
namespace {

class Clicks : public FormEditTest {
protected:
    void SetUp() override {
        // Fields count from 1 because entry 0 of the table is the block's header. Add returns a
        // reference into a vector that the next Add may move, so further settings are chained onto
        // the call at once.
        Add(FieldType::Text, 2, 10, 6);                   // 1
        Add(FieldType::Text, 3, 10, 6).setProtect(1);     // 2
        Add(FieldType::Text, 4, 10, 6).setProtect(-1);    // 3
        Add(FieldType::Text, 5, 10, 6);                   // 4
        Add(FieldType::Toggle, 6, 10, 1).setChoiceChars("Y N");  // 5
        Open();
    }
};

// The click on field 3 stores what was typed in field 1 but does not move to field 3. The cursor
// returns from behind "ab" to position 1.
TEST_F(Clicks, OnAFieldWithProtectMinusOneOnlyCommitsTheCurrentField) {
    Type("ab");
    Click(4, 12);
    EXPECT_EQ(state.mouseDown, 0);  // the release came with the second call
    EXPECT_EQ(state.current, 1);
    EXPECT_EQ(RecordBytes(1), "ab    ");
    EXPECT_EQ(state.recordDirty, -1);
    EXPECT_EQ(state.cursorPos, 1);  // taken up afresh
    Click(20, 40);  // outside every field: the same
    EXPECT_EQ(state.current, 1);
}

TEST_F(Clicks, SelectAProtectedFieldAndPlaceTheCursor) {
    // Scripted directly instead of through Click, to look at the state between the call that sees
    // the press and the one that enters the field.
    backend.click(3, 13);
    Call();
    EXPECT_EQ(state.mouseDown, -1);
    EXPECT_EQ(state.mouseRow, 3);
    EXPECT_EQ(state.mouseCol, 13);
    EXPECT_EQ(state.current, 2);
    Call();
    EXPECT_EQ(state.previous, 2);  // entered although Tab would pass over it
    Click(3, 13);
    // Column 13 in a field starting at column 10 is position 4, where the X then lands.
    EXPECT_EQ(state.cursorPos, 4);
    Char('X');
    EXPECT_EQ(Text(2), "   X  ");
    Tab();
    Call();
    // Field 3, with protect -1, is passed over.
    EXPECT_EQ(state.current, 4);
}

// The first click makes the toggle current; the second finds it current and turns Y into N.
TEST_F(Clicks, ClickOnTheCurrentToggleSwitchesIt) {
    Text(5) = "Y";
    Click(6, 10);
    EXPECT_EQ(state.previous, 5);
    Click(6, 10);
    EXPECT_EQ(Text(5), "N");
    EXPECT_EQ(state.current, 5);
}

class Buttons : public FormEditTest {
protected:
    void SetUp() override {
        Add(FieldType::Text, 2, 10, 6);
        // A button's extra is the key it reports: a character as itself, an extended key as its
        // negated scan code.
        Add(FieldType::Button, 4, 10, 8).setExtra('Y');
        Add(FieldType::Button, 4, 30, 8).setExtra(-scan::kF10);
        // Paints both button faces before the start call, so that a flash which failed to restore
        // them would show.
        for (int c = 10; c < 40; ++c) machine.video.at(3, c - 1) = platform::MakeCell('#', 0x1E);
        Open();
    }
};

TEST_F(Buttons, OneClickReportsTheKeyAndFlashes) {
    Type("ab");
    Click(4, 32);
    EXPECT_EQ(state.key, -scan::kF10);
    EXPECT_EQ(state.current, 3);
    // The field left behind stays in previous, and its text has already reached the record when
    // the key is reported.
    EXPECT_EQ(state.previous, 1);
    EXPECT_EQ(RecordBytes(1), "ab    ");
    EXPECT_EQ(Attr(4, 30), 0x1E);  // restored once the button was let go
}

TEST_F(Buttons, EnterOnAButtonReportsItsKeyAndOtherKeysPassThrough) {
    Tab();
    Call();
    EXPECT_EQ(state.current, 2);
    Char('n');  // not typed anywhere, but the screen sees it
    EXPECT_EQ(state.key, 'n');
    EXPECT_EQ(state.current, 2);
    Char('\r');
    EXPECT_EQ(state.key, 'Y');
    EXPECT_EQ(state.current, 2);
    // This face has no blanks at its ends, so no pointers are put in and the '#' characters stay.
    EXPECT_EQ(Chars(4, 10, 8), "########");
    EXPECT_EQ(Attr(4, 10), 0x1E);
    Ext(scan::kRight);
    Call();
    EXPECT_EQ(state.current, 3);
    EXPECT_FALSE(machine.video.cursor.visible);
    // The hidden cursor is still placed, in the middle of columns 30 to 37 rounded down.
    EXPECT_EQ(CursorColumn(), 33);
}

// A form's key legend: buttons the cursor passes over, each giving its key as if it were typed
// in the field that has the cursor.
class LegendButtons : public FormEditTest {
protected:
    void SetUp() override {
        Add(FieldType::Text, 2, 10, 6);                                        // 1
        Add(FieldType::Text, 3, 10, 6);                                        // 2
        Add(FieldType::Button, 9, 10, 7).setExtra(-scan::kF1);                 // 3
        Add(FieldType::Button, 9, 20, 7).setExtra(-scan::kF3);                 // 4
        Add(FieldType::Button, 9, 30, 7).setExtra('Y');                        // 5
        // Protect 1 keeps Tab off the buttons, while a click on them still works.
        for (int k = 3; k <= 5; ++k) defs[static_cast<size_t>(k)].setProtect(1);
        texts[1].help = "Type the code.";
        Open();
    }
};

TEST_F(LegendButtons, AClickGivesTheKeyAndTheCursorStaysInItsField) {
    Type("ab");
    Click(9, 22);
    EXPECT_EQ(state.key, -scan::kF3);
    EXPECT_EQ(state.current, 1);
    EXPECT_EQ(RecordBytes(1), "ab    ") << "the field is stored as F3 typed there would store it";
    // The fixture turns insert mode on and the cursor is back at position 1, so the c goes in
    // front of "ab".
    Char('c');
    EXPECT_EQ(Text(1), "cab   ") << "typing goes on in the field, taken up afresh as after F3 typed there";
    Click(9, 31);
    EXPECT_EQ(state.key, 'Y');
    EXPECT_EQ(Text(1), "cab   ") << "a character key is reported, never typed";
    EXPECT_EQ(state.current, 1);
    Tab();
    Call();
    EXPECT_EQ(state.current, 2) << "Tab passes over the legend";
}

TEST_F(LegendButtons, F1ShowsTheHelpOfTheFieldWithTheCursor) {
    Click(9, 12);
    EXPECT_EQ(state.key, -scan::kF1);
    // The rows are joined into one string, so the help box may stand anywhere on the screen.
    std::string screen;
    for (int row = 1; row <= 25; ++row) screen += Chars(row, 1, 80);
    EXPECT_NE(screen.find("\xB3Type the code.\xB3"), std::string::npos);
}

// The button that has the cursor is marked in colour and with pointers in its outer blanks.
class ButtonMark : public FormEditTest {
protected:
    explicit ButtonMark(bool colour = true) : FormEditTest(colour) {}
    // Shared by the colour and the monochrome fixture, which differ only in the attribute expected
    // on the marked button.
    void FollowsTheCursor(int marked) {
        Add(FieldType::Button, 4, 10, 5).setExtra('Y');
        Add(FieldType::Button, 4, 20, 5).setExtra('N');
        // Only columns 12 and 22 get a letter, leaving the outer columns of each five-column
        // button blank for the pointers. After the Tab the first button must have its blanks and
        // its attribute back.
        for (int c = 10; c < 25; ++c) machine.video.at(3, c - 1) = platform::MakeCell(c == 12 ? 'Y' : c == 22 ? 'N' : ' ', 0x70);
        Open();
        EXPECT_EQ(Chars(4, 10, 15), "\x10 Y \x11       N  ");
        EXPECT_EQ(Attr(4, 12), marked);
        EXPECT_EQ(Attr(4, 22), 0x70);
        Tab();
        Call();
        EXPECT_EQ(Chars(4, 10, 15), "  Y       \x10 N \x11");
        EXPECT_EQ(Attr(4, 12), 0x70);
        EXPECT_EQ(Attr(4, 22), marked);
    }
};
// The test framework creates fixtures without arguments, so the screen kind has to be chosen by a
// class of its own.
class ButtonMarkMonochrome : public ButtonMark {
protected:
    ButtonMarkMonochrome() : ButtonMark(false) {}
};

TEST_F(ButtonMark, FollowsTheCursorFromButtonToButton) { FollowsTheCursor(0x2F); }
TEST_F(ButtonMarkMonochrome, FollowsTheCursorFromButtonToButton) { FollowsTheCursor(0x0F); }

// Records the attribute of one cell at every presented frame.
class WatchingBackend : public platform::HeadlessBackend {
public:
    using HeadlessBackend::HeadlessBackend;
    void present(const platform::Machine& machine) override {
        // The base class presents first; then the cell is sampled, giving one entry per frame.
        HeadlessBackend::present(machine);
        seen.push_back(AttributeAt(machine, 4, 10));
    }
    std::vector<uint8_t> seen;
};

// Builds its machine by hand because the fixture's backend is a plain HeadlessBackend that keeps
// no frames.
TEST(ButtonFlash, ShowsTheButtonReversedUntilTheMouseIsReleased) {
    platform::FakeClock clock;
    WatchingBackend backend(clock);
    platform::MachineScope scope(backend, clock);
    int present = 0;
    console::MouseReset(present);
    FieldDefTable defs(1);
    FieldTextTable texts(1);
    FieldDef button;
    button.setFieldType(FieldType::Button);
    button.setRow(4);
    button.setLeftCol(10);
    button.setRightCol(15);
    button.setExtra('Y');
    defs.push_back(button);
    texts.push_back({});
    // The header must count the button, which was added to the table directly and not through the
    // fixture's Add.
    defs[0].setFieldCount(1);
    ComputeRecordPositions(defs, 0);
    scope.get().video.at(3, 9) = platform::MakeCell('O', 0x1E);
    FormEditState state;
    menus::ScreenSetup setup;
    int16_t action = kFormStart;
    EditForm(texts, defs, state, setup, action);
    // Press, wait and release are all queued beforehand, so the single EditForm call below has to
    // live through the whole hold.
    backend.mouseButton(0, true, 4, 11);
    backend.pause(300);
    backend.mouseButton(0, false, 4, 11);
    // Drops the frames presented up to here, leaving only those of the click.
    backend.seen.clear();
    EditForm(texts, defs, state, setup, action);
    EXPECT_EQ(state.key, 'Y');
    // Several frames are required, so that a flash of a single frame would not pass.
    ASSERT_GE(backend.seen.size(), 3u);
    EXPECT_EQ(backend.seen.front(), 0xE1);
    // 0xE1 is 0x1E with foreground and background swapped. Every frame of the call must show it;
    // the restored attribute is looked for in video memory after the call, not in a frame.
    EXPECT_EQ(std::count(backend.seen.begin(), backend.seen.end(), 0xE1), static_cast<long>(backend.seen.size()));
    EXPECT_EQ(platform::CellAttr(scope.get().video.at(3, 9)), 0x1E);
}

}  // namespace
}  // namespace forms::testing
