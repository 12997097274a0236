// Stacked pages, calculated fields, choice lists, forms with nothing to enter, and a second
// form edited in the middle of the first.
#include <cmath>

#include "fields/qscalc.h"
#include "formmodel/lebytes.h"
#include "tests/forms/formedit_fixture.h"

namespace forms::testing {
namespace {

// Two pages share one record. Indices 0 and 3 are the page headers, and state.base names the
// header of the page in use. Four text fields of four bytes make 16, so field 4 starts at offset
// 8. Field 5 is protected, which leaves field 4 as the only one on the second page that takes
// typing.
class Pages : public FormEditTest {
protected:
    void SetUp() override {
        Add(FieldType::Text, 2, 10, 4);  // 1
        Add(FieldType::Text, 3, 10, 4);  // 2
        NewPage();                       // header 3
        Add(FieldType::Text, 2, 10, 4);  // 4
        Add(FieldType::Text, 3, 10, 4).setProtect(1);  // 5
        Open();
    }
};

TEST_F(Pages, TabPastTheLastFieldStartsTheNextPageAndPgUpComesBack) {
    EXPECT_EQ(RecordBuffer(texts).size(), 16u);
    Char('a');
    Tab();
    Call();
    Tab();
    // Leaving field 2 lands on the header of the next page, which takes no typing. The page itself
    // turns in the next call, which moves base to 3 and asks for a fresh start through action.
    EXPECT_EQ(state.current, 3);
    Call();
    EXPECT_EQ(state.base, 3);
    EXPECT_EQ(state.current, 4);
    EXPECT_EQ(action, kFormStart);
    // This one call both starts the second page and takes the key, so action is back at
    // kFormContinue and the b is already in field 4.
    Char('b');
    EXPECT_EQ(action, kFormContinue);
    EXPECT_EQ(state.recordDirty, -1);  // the first page's change is still unsaved
    EXPECT_EQ(state.previous, 4);
    EXPECT_EQ(Text(4), "b   ");
    Ext(scan::kPgDn);
    Call();
    EXPECT_EQ(state.base, 3);
    EXPECT_EQ(state.current, 4);  // the last page keeps its last field
    EXPECT_EQ(RecordBytes(4), "b   ");
    Ext(scan::kPgUp);
    Call();
    EXPECT_EQ(state.base, 0);
    // Going back enters the page at its last field, 2, not at field 1.
    EXPECT_EQ(state.current, 2);
    EXPECT_EQ(action, kFormStart);
    Call();
    EXPECT_EQ(state.previous, 2);
    EXPECT_EQ(RecordBuffer(texts), "a       b       ");
}

TEST_F(Pages, TabPastTheLastPageGoesRoundToTheFirstFieldOfTheForm) {
    Ext(scan::kPgDn);
    Call();
    EXPECT_EQ(state.base, 3);
    // Four letters fill field 4, so the f moves on without a Tab. Field 5 is protected and no page
    // follows, so the next call goes back to base 0.
    Type("cdef");  // typed past the end of the last page's last field
    Call();
    EXPECT_EQ(action, kFormStart);
    EXPECT_EQ(state.base, 0);
    EXPECT_EQ(state.current, 1);
    Char('g');
    Tab();
    // The values of both pages stand in the one buffer, g at offset 0 and cdef at offset 8,
    // whichever page is shown.
    EXPECT_EQ(RecordBuffer(texts), "g       cdef    ");
    EXPECT_EQ(state.recordDirty, -1);
}

TEST_F(FormEditTest, CalculatedFieldsFollowTheFieldTheyDependOn) {
    Add(FieldType::Integer, 2, 10, 6, "QTY");
    Add(FieldType::Double, 3, 10, 8, "PRICE").setDecimals(2);
    Add(FieldType::Double, 4, 10, 8, "TOTAL").setDecimals(2);
    defs[3].setProtect(1);
    texts[3].formula = "QTY*PRICE";
    // The formula names QTY and PRICE, so it is compiled against defs once these fields are in
    // place, and before the form starts.
    fields::CompileFormula(texts[3].formula, defs);
    Open();
    Type("3");
    Tab();
    Type("2.5");
    // Leaving PRICE recalculates TOTAL: 3 * 2.5 gives 7.50 in the text, on the screen and, as a
    // binary double, in the record.
    Tab();
    EXPECT_EQ(Text(3), "    7.50");
    EXPECT_EQ(Chars(4, 10, 8), "    7.50");
    EXPECT_DOUBLE_EQ(GetDouble(reinterpret_cast<const uint8_t*>(RecordBytes(3).data())), 7.5);
}

class Choices : public FormEditTest {
protected:
    void SetUp() override {
        SetChoiceTable({{"1,3", "APPLE", "BANANA", "CHERRY", ""}});
        Add(FieldType::Choice, 2, 10, 10);  // 1
        Add(FieldType::Choice, 3, 10, 10);  // 2: in no list
        Add(FieldType::Text, 4, 10, 4);     // 3
        Open();
    }
};

TEST_F(Choices, ALetterOpensTheListAndEnterTakesTheChoice) {
    // The list will cover part of row 3, so what stands there is kept for comparison after it
    // closes.
    const std::string under = Chars(3, 10, 14);
    Char('c');
    EXPECT_EQ(state.choiceOpen, -1);
    Call();  // the list takes the letter
    EXPECT_EQ(Chars(3, 12, 6), "APPLE ");
    Char('\r');
    EXPECT_EQ(state.choiceOpen, 0);
    EXPECT_EQ(Text(1), "CHERRY    ");
    EXPECT_EQ(RecordBytes(1), "CHERRY    ");
    EXPECT_EQ(Chars(3, 10, 14), under);
    Call();
    EXPECT_EQ(state.current, 3);  // the field in no list is passed over
}

TEST_F(Choices, EscClosesTheListAndKeepsTheText) {
    // Enter opens the list too and is used up by it, so the screen sees key 0. The Esc below
    // likewise ends only the list, and the blank text stays although Down was pressed in it.
    Char('\r');
    EXPECT_EQ(state.key, 0);
    Ext(scan::kDown);
    Esc();
    EXPECT_EQ(state.key, 0);
    EXPECT_EQ(state.choiceOpen, 0);
    EXPECT_EQ(Text(1), std::string(10, ' '));
    EXPECT_EQ(state.current, 1);
}

TEST_F(FormEditTest, FormsWithNothingToEnterStillReportKeysAndClicks) {
    // With 0 the form has only its header; with 1 or -1 it has a text field and a button, both
    // barred from entry.
    for (int protect : {0, 1, -1}) {
        defs.assign(1, FieldDef{});
        texts.assign(1, FieldText{});
        if (protect != 0) {
            Add(FieldType::Text, 2, 10, 4).setProtect(protect);
            Add(FieldType::Button, 3, 10, 4).setProtect(protect);
        }
        Open();
        for (const platform::BiosKey k : {platform::CharKey('a'), platform::CharKey('\t'), platform::CharKey('\r'),
                                          platform::ExtendedKey(scan::kPgDn), platform::ExtendedKey(scan::kShiftTab),
                                          platform::ExtendedKey(scan::kF1), platform::CharKey(27)}) {
            Key(k);
            // Plain keys are reported by character and extended ones as the negative scan code.
            // Tab, PgDn and F1 come through as well, since there is no field for them to act on.
            EXPECT_EQ(state.key, k.extended() ? -k.scan : k.character);
            EXPECT_EQ(state.current, state.previous);
        }
        Click(2, 11);
        Click(3, 11);
        EXPECT_EQ(state.current, state.previous);
        EXPECT_EQ(Text(protect == 0 ? 0 : 1).size(), protect == 0 ? 0u : 4u);
    }
}

TEST_F(FormEditTest, AFormAskedForInTheMiddleLeavesTheFirstAsItWas) {
    Add(FieldType::Text, 2, 10, 6);
    Add(FieldType::Text, 3, 10, 6);
    Open();
    Type("ab");
    {
        // The braces matter: nested must live through both EditForm calls of the second form and
        // be gone before the first form gets its next key.
        const NestedForm nested;
        FieldDefTable askDefs(1);
        FieldTextTable askTexts(1);
        FieldDef button;
        button.setFieldType(FieldType::Button);
        button.setRow(10);
        button.setLeftCol(30);
        button.setRightCol(35);
        button.setExtra('Y');
        askDefs.push_back(button);
        askTexts.push_back({});
        // This form is built without the fixture's Add, so the header's field count and the record
        // positions are set by hand before the first call.
        askDefs[0].setFieldCount(1);
        ComputeRecordPositions(askDefs, 0);
        FormEditState askState;
        int16_t askAction = kFormStart;
        // The first call only starts the form; the second one reads the key queued in between.
        EditForm(askTexts, askDefs, askState, setup, askAction);
        backend.key(platform::CharKey('Y'));
        EditForm(askTexts, askDefs, askState, setup, askAction);
        EXPECT_EQ(askState.key, 'Y');
    }
    // After "ab" the cursor stood at 3. The c goes in there and moves it to 4, as if no other form
    // had come between.
    Char('c');
    EXPECT_EQ(Text(1), "abc   ");
    EXPECT_EQ(state.cursorPos, 4);
    Tab();
    EXPECT_EQ(RecordBytes(1), "abc   ");
}

}  // namespace
}  // namespace forms::testing
