/*
 * Checks how formulas on form fields are compiled and recalculated, from the text of a formula to
 * the stored bytes and the screen. Build turns rows of field descriptions into definitions, texts
 * and one record buffer, and compiles the formulas by replacing field names with fixed-width
 * references. Enter stores a typed value and then calls RecalculateFields, which carries it on to
 * the fields whose formulas use it. Text, Stored and Bytes, and Shown then read the three places a
 * result goes to: the field text, the record and the screen.
 */
#include "fields/qscalc.h"

#include <gtest/gtest.h>

#include <vector>

#include "formmodel/fieldconvert.h"
#include "formmodel/lebytes.h"
#include "platform/headless.h"

namespace fields {
namespace {

using forms::FieldType;

// "F 3" is filled with 20 blanks and "F 127" with 18, so a reference has the same length whatever
// the index.
TEST(FieldReference, IsTheIndexWithItsLeadingBlankPaddedTo23) {
    EXPECT_EQ(FieldReference(3), "F 3" + std::string(20, ' '));
    EXPECT_EQ(FieldReference(127).size(), 23u);
}

TEST(FindFieldName, MatchesWholeWordsOnly) {
    const struct {
        const char* formula;
        int position;
    } cases[] = {
        {"QTY", 1},      {"QTY2", 0},    {"XQTY", 0},      {"QTY+1", 1},  {"(QTY)", 2},
        {"QTY^2", 0},    {"QTY\\2", 0},  {"QTY:1", 0},     {"QTY;1", 0},  {"QTY?", 0},
        {"QTY<2", 1},    {"2=QTY", 3},   {"\"QTY\"", 2},   {"QTY2 QTY", 6}, {"", 0},
        {"XQTY QTY", 6}, {"QT", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(FindFieldName(c.formula, "QTY"), c.position) << c.formula;
    // An empty name must be refused explicitly, as a plain string search would find it at the
    // start.
    EXPECT_EQ(FindFieldName("QTY", ""), 0);
}

// A form of one or more stacked blocks; field k sits on row k + 1 from column 10.
struct FieldRow {
    const char* name;
    FieldType type;
    int width = 8;
    const char* formula = "";
    // Limits this wide do not affect the values in these tests; a row gives its own where the
    // limits matter.
    double low = -1e12;
    double high = 1e12;
};

// Numbers and dates take their stored size; the texts of these tests are as wide as shown.
int StoredLength(FieldType type, int width) {
    const bool number = forms::IsNumberType(type) || forms::IsDateType(type);
    return number ? forms::StoredSize(type) : width;
}

// Fields are addressed by their index in defs. A block's header takes an index too: blocks of two
// fields and one field have headers 0 and 3 and fields 1, 2 and 4.
class Form : public ::testing::Test {
protected:
    Form() : backend_(clock_), scope_(backend_, clock_) {}

    void Build(const std::vector<std::vector<FieldRow>>& blocks) {
        std::vector<std::string> formulas;
        for (const auto& block : blocks) {
            const int header = static_cast<int>(defs.size());
            defs.emplace_back();
            defs.back().setFieldCount(static_cast<int>(block.size()));
            // An empty entry for the header keeps formulas in step with defs, so that one index
            // fits both.
            formulas.emplace_back();
            for (const FieldRow& row : block) {
                forms::FieldDef def;
                def.setName(row.name);
                def.setFieldType(row.type);
                // The size before the push is the index the field is about to get, so field 1
                // lands on row 2.
                def.setRow(static_cast<int>(defs.size()) + 1);
                def.setLeftCol(10);
                def.setRightCol(10 + row.width - 1);
                def.setRecordLen(StoredLength(row.type, row.width));
                def.setDecimals(-1);
                def.setLowLimit(row.low);
                def.setHighLimit(row.high);
                defs.push_back(def);
                formulas.emplace_back(row.formula);
            }
            // Runs once the block is complete, since positions in the record depend on the lengths
            // of the fields before.
            forms::ComputeRecordPositions(defs, header);
        }
        texts.resize(defs.size());
        forms::RecordBuffer(texts) = std::string(static_cast<std::size_t>(defs[0].recordLength()), ' ');
        // A second pass, because a formula may name a field of any block and the definitions must
        // exist before it is compiled. Storing the blank text first gives the record bytes each
        // field's own stored form.
        for (std::size_t k = 1; k < defs.size(); ++k) {
            if (defs[k].isHeader()) continue;
            texts[k].value = std::string(static_cast<std::size_t>(defs[k].width()), ' ');
            int error = 0;
            forms::StoreField(static_cast<int>(k), texts, defs, error);
            texts[k].formula = formulas[k];
            CompileFormula(texts[k].formula, defs);
        }
    }

    // Types a text into field k, stores it and recalculates, as the edit loop does.
    void Enter(int k, const std::string& text, int base = 0) {
        std::string value = text;
        // Pads a short text to the field's width with blanks and cuts a longer one. The base
        // passed on below is the header index of the block being edited, 0 for the first.
        value.resize(static_cast<std::size_t>(defs[static_cast<std::size_t>(k)].width()), ' ');
        texts[static_cast<std::size_t>(k)].value = value;
        int error = 0;
        forms::StoreField(k, texts, defs, error);
        ASSERT_EQ(error, forms::kStored);
        RecalculateFields(base, k, defs, texts);
    }

    std::string Shown(int k) const {
        const auto& def = defs[static_cast<std::size_t>(k)];
        // Fields start at screen column 10, which is index 9 in the row's text.
        return platform::HeadlessBackend::RowText(scope_.get(), def.row()).substr(9, static_cast<std::size_t>(def.width()));
    }
    std::string Text(int k) const { return texts[static_cast<std::size_t>(k)].value; }
    const uint8_t* Bytes(int k) const {
        // Record positions count from 1. The pointer is worked out anew on each call, as a resized
        // buffer may move.
        return reinterpret_cast<const uint8_t*>(forms::RecordBuffer(texts).data()) +
               defs[static_cast<std::size_t>(k)].recordPos() - 1;
    }
    // Reads 8 bytes as a double, so it suits only fields stored that way, such as Double and Money
    // here.
    double Stored(int k) const { return forms::GetDouble(Bytes(k)); }

    forms::FieldDefTable defs;
    forms::FieldTextTable texts;

private:
    platform::FakeClock clock_;
    platform::HeadlessBackend backend_;
    mutable platform::MachineScope scope_;
};

TEST_F(Form, CompilesNamesToReferencesInFieldOrder) {
    Build({{{"A", FieldType::Integer}, {"B", FieldType::Integer}, {"QTY", FieldType::Integer},
            {"PRICE", FieldType::Double}, {"QTY2", FieldType::Integer}}});
    std::string formula = "QTY*PRICE";
    CompileFormula(formula, defs);
    EXPECT_EQ(formula, FieldReference(3) + "*" + FieldReference(4));

    // QTY2 must become field 5, not field 3 followed by a 2. XQTY is no field, so it stays as it
    // is.
    formula = "QTY2-(QTY)+XQTY";
    CompileFormula(formula, defs);
    EXPECT_EQ(formula, FieldReference(5) + "-(" + FieldReference(3) + ")+XQTY");
}

TEST_F(Form, NamesThatLookLikeReferenceTextDoNotBreakCompiledReferences) {
    // "F" and "1" occur as words inside "F 1   ...": they must neither loop nor be replaced there.
    Build({{{"A", FieldType::Integer}, {"F", FieldType::Integer}, {"1", FieldType::Integer}}});
    std::string formula = "A+F+1";
    CompileFormula(formula, defs);
    EXPECT_EQ(formula, FieldReference(1) + "+" + FieldReference(2) + "+" + FieldReference(3));
}

TEST_F(Form, ChainRecalculatesInOrderAndShowsTheEditedBlockOnly) {
    // A -> B -> C with C on a stacked second page.
    Build({{{"A", FieldType::Integer}, {"B", FieldType::Double, 8, "A*2"}},
           {{"C", FieldType::Money, 10, "B+0.5"}}});
    defs[4].setDecimals(2);
    // 21 gives B = 42, and B in turn gives C = 42.5. C has index 4, because the second block's
    // header is 3.
    Enter(1, "21");
    EXPECT_EQ(Stored(2), 42);
    EXPECT_EQ(Stored(4), 42.5);
    EXPECT_EQ(Text(2), "      42");
    EXPECT_EQ(Text(4), "    $42.50");
    EXPECT_EQ(Shown(2), "      42");
    EXPECT_EQ(Shown(4), std::string(10, ' '));  // not on the page being edited

    RecalculateFields(3, 2, defs, texts);  // editing the second page now
    EXPECT_EQ(Shown(4), "    $42.50");
}

TEST_F(Form, BlankNumbersCountAsZeroAndSinglesKeepTheirShortText) {
    Build({{{"A", FieldType::Single}, {"B", FieldType::Double, 8, "A*10+1"}}});
    Enter(1, "");
    EXPECT_EQ(Stored(2), 1);
    Enter(1, "0.1");
    EXPECT_EQ(Stored(2), 2);
}

// The same 2.75 becomes 2 in an Integer, 3 in a Long and day 2 in a Date, where day 1 is
// 01-01-1980. The negative and the half value tell rounding down from cutting off, and half to
// even from half up.
TEST_F(Form, ValuesAreStoredInTheTargetsForm) {
    Build({{{"A", FieldType::Integer},
            {"I", FieldType::Integer, 8, "A*2.75"},
            {"L", FieldType::Long, 8, "A*2.75"},
            {"S", FieldType::Single, 8, "A*2.75"},
            {"D", FieldType::Date, 10, "A*2.75"},
            {"N", FieldType::Integer, 8, "A*-1.25"},
            {"H", FieldType::Long, 8, "A*2.5"},
            {"T", FieldType::Text, 8, "A*2"}}});
    Enter(1, "1");
    EXPECT_EQ(forms::GetInt16(Bytes(2)), 2);   // rounded down
    EXPECT_EQ(forms::GetInt32(Bytes(3)), 3);   // rounded to nearest
    EXPECT_EQ(forms::GetSingle(Bytes(4)), 2.75f);
    EXPECT_EQ(forms::GetInt16(Bytes(5)), 2);
    EXPECT_EQ(Text(5), "01-02-1980");
    EXPECT_EQ(forms::GetInt16(Bytes(6)), -2);  // down, not toward zero
    EXPECT_EQ(forms::GetInt32(Bytes(7)), 2);   // half to even
    EXPECT_EQ(Text(8), "       1");             // a text target joins texts, it computes nothing
}

TEST_F(Form, ValuesOutsideTheLimitsOrTheTypeBecomeZero) {
    Build({{{"A", FieldType::Integer},
            {"B", FieldType::Double, 8, "A*10", 0, 100},
            {"C", FieldType::Integer, 8, "A*1000"},
            {"D", FieldType::Double, 8, "A/0"}}});
    Enter(1, "5");
    EXPECT_EQ(Stored(2), 50);
    EXPECT_EQ(forms::GetInt16(Bytes(3)), 5000);
    Enter(1, "50");
    EXPECT_EQ(Stored(2), 0);                  // 500 is above the high limit
    // The largest 2-byte integer is 32767. The 0 replaces the 5000 from the first entry, so an old
    // result does not stay behind.
    EXPECT_EQ(forms::GetInt16(Bytes(3)), 0);  // 50000 does not fit 2 bytes
    // An evaluation error gives 0 and leaves the stored formula unmarked.
    EXPECT_EQ(Stored(4), 0);
    EXPECT_EQ(texts[4].formula, FieldReference(1) + "/0");
}

// Fields are joined without their trailing blanks, and the quoted text is put in as written.
// "Smith, John" has 11 characters, and 13 blanks fill the field's 24.
TEST_F(Form, TextFormulasJoinFieldsAndLiterals) {
    Build({{{"FIRST", FieldType::Text, 10},
            {"LAST", FieldType::Text, 10},
            {"FULL", FieldType::Text, 24, "LAST \", \" FIRST"},
            {"COPY", FieldType::Text, 10, "LAST"}}});
    Enter(1, "John");
    Enter(2, "Smith");
    EXPECT_EQ(Text(3), "Smith, John" + std::string(13, ' '));
    EXPECT_EQ(Text(4), "Smith     ");  // filled while blank
    // FIRST and LAST take 10 bytes each, so FULL starts at offset 20 of the record.
    EXPECT_EQ(forms::RecordBuffer(texts).substr(20, 24), Text(3));
    EXPECT_EQ(Shown(3), Text(3));

    Enter(2, "Jones");
    EXPECT_EQ(Text(3), "Jones, John" + std::string(13, ' '));  // joined: always overwritten
    EXPECT_EQ(Text(4), "Smith     ");                          // one field: kept once filled
}

// CODE takes part with its full width, so the literal needs the two blanks after X to be equal. A
// true comparison gives -1, a false one 0.
TEST_F(Form, TextOperandsOfComparisonsAreQuoted) {
    Build({{{"CODE", FieldType::UpperText, 3},
            {"NUM", FieldType::NumericText, 3},
            {"ISX", FieldType::Integer, 4, "CODE=\"X  \""},
            {"TWICE", FieldType::Integer, 4, "NUM*2"}}});
    Enter(1, "X");
    Enter(2, "21");
    EXPECT_EQ(forms::GetInt16(Bytes(3)), -1);
    EXPECT_EQ(forms::GetInt16(Bytes(4)), 42);  // not an operand of a comparison: as it is
    Enter(1, "Y");
    EXPECT_EQ(forms::GetInt16(Bytes(3)), 0);
}

TEST_F(Form, CyclesEnd) {
    Build({{{"A", FieldType::Integer, 6, "B+1"},
            {"B", FieldType::Integer, 6, "A+1"},
            {"C", FieldType::Integer, 6, "C+B"}}});
    Enter(1, "10");
    // B follows A; A, the stored field, is not recalculated back; C's reference to itself ends.
    EXPECT_EQ(forms::GetInt16(Bytes(1)), 10);
    EXPECT_EQ(forms::GetInt16(Bytes(2)), 11);
    EXPECT_EQ(forms::GetInt16(Bytes(3)), 11);
    // Now B is the stored field and stays at 5, so A becomes 5 + 1.
    Enter(2, "5");
    EXPECT_EQ(forms::GetInt16(Bytes(1)), 6);
    EXPECT_EQ(forms::GetInt16(Bytes(3)), 16);  // its old 11 plus the new B
}

TEST_F(Form, MissingFieldsAndAShortRecordBufferAreNeverReadOutside) {
    Build({{{"A", FieldType::Integer}, {"B", FieldType::Double, 8, "A+1"}, {"C", FieldType::Text, 8, "A B"}}});
    // Added after compiling, so these references reach the recalculation as they are. The table
    // has indexes 0 to 3: 99 and -3 lie outside it, 0 is the header, and the last one has no
    // number.
    texts[2].formula += "+F 99 +F 0 +F -3 +F ";
    texts[3].formula += " \"unclosed F 7";
    forms::RecordBuffer(texts).resize(5);  // B's bytes run past the end
    Enter(1, "4");
    // Recalculating must not enlarge the buffer to make room for B, and A, which lies within the 5
    // bytes, is still stored.
    EXPECT_EQ(forms::RecordBuffer(texts).size(), 5u);
    EXPECT_EQ(forms::GetInt16(Bytes(1)), 4);
}

}  // namespace
}  // namespace fields
