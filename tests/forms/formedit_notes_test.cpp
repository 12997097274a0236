// Notes fields in the edit loop, and help texts in the message window.
#include "forms/formedit_session.h"
#include "tests/forms/formedit_fixture.h"

namespace forms::testing {
namespace {

// Ends a line in the stored text of a Notes field: "one" above "two" is stored as one, mark, two,
// mark.
const std::string kEnd(1, '\x14');

class Notes : public FormEditTest {
protected:
    void SetUp() override {
        Add(FieldType::Text, 2, 10, 6);
        Add(FieldType::Notes, 5, 10, 20);  // rows 5..7
        Add(FieldType::Text, 9, 10, 6);
        // Paints the whole area with attribute 0x1F, so that a test can tell whether writing the
        // text keeps the colours of the screen.
        for (int r = 5; r <= 7; ++r)
            for (int c = 10; c < 30; ++c) machine.video.at(r - 1, c - 1) = platform::MakeCell(' ', 0x1F);
    }
    // The editor hands back each key it reads and acts on it in the next call, as a polling
    // screen calls again at once.
    void Press(platform::BiosKey k) {
        Key(k);
        Call();
    }
    void PressText(const std::string& text) {
        for (const char c : text) Press(platform::CharKey(static_cast<uint8_t>(c)));
    }
};

TEST_F(Notes, EditedAndLeftWithTab) {
    Open(2);
    PressText("hello world");
    EXPECT_EQ(state.current, 2);
    EXPECT_EQ(Text(2), "");  // the editor holds the text until the field is left
    // Tab takes effect without the extra call that Press makes: the text is stored and field 3 is
    // current straight away.
    Tab();
    EXPECT_EQ(state.previous, 2);
    EXPECT_EQ(state.current, 3);
    EXPECT_EQ(Text(2), "hello world" + kEnd);
    EXPECT_EQ(state.fieldEdited, -1);
    EXPECT_EQ(state.recordDirty, -1);
    EXPECT_EQ(Chars(5, 10, 12), "hello world ");
    EXPECT_EQ(Attr(5, 10), 0x1F);
    Char('x');
    EXPECT_EQ(Text(3), "x     ");
}

// Down and Up move between the lines first and leave the field only from the last or first line.
// Passing through must not count as an edit, so both flags stay 0.
TEST_F(Notes, UnchangedNotesLeaveTheRecordAlone) {
    Text(2) = "one" + kEnd + "two" + kEnd;
    Open(2);
    EXPECT_EQ(Chars(6, 10, 3), "two");
    Press(platform::ExtendedKey(scan::kDown));
    EXPECT_EQ(state.current, 2);
    Ext(scan::kDown);  // on the last line: leaves downwards
    EXPECT_EQ(state.current, 3);
    EXPECT_EQ(state.fieldEdited, 0);
    EXPECT_EQ(state.recordDirty, 0);
    EXPECT_EQ(Text(2), "one" + kEnd + "two" + kEnd);
    // Lets the loop enter field 3 before Shift-Tab asks it to go back.
    Call();
    Ext(scan::kShiftTab);
    Call();
    EXPECT_EQ(state.current, 2);
    Press(platform::ExtendedKey(scan::kDown));
    Press(platform::ExtendedKey(scan::kUp));
    EXPECT_EQ(state.current, 2);
    Ext(scan::kUp);  // on the first line: leaves upwards
    EXPECT_EQ(state.current, 1);
}

TEST_F(Notes, EscStoresTheTextBeforeTheScreenSeesItAndInsKeepsItsMode) {
    Open(2);
    Press(platform::ExtendedKey(scan::kIns));
    PressText("ab");
    Esc();
    EXPECT_EQ(state.key, 27);
    EXPECT_EQ(Text(2), "ab" + kEnd);
    // Ins switched the editor to overwriting, and the mode outlasts the editing of the field.
    EXPECT_EQ(state.insertMode, 0);
    EXPECT_EQ(state.current, 2);
}

// As in a one-line field, an Alt key reaches the screen and the editor goes on where it was.
TEST_F(Notes, AnAltKeyLeavesTheEditorWhereItWas) {
    Open(2);
    PressText("abc def");
    Press(platform::ExtendedKey(scan::kLeft));
    Press(platform::ExtendedKey(scan::kLeft));
    Key(platform::ExtendedKey(scan::AltLetterScan('X')));
    EXPECT_EQ(state.key, -scan::AltLetterScan('X'));
    Call();
    PressText("Z");
    EXPECT_EQ(state.current, 2);
    Tab();
    EXPECT_EQ(Text(2), "abc dZef" + kEnd);
}

TEST_F(Notes, HelpOverANotesAreaClosesAtTheNextKeyAndTheEscThatClosesItStaysThere) {
    texts[2].help = "Free text.";
    Open(2);
    const std::string under = Chars(7, 1, 80);
    Ext(scan::kF1);
    EXPECT_EQ(Chars(7, 34, 12), "\xB3" "Free text.\xB3");
    Press(platform::CharKey('z'));
    EXPECT_EQ(Chars(7, 1, 80), under);
    Ext(scan::kF1);
    Esc();
    EXPECT_EQ(Chars(7, 1, 80), under);
    Call();
    EXPECT_EQ(state.key, 0);
    EXPECT_EQ(state.current, 2);
    Tab();
    EXPECT_EQ(Text(2), "z" + kEnd);
}

using Help = FormEditTest;

// The help box closes at the next key or click, which then goes on as usual: Esc and F1 only
// close it, so the clerk who closes help does not leave the form; a click on the box only
// closes it too.
TEST_F(Help, F1ShowsTheHelpUntilTheNextKeyAndEscOnlyClosesIt) {
    Add(FieldType::Text, 5, 10, 6);
    Add(FieldType::Text, 6, 10, 6);
    texts[1].help = "Type the client's code.";
    Open();
    const std::string under = Chars(6, 1, 80) + Chars(7, 1, 80) + Chars(8, 1, 80);
    const auto shown = [&] { return Chars(7, 28, 25) == "\xB3Type the client's code.\xB3"; };
    Ext(scan::kF1);
    EXPECT_TRUE(shown());
    EXPECT_EQ(Attr(7, 29), 48);
    Esc();
    EXPECT_EQ(state.key, 0);
    EXPECT_EQ(state.current, 1);
    EXPECT_EQ(Chars(6, 1, 80) + Chars(7, 1, 80) + Chars(8, 1, 80), under);
    Ext(scan::kF1);
    Char('a');
    EXPECT_FALSE(shown());
    EXPECT_EQ(Text(1), "a     ");
    Ext(scan::kF1);
    Ext(scan::kF1);  // F1 again closes it
    EXPECT_FALSE(shown());
    Ext(scan::kF1);
    Click(7, 30);  // on the box, over field 2
    EXPECT_FALSE(shown());
    EXPECT_EQ(state.current, 1);
    Ext(scan::kF1);
    Click(6, 12);
    Call();
    EXPECT_EQ(state.current, 2);
    EXPECT_EQ(Chars(6, 1, 80) + Chars(7, 1, 80) + Chars(8, 1, 80), under);
    SetMonochromeSwitch(-1);
    Ext(scan::kF1);
    EXPECT_EQ(Chars(8, 28, 25), "\xB3No help for this field.\xB3");
    EXPECT_EQ(Attr(8, 29), 112);
    EXPECT_EQ(Attr(7, 28), 112);
}

// A screen's own refusal of what was typed shows in the same window at the field, and closes the
// same way; so does the message of a value out of range.
TEST_F(Help, AFieldMessageShowsAtTheFieldTheScreenPutsTheCursorOn) {
    FieldDef& number = Add(FieldType::Integer, 5, 10, 4);
    number.setLowLimit(1);
    number.setHighLimit(9);
    Add(FieldType::Text, 8, 10, 1);
    Open(2);
    const std::string under = Chars(9, 1, 80) + Chars(10, 1, 80);
    Char('Q');
    state.current = 2;
    action = kFormReenter;
    ShowFieldMessage("Status \"Q\" is no status code.");
    Call();
    EXPECT_EQ(Chars(10, 25, 31), "\xB3Status \"Q\" is no status code.\xB3");
    EXPECT_EQ(state.current, 2);
    Esc();
    EXPECT_EQ(state.key, 0);
    EXPECT_EQ(Chars(9, 1, 80) + Chars(10, 1, 80), under);
    Call();
    EXPECT_EQ(Chars(9, 1, 80) + Chars(10, 1, 80), under);  // shown once only

    Ext(scan::kShiftTab);
    Call();
    Type("12");
    Esc();  // refused: out of range
    EXPECT_NE(Chars(7, 1, 80).find("Value out of range!"), std::string::npos);
    Esc();
    EXPECT_EQ(state.key, 0);
    EXPECT_EQ(Chars(7, 1, 80).find("Value out of range!"), std::string::npos);
    Esc();
    EXPECT_EQ(state.key, 27);
}

TEST(MessageText, BreaksAtCarriageReturnsAndBeforeSixtyFiveCharacters) {
    using formedit::SplitMessage;
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(SplitMessage("one\rtwo"), (std::vector<std::string>{"one", "two"}));
    // With "bbbb" the line is 63 characters long, and "cc" would take it to 66, so it breaks at
    // the blank between them.
    const std::string words = std::string(58, 'a') + " bbbb cc";
    EXPECT_EQ(SplitMessage(words), (std::vector<std::string>{std::string(58, 'a') + " bbbb", "cc"}));
    const std::string long64 = std::string(64, 'x');
    // Without a blank to break at, the text is cut after exactly 64 characters.
    EXPECT_EQ(SplitMessage(long64 + "yz"), (std::vector<std::string>{long64, "yz"}));
    EXPECT_EQ(SplitMessage(""), (std::vector<std::string>{""}));
}

}  // namespace
}  // namespace forms::testing
