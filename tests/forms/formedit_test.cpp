// The edit loop on one-line fields: starting a form, typing, masks, moving and refused values.
#include <cstring>

#include "tests/forms/formedit_fixture.h"
#include "formmodel/lebytes.h"

namespace forms::testing {
namespace {

class Start : public FormEditTest {};

// Follows a new record through the start: the texts are cut or padded to their widths, masks are
// filled in, the record bytes are written and the fields are shown.
TEST_F(Start, NewRecordGetsBlankValuesMasksAndIsShown) {
    Add(FieldType::Text, 2, 10, 6).setProtect(1);
    Add(FieldType::Integer, 3, 10, 6);
    Add(FieldType::Date, 4, 10, 10);
    Add(FieldType::Phone, 5, 10, 14);
    // Set before the start, this is cut to the field's 6 characters in the text, the record and on
    // the screen.
    Text(1) = "TOO LONG TEXT";
    Open();

    EXPECT_EQ(action, kFormContinue);
    EXPECT_EQ(state.current, 2);  // the protected first field is passed over
    EXPECT_EQ(state.recordDirty, 0);
    EXPECT_EQ(Text(1), "TOO LO");
    EXPECT_EQ(Text(2), "      ");
    EXPECT_EQ(Text(3), kBlankDateText);
    EXPECT_EQ(Text(4), "(   )    -    ");
    // The text takes 6 bytes, the integer 2, the date 2 and the phone 10, since the phone's
    // separators are not stored.
    EXPECT_EQ(RecordBuffer(texts).size(), 6u + 2 + 2 + 10);
    EXPECT_EQ(RecordBytes(1), "TOO LO");
    // A blank number is not stored as 0 but as these two bytes, -32767 with the low byte first. A
    // blank date has the same bytes.
    EXPECT_EQ(RecordBytes(2), std::string("\x01\x80", 2));
    EXPECT_EQ(RecordBytes(3), std::string("\x01\x80", 2));
    EXPECT_EQ(RecordBytes(4), std::string(10, ' '));
    EXPECT_EQ(Chars(2, 10, 6), "TOO LO");
    EXPECT_EQ(Chars(4, 10, 10), "  -  -19  ");
    EXPECT_EQ(Chars(5, 10, 14), "(   )    -    ");
}

TEST_F(Start, LoadedRecordKeepsItsBytes) {
    Add(FieldType::Double, 2, 10, 10).setDecimals(2);
    Add(FieldType::Capitalised, 3, 10, 8);
    Add(FieldType::Text, 4, 10, 5);
    // The positions must be known before the fields can be read from the record.
    ComputeRecordPositions(defs, 0);
    std::string& buffer = RecordBuffer(texts);
    // Makes room for the 8 bytes of the number, which PutDouble writes in place.
    buffer.assign(8, '\0');
    PutDouble(reinterpret_cast<uint8_t*>(buffer.data()), 1234.5678);
    buffer += "john doe";
    buffer += "abc  ";
    const std::string loaded = buffer;
    LoadFieldsFromRecord(1, 0, texts, defs);
    Text(3) = "xyz";  // set by the screen itself: stored
    Open();

    // The field shows the value rounded to 1,234.57 while the record keeps 1234.5678. Storing the
    // shown text again at the start would lose the other decimals.
    EXPECT_EQ(Text(1), "  1,234.57");
    // The first 16 bytes are the number and "john doe", whose small letters also stay as they were
    // loaded.
    EXPECT_EQ(RecordBuffer(texts).substr(0, 16), loaded.substr(0, 16));
    EXPECT_EQ(RecordBytes(3), "xyz  ");
}

TEST_F(Start, ReentryTakesUpTheCurrentFieldAfresh) {
    Add(FieldType::Text, 2, 10, 6);
    Add(FieldType::Text, 3, 10, 6);
    Open();
    Type("ab");
    EXPECT_EQ(state.cursorPos, 3);
    Text(1) = "SCREEN";
    action = kFormReenter;
    Call();
    EXPECT_EQ(action, kFormContinue);
    // The two typed characters had moved the cursor to 3. Re-entry puts it back to 1 and forgets
    // the edit, so the text set by the screen counts as the field's starting value.
    EXPECT_EQ(state.cursorPos, 1);
    EXPECT_EQ(state.fieldEdited, 0);
}

class Typing : public FormEditTest {};

TEST_F(Typing, FirstKeyReplacesANumberButNotAText) {
    Add(FieldType::Integer, 2, 10, 6);
    Add(FieldType::Text, 3, 10, 6);
    Add(FieldType::Text, 4, 10, 6);
    Open();
    Text(1) = "   500";
    Text(2) = "abc   ";
    action = kFormReenter;
    // The 1 clears the old 500 and the 2 goes on from there. The digits stay at the left while
    // typing and move to the right edge when the field is left.
    Type("12");
    EXPECT_EQ(Text(1), "12    ");
    Tab();
    EXPECT_EQ(state.previous, 1);
    EXPECT_EQ(state.current, 2);
    EXPECT_EQ(state.fieldEdited, -1);
    EXPECT_EQ(state.recordDirty, -1);
    EXPECT_EQ(Text(1), "    12");
    EXPECT_EQ(Chars(2, 10, 6), "    12");
    EXPECT_EQ(GetInt16(reinterpret_cast<const uint8_t*>(RecordBytes(1).data())), 12);
    Char('X');
    EXPECT_EQ(state.fieldEdited, -1);
    // A text is not cleared by the first key: the X is inserted at position 1 and pushes the rest
    // along.
    EXPECT_EQ(Text(2), "Xabc  ");
}

// No form uses Alt with a letter or a digit: such a key reaches the screen, but the cursor
// stays where it was and the next letters go on from there.
TEST_F(Typing, AnAltKeyLeavesTheFieldAsItWas) {
    Add(FieldType::Text, 2, 10, 11);
    Add(FieldType::Integer, 3, 10, 6);
    Add(FieldType::Text, 4, 10, 4);
    Text(1) = "Sren scar x";
    Open();
    Ext(scan::kRight);
    Ext(scan::kRight);
    for (const uint8_t alt : {scan::AltLetterScan('X'), scan::AltLetterScan('Q'), scan::AltLetterScan('M'),
                              static_cast<uint8_t>(scan::kAltDigit1 + 9)}) {
        Ext(alt);
        EXPECT_EQ(state.key, -alt);
        EXPECT_EQ(state.cursorPos, 3);
    }
    Type("yz");
    EXPECT_EQ(Text(1), "Sryzen scar");  // insert mode
    Tab();
    Char('1');
    Ext(scan::AltLetterScan('X'));
    Char('2');  // the first key's replacing is spent
    EXPECT_EQ(Text(2), "12    ");
}

// Follows one text through both modes. Inserting uses the tall cursor and shifts the rest of the
// field, overwriting uses a lower one and leaves the rest in place.
TEST_F(Typing, InsertShiftsOverwriteReplacesAndInsSetsTheCursorShape) {
    Add(FieldType::Text, 2, 10, 5);
    Text(1) = "abcde";
    Open();
    EXPECT_EQ(machine.video.cursor.startLine, 3);  // half-height block of a colour adapter
    EXPECT_EQ(machine.video.cursor.endLine, 7);
    Char('X');
    EXPECT_EQ(Text(1), "Xabcd");  // the last character falls off
    Ext(scan::kIns);
    EXPECT_EQ(state.insertMode, 0);
    EXPECT_EQ(machine.video.cursor.startLine, 6);
    Char('Y');
    EXPECT_EQ(Text(1), "XYbcd");
    EXPECT_EQ(Chars(2, 10, 5), "XYbcd");
    Char('\b');
    EXPECT_EQ(Text(1), "X bcd");  // overwrite: Backspace leaves a blank
    Ext(scan::kIns);
    Ext(scan::kDel);
    EXPECT_EQ(Text(1), "Xbcd ");
    Char('\b');
    // Back in insert mode, Backspace removes the X and closes the gap, unlike the Backspace above.
    EXPECT_EQ(Text(1), "bcd  ");
    EXPECT_EQ(state.cursorPos, 1);
}

// The separators at positions 4 and 7 divide the field into parts, and a shift in one part does
// not move digits of another.
TEST_F(Typing, InAMaskEditsStayBetweenTheSeparators) {
    Add(FieldType::SocialSecurity, 2, 10, 11);
    Add(FieldType::Text, 3, 10, 4);
    Text(1) = "123-45-6789";
    Open();
    Char('9');
    EXPECT_EQ(Text(1), "912-45-6789");  // the 3 falls off, the separator stays
    Ext(scan::kDel);
    EXPECT_EQ(Text(1), "92 -45-6789");
    Char('\b');
    EXPECT_EQ(Text(1), "2  -45-6789");
    Ext(scan::kEnd);
    EXPECT_EQ(state.cursorPos, 11);
    // From 11 the steps go to 10, 9, 8 and then 6, as position 7 is a separator.
    Ext(scan::kLeft);
    Ext(scan::kLeft);
    Ext(scan::kLeft);
    Ext(scan::kLeft);
    EXPECT_EQ(state.cursorPos, 6);  // over the second separator
    Ext(scan::kDel);
    EXPECT_EQ(Text(1), "2  -4 -6789");
}

// The widths leave room after the accepted characters; otherwise the last one would move on to the
// next field and the check on current would fail.
TEST_F(Typing, EachEditKindTakesOnlyItsCharacters) {
    struct Case {
        FieldType type;
        int width;
        std::string typed, expected;
    };
    const Case cases[] = {
        {FieldType::Text, 6, "a$ b", "a$ b  "},
        {FieldType::UpperText, 6, "ab1c", "AB1C  "},
        {FieldType::Capitalised, 8, "ab cd", "Ab Cd   "},
        {FieldType::Integer, 6, "1a-2.", "1-2   "},
        {FieldType::NumericText, 6, "x+1 2", "+1 2  "},
        {FieldType::Double, 8, "1.5eDx", "1.5eD   "},
        {FieldType::Money, 8, "$1,2.xe", "$1,2.   "},
        {FieldType::Zip, 10, "12a-+345", "12345-    "},
    };
    // Each round builds its form anew, with a fresh header and an empty record, so nothing is left
    // of the case before.
    for (const Case& c : cases) {
        defs.resize(1);
        texts.resize(1);
        defs[0] = FieldDef{};
        RecordBuffer(texts).clear();
        Add(c.type, 2, 10, c.width);
        Add(FieldType::Text, 3, 10, 4);
        Open();
        Type(c.typed);
        // For the Zip the dash belongs to the mask at position 6. The one typed after the 2 is
        // dropped, as are the a and the +.
        EXPECT_EQ(Text(1), c.expected) << static_cast<int>(c.type);
        EXPECT_EQ(state.current, 1) << static_cast<int>(c.type);
    }
}

TEST_F(Typing, TypingIntoTheLastPositionMovesOn) {
    Add(FieldType::Text, 2, 10, 3);
    Add(FieldType::Text, 3, 10, 3);
    Open();
    Type("abc");
    EXPECT_EQ(state.previous, 1);
    EXPECT_EQ(state.current, 2);
    EXPECT_EQ(RecordBytes(1), "abc");
    Char('d');
    EXPECT_EQ(Text(2), "d  ");
    EXPECT_EQ(state.cursorPos, 2);
}

// Offices that prefer to Tab switch autoskip off: a full field keeps the cursor on its last
// position, and what is typed there goes over the last character.
TEST_F(Typing, WithoutAutoSkipAFullFieldKeepsTheCursorUntilTab) {
    SetAutoSkip(false);
    Add(FieldType::UpperText, 2, 10, 2);
    Add(FieldType::Date, 3, 10, 10);
    Add(FieldType::Toggle, 4, 10, 1).setChoiceChars("Y/N");
    Add(FieldType::Text, 5, 10, 4);
    Open();
    Type("il");
    EXPECT_EQ(state.current, 1);
    EXPECT_EQ(state.cursorPos, 2);
    Char('n');
    EXPECT_EQ(Text(1), "IN");
    Tab();
    Call();
    Type("03159");  // the separators and the century are still passed over
    EXPECT_EQ(state.cursorPos, 10);
    Char('4');
    EXPECT_EQ(state.current, 2);
    EXPECT_EQ(state.cursorPos, 10);
    EXPECT_EQ(Text(2), "03-15-1994");
    Tab();
    Call();
    Char('y');
    EXPECT_EQ(state.current, 3);
    Ext(scan::kRight);  // the cursor keys still go on past the end
    EXPECT_EQ(state.current, 4);
    EXPECT_EQ(RecordBytes(1), "IN");
    EXPECT_EQ(GetInt16(reinterpret_cast<const uint8_t*>(RecordBytes(2).data())), console::DateToDays("03-15-1994"));
}

// The cursor starts at 2, behind the bracket, and skips the separators by itself. Nine accepted
// digits bring it to 14, and the tenth fills the field and moves on.
TEST_F(Typing, PhoneTypedEndToEnd) {
    Add(FieldType::Phone, 2, 10, 14);
    Add(FieldType::Text, 3, 10, 4);
    Open();
    EXPECT_EQ(state.cursorPos, 2);
    Type("555x123456");  // the letter is dropped
    EXPECT_EQ(state.current, 1);
    EXPECT_EQ(state.cursorPos, 14);
    Char('7');
    EXPECT_EQ(state.current, 2);
    EXPECT_EQ(Text(1), "(555) 123-4567");
    EXPECT_EQ(RecordBytes(1), "5551234567");
    EXPECT_EQ(Chars(2, 10, 14), "(555) 123-4567");
}

// Space switches and stays, a letter that is no choice does nothing, and a valid one is taken in
// either case and moves on.
TEST_F(Typing, TogglesSwitchWithSpaceAndMoveOnAfterALetter) {
    Add(FieldType::Toggle, 2, 10, 1).setChoiceChars("Y/N");
    Add(FieldType::Text, 3, 10, 4);
    Open();
    Text(1) = "Y";
    Char(' ');
    EXPECT_EQ(Text(1), "N");
    EXPECT_EQ(state.current, 1);
    Char('q');
    EXPECT_EQ(Text(1), "N");
    Char('y');
    EXPECT_EQ(Text(1), "Y");
    EXPECT_EQ(state.current, 2);
}

// On 01-05-2027 by the machine's clock, a year typed with two digits in a visit to the field
// takes the century of the window (1938 to 2037); a century typed, or a year not typed, stands.
TEST_F(Typing, ATwoDigitYearTypedInThisVisitTakesTheCenturyOfTheWindow) {
    clock.set({2027, 1, 5, 9, 0, 0, 0});
    struct Case {
        FieldType type;
        const char* stored;  // the field's text when the form starts
        bool insert;
        bool clickYear;      // the cursor put onto the year's digits by a click first
        const char* keys;    // "<" is Left; the field is left with Tab if the keys do not leave it
        const char* shown;
    };
    const Case cases[] = {
        {FieldType::Date, kBlankDateText, true, false, "010527", "01-05-2027"},
        {FieldType::Date, kBlankDateText, false, false, "010538", "01-05-1938"},
        {FieldType::Date, kBlankDateText, true, false, "123137", "12-31-2037"},
        {FieldType::DateDMY, kBlankDateText, true, false, "050127", "05-01-2027"},
        {FieldType::Date, "01-05-1927", false, false, "010527", "01-05-2027"},
        // 1927 and 1930 lie outside the window: what keeps its year shows it.
        {FieldType::Date, "03-15-1927", true, false, "", "03-15-1927"},      // passed over
        {FieldType::Date, "03-15-1927", false, false, "04", "04-15-1927"},   // the month typed
        {FieldType::Date, "03-15-1927", true, false, "0316", "03-16-1927"},  // month and day
        {FieldType::Date, "03-15-1927", false, false, "0315<<19", "03-15-1927"},
        {FieldType::Date, "03-15-1950", false, false, "0315<<1927", "03-15-1927"},  // the century typed
        {FieldType::Date, "03-15-1950", false, true, "30", "03-15-2030"},
        {FieldType::Date, "03-15-1930", false, true, "3", "03-15-1930"},  // one digit of the year
        {FieldType::Date, kBlankDateText, true, false, "0105", "01-05-19  "},  // no year: refused, as before
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " " + c.keys);
        defs.resize(1), texts.resize(1), defs[0] = FieldDef{};
        Add(c.type, 2, 10, 10);
        Add(FieldType::Text, 3, 10, 4);
        Text(1) = c.stored;
        state.insertMode = c.insert ? -1 : 0;
        Open();
        const std::string before = RecordBytes(1);
        if (c.clickYear) Click(2, 18);
        for (const char* k = c.keys; *k; ++k) *k == '<' ? Ext(scan::kLeft) : Char(*k);
        if (state.current == 1) Tab();
        if (state.current == 1) {  // refused: the old text is back, and the message says why
            EXPECT_EQ(Text(1), c.stored);
            EXPECT_EQ(Chars(4, 24, 33), "\xB3Invalid Date!  \xC4\xC4\xC4\x10(" + std::string(c.shown) + ")\xB3");
            continue;
        }
        EXPECT_EQ(Text(1), c.shown);
        EXPECT_EQ(Chars(2, 10, 10), c.shown);
        const int days = GetInt16(reinterpret_cast<const uint8_t*>(RecordBytes(1).data()));
        EXPECT_EQ(days, c.type == FieldType::Date ? console::DateToDays(c.shown) : console::DayFirstDateToDays(c.shown));
        if (std::string(c.stored) == c.shown) {
            EXPECT_EQ(RecordBytes(1), before);
        }
    }
}

class Moving : public FormEditTest {};

TEST_F(Moving, DateCursorPassesTheSeparatorsAndTheCentury) {
    Add(FieldType::Date, 2, 10, 10);
    Add(FieldType::Text, 3, 10, 4);
    Open();
    // The 7 stands for the step after position 5: the cursor passes the separator and the two
    // century digits and arrives at 9.
    for (int expected : {2, 4, 5, 7}) {
        Ext(scan::kRight);
        EXPECT_EQ(state.cursorPos, expected == 7 ? 9 : expected);
        if (expected == 7) break;
    }
    // To the left only one place is taken, so the century can still be reached and changed.
    Ext(scan::kLeft);
    EXPECT_EQ(state.cursorPos, 8);
    Ext(scan::kHome);
    // The digits go to positions 1, 2, 4, 5, 9 and 10, and the 19 already in the mask completes
    // the year.
    Type("030793");
    EXPECT_EQ(state.current, 2);
    EXPECT_EQ(Text(1), "03-07-1993");
    EXPECT_EQ(GetInt16(reinterpret_cast<const uint8_t*>(RecordBytes(1).data())), console::DateToDays("03-07-1993"));
}

TEST_F(Moving, EndsOfTheFormStayOnTheirField) {
    Add(FieldType::Text, 2, 10, 4);
    Add(FieldType::Text, 3, 10, 4).setProtect(1);
    Add(FieldType::Text, 4, 10, 4);
    Add(FieldType::Text, 5, 10, 4).setProtect(-1);
    Open();
    Ext(scan::kShiftTab);
    // A move off the start shows as the header's number 0 at first. The next call settles it on
    // field 1, as there is no page before this one.
    EXPECT_EQ(state.current, 0);
    Call();
    EXPECT_EQ(state.current, 1);
    Tab();
    Call();
    EXPECT_EQ(state.current, 3);  // past the protected field
    Ext(scan::kPgDn);
    Call();
    EXPECT_EQ(state.current, 3);  // the last field that can be entered
    Ext(scan::kShiftTab);
    Call();
    EXPECT_EQ(state.current, 1);
    Ext(scan::kCtrlEnd);
    Call();
    EXPECT_EQ(state.current, 3);
    Ext(scan::kLeft);  // off the start of the field
    Call();
    EXPECT_EQ(state.current, 1);
}

// Typing past the end of a field goes on as Tab does from it: from the last field that can be
// entered round to the first, never back over the start of the same field.
TEST_F(Moving, TypingPastTheEndGoesOnAsTabAndWrapsFromTheLastFieldToTheFirst) {
    Add(FieldType::Text, 2, 10, 3);                   // 1
    Add(FieldType::Text, 3, 10, 6);                   // 2: the last that can be entered
    Add(FieldType::Money, 4, 10, 8).setProtect(1);    // filled in by the program
    Add(FieldType::Text, 4, 30, 1).setProtect(-1);    // never entered
    Add(FieldType::Button, 6, 10, 4).setProtect(1);   // an item of the key legend
    Open(2);
    Type("ABCDEFGH");
    EXPECT_EQ(Text(2), "ABCDEF");
    EXPECT_EQ(RecordBytes(2), "ABCDEF");
    EXPECT_EQ(state.current, 1);
    EXPECT_EQ(Text(1), "GH ");
    struct Step {
        uint8_t scan;  // 0: Tab
        int16_t then;
    };
    for (const Step step : {Step{0, 2}, Step{0, 1}, Step{scan::kCtrlEnd, 2}, Step{0, 1}, Step{scan::kCtrlEnd, 2},
                            Step{scan::kPgDn, 2}, Step{scan::kDown, 2}, Step{platform::ascii::kEnter, 1}}) {
        if (step.scan == 0) Tab();
        else if (step.scan == platform::ascii::kEnter) Char('\r');
        else Ext(step.scan);
        Call();
        EXPECT_EQ(state.current, step.then) << static_cast<int>(step.scan);
    }
}

// The column decides among the fields of the nearest row in the chosen direction: the one taken
// starts at or nearest to the left of the cursor. Rows without fields are skipped.
TEST_F(Moving, UpAndDownTakeTheNearestRowAndTheCursorColumn) {
    Add(FieldType::Text, 2, 10, 5);   // 1
    Add(FieldType::Text, 2, 30, 5);   // 2
    Add(FieldType::Text, 4, 5, 5);    // 3
    Add(FieldType::Text, 4, 25, 5);   // 4
    Add(FieldType::Text, 4, 50, 5);   // 5
    Add(FieldType::Text, 6, 40, 5);   // 6
    Open(2);
    Ext(scan::kDown);
    EXPECT_EQ(state.current, 4);  // starts left of column 30
    Call();
    Ext(scan::kDown);
    EXPECT_EQ(state.current, 6);  // the only field on the next row, though right of the cursor
    Call();
    Ext(scan::kDown);
    Call();
    EXPECT_EQ(state.current, 6);  // no row below: the last field, then the page rule
    // From column 40 the field at 25 is taken, since the one at 50 starts too far right. The next
    // Up goes from 25 to the field at 10, not the one at 30.
    Ext(scan::kUp);
    EXPECT_EQ(state.current, 4);
    Call();
    Ext(scan::kUp);
    EXPECT_EQ(state.current, 1);
    Call();
    Ext(scan::kUp);
    Call();
    EXPECT_EQ(state.current, 1);
}

class Refusing : public FormEditTest {};

TEST_F(Refusing, EscWithAValueOutOfRangeKeepsTheFormWithTheMessage) {
    FieldDef& qty = Add(FieldType::Integer, 5, 10, 6);
    // The limits are set before the next Add, because adding a field can move the table and leave
    // this reference pointing nowhere.
    qty.setLowLimit(1);
    qty.setHighLimit(100);
    Add(FieldType::Text, 6, 10, 4);
    Open();
    Type("50");
    // Stores 50 as the accepted value, which the refusal below has to bring back.
    Tab();
    Call();
    Ext(scan::kShiftTab);
    Call();
    const std::string under = Chars(7, 1, 80);
    Type("500");
    Esc();
    // The Esc is held back, so the screen cannot close the form with the value 500 in it.
    EXPECT_EQ(state.key, 0);
    EXPECT_EQ(state.current, 1);
    EXPECT_EQ(state.previous, 1);
    EXPECT_EQ(state.cursorPos, 1);
    EXPECT_EQ(backend.bells, 1);
    EXPECT_EQ(Text(1), "    50");
    EXPECT_EQ(Chars(5, 10, 6), "    50");
    EXPECT_EQ(GetInt16(reinterpret_cast<const uint8_t*>(RecordBytes(1).data())), 50);
    // The refused text is shown in brackets at its full field width of 6, as the field itself has
    // already gone back to 50.
    EXPECT_EQ(Chars(7, 23, 35), "\xB3Value out of range!  \xC4\xC4\xC4\x10(500   )\xB3");
    EXPECT_EQ(Chars(8, 23, 35), "\xB3" "1 .. 100" + std::string(25, ' ') + "\xB3");
    EXPECT_EQ(Attr(8, 24), 48);
    EXPECT_EQ(Attr(8, 23), 49);
    EXPECT_EQ(Attr(10, 30), 8);  // the shadow

    Char('7');  // the first key replaces again
    // After a refusal the field counts as newly entered, and 7 lies within 1 to 100, so the second
    // Esc is let through and the message is gone.
    EXPECT_EQ(Text(1), "7     ");
    Esc();
    EXPECT_EQ(state.key, 27);
    EXPECT_EQ(Text(1), "     7");
    EXPECT_EQ(Chars(7, 1, 80), under);
}

TEST_F(Refusing, AnImpossibleDateIsRefused) {
    Add(FieldType::Date, 5, 10, 10);
    Add(FieldType::Text, 6, 10, 4);
    Open();
    Type("023093");
    EXPECT_EQ(state.current, 1);
    EXPECT_EQ(Text(1), kBlankDateText);
    EXPECT_EQ(Chars(7, 24, 33), "\xB3Invalid Date!  \xC4\xC4\xC4\x10(02-30-1993)\xB3");

    // A second refusal in the same visit gives back the text the field had on entry again,
    // not the value refused first.
    Type("023194");
    EXPECT_EQ(state.current, 1);
    EXPECT_EQ(Text(1), kBlankDateText);
    EXPECT_EQ(Chars(5, 10, 10), kBlankDateText);
    EXPECT_EQ(Chars(7, 24, 33), "\xB3Invalid Date!  \xC4\xC4\xC4\x10(02-31-1994)\xB3");
}

// The limits are kept as day numbers and turned back into dates for the message.
TEST_F(Refusing, ADateOutOfRangeShowsItsLimitsAsDates) {
    FieldDef& d = Add(FieldType::Date, 21, 10, 10);
    d.setLowLimit(console::DateToDays("01-01-1990"));
    d.setHighLimit(console::DateToDays("12-31-1999"));
    Add(FieldType::Text, 23, 10, 4);
    Open();
    Type("010189");
    // No room below row 21: the window stands above the field.
    EXPECT_EQ(Chars(17, 22, 37), "Value out of range!  \xC4\xC4\xC4\x10(01-01-1989)");
    EXPECT_EQ(Chars(18, 22, 24), "01-01-1990 .. 12-31-1999");
    // The two text rows 17 and 18 have borders at 16 and 19, so the shadow falls on row 20, just
    // above the field.
    EXPECT_EQ(Attr(20, 30), 8);
}

}  // namespace
}  // namespace forms::testing
