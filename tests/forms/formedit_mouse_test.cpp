// The edit loop's mouse clicks and buttons.
#include "tests/forms/formedit_fixture.h"

namespace forms::testing {
namespace {

// The fields cover what a click can meet: ones that Tab enters, one with protect 1 that Tab passes
// over but a click enters, and one with protect -1 that neither enters. The tests go by field
// number, so the order of these Add calls matters.
class Clicks : public FormEditTest {
protected:
    void SetUp() override {
        Add(FieldType::Text, 2, 10, 6);                   // 1
        Add(FieldType::Text, 3, 10, 6).setProtect(1);     // 2
        Add(FieldType::Text, 4, 10, 6).setProtect(-1);    // 3
        Add(FieldType::Text, 5, 10, 6);                   // 4
        Add(FieldType::Toggle, 6, 10, 1).setChoiceChars("Y N");  // 5
        Open();
    }
};

TEST_F(Clicks, OnAFieldWithProtectMinusOneOnlyCommitsTheCurrentField) {
    Type("ab");
    // Row 4, columns 10 to 15, is field 3, so this click does hit a field; its protect of -1 is
    // what keeps field 1 current.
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
    // Goes to the backend directly and is followed by a single Call, so that the state between
    // press and release can be checked.
    backend.click(3, 13);
    Call();
    EXPECT_EQ(state.mouseDown, -1);
    EXPECT_EQ(state.mouseRow, 3);
    EXPECT_EQ(state.mouseCol, 13);
    EXPECT_EQ(state.current, 2);
    Call();
    EXPECT_EQ(state.previous, 2);  // entered although Tab would pass over it
    Click(3, 13);
    // Column 13 less the left column 10, plus 1, gives position 4, and that is where the X then
    // lands.
    EXPECT_EQ(state.cursorPos, 4);
    Char('X');
    EXPECT_EQ(Text(2), "   X  ");
    Tab();
    Call();
    EXPECT_EQ(state.current, 4);
}

// The first click only makes the toggle current. The second finds it current already and turns Y
// into N.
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
        Add(FieldType::Button, 4, 10, 8).setExtra('Y');
        Add(FieldType::Button, 4, 30, 8).setExtra(-scan::kF10);
        // A button shows what the screen has painted, so both get known characters and a known
        // attribute here. The video rows and columns count from 0, which makes screen row 4 index
        // 3.
        for (int c = 10; c < 40; ++c) machine.video.at(3, c - 1) = platform::MakeCell('#', 0x1E);
        Open();
    }
};

TEST_F(Buttons, OneClickReportsTheKeyAndFlashes) {
    Type("ab");
    Click(4, 32);
    EXPECT_EQ(state.key, -scan::kF10);
    EXPECT_EQ(state.current, 3);
    // The typed text is committed by the click, yet previous still names field 1, since the key is
    // reported in the same click that made the button current.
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
    EXPECT_EQ(Chars(4, 10, 8), "########");
    EXPECT_EQ(Attr(4, 10), 0x1E);
    Ext(scan::kRight);
    Call();
    EXPECT_EQ(state.current, 3);
    EXPECT_FALSE(machine.video.cursor.visible);
    // The cursor is hidden but still placed, near the middle of the button's columns 30 to 37.
    EXPECT_EQ(CursorColumn(), 33);
}

// Records the attribute of one cell at every presented frame.
class WatchingBackend : public platform::HeadlessBackend {
public:
    using HeadlessBackend::HeadlessBackend;
    // Keeps one entry per frame, which lets the test see an attribute that is gone again by the
    // time EditForm returns.
    void present(const platform::Machine& machine) override {
        HeadlessBackend::present(machine);
        seen.push_back(AttributeAt(machine, 4, 10));
    }
    std::vector<uint8_t> seen;
};

TEST(ButtonFlash, ShowsTheButtonReversedUntilTheMouseIsReleased) {
    platform::FakeClock clock;
    WatchingBackend backend(clock);
    platform::MachineScope scope(backend, clock);
    console::ResetConsoleState();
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
    defs[0].setFieldCount(1);
    ComputeRecordPositions(defs, 0);
    scope.get().video.at(3, 9) = platform::MakeCell('O', 0x1E);
    FormEditState state;
    menus::ScreenSetup setup;
    int16_t action = kFormStart;
    EditForm(texts, defs, state, setup, action);
    // Press, pause and release are all queued before the one EditForm call that handles them, so
    // that call has to wait for the release by itself.
    backend.mouseButton(0, true, 4, 11);
    backend.pause(300);
    backend.mouseButton(0, false, 4, 11);
    // Drops the frames of the starting call, leaving just those shown during the click.
    backend.seen.clear();
    EditForm(texts, defs, state, setup, action);
    EXPECT_EQ(state.key, 'Y');
    ASSERT_GE(backend.seen.size(), 3u);
    // 0xE1 is 0x1E with its two hex digits swapped, so foreground and background change places.
    EXPECT_EQ(backend.seen.front(), 0xE1);
    EXPECT_EQ(std::count(backend.seen.begin(), backend.seen.end(), 0xE1), static_cast<long>(backend.seen.size()));
    EXPECT_EQ(platform::CellAttr(scope.get().video.at(3, 9)), 0x1E);
}

}  // namespace
}  // namespace forms::testing
