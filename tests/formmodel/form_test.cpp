/*
 * Checks the 64-byte elements that describe a form and the functions that walk a table of them. A
 * table consists of blocks, each a header with a field count followed by its fields, and the
 * blocks share one record buffer whose length is kept in element 0. ComputeRecordPositions is run
 * block by block from the front, since a later block starts where the length so far ends. Other
 * tests cover how type codes resolve, where the last field lies and which choice list names a
 * field, including counts, lengths and texts that do not fit.
 */
#include "formmodel/form.h"

#include <gtest/gtest.h>

namespace forms {
namespace {

// Leaves the columns unset, since the tests using this helper depend on type and record length;
// leftCol and rightCol are both 0 then.
FieldDef Field(FieldType type, int recordLen) {
    FieldDef def;
    def.setFieldType(type);
    def.setRecordLen(recordLen);
    return def;
}

FormHeader Header(int fieldCount) {
    FormHeader header;
    header.setFieldCount(fieldCount);
    return header;
}

TEST(FieldDefTest, AccessorsReadAndWriteTheDocumentedBytes) {
    std::string raw(64, '\0');
    // A repeating pattern from A0 to AF makes bytes that no setter touches recognisable, so the
    // test can tell carried bytes from cleared ones.
    for (int i = 0; i < 64; ++i) raw[i] = static_cast<char>(0xA0 + i % 16);
    FieldDef def = FieldDef::FromBytes(raw);

    def.setRecordPos(0x1234);
    def.setRow(-2);
    def.setLeftCol(5);
    def.setRightCol(300);
    def.setRecordLen(8);
    def.setFieldType(FieldType::Money);
    def.setChoiceChars("Y/N");
    def.setName("AMOUNT");
    def.setDecimals(-1);
    def.setProtect(-1);
    def.setExtra(-59);
    def.setLowLimit(1.0);
    def.setHighLimit(-2.5);
    def.setCurrency("DM");

    const std::string out = def.toBytes();
    ASSERT_EQ(out.size(), 64u);
    // Six 16-bit words, low byte first: position 0x1234, row -2 as FE FF, columns 5 and 300,
    // length 8 and type code 10.
    EXPECT_EQ(out.substr(0, 12), std::string("\x34\x12\xFE\xFF\x05\x00\x2C\x01\x08\x00\x0A\x00", 12));
    // Text members take 8 bytes and are padded with spaces, not zeros.
    EXPECT_EQ(out.substr(12, 8), "Y/N     ");
    EXPECT_EQ(out.substr(20, 4), raw.substr(20, 4)) << "uninterpreted bytes are carried";
    EXPECT_EQ(out.substr(24, 8), "AMOUNT  ");
    EXPECT_EQ(out.substr(32, 2), std::string("\xFF\xFF", 2));
    EXPECT_EQ(out.substr(34, 2), raw.substr(34, 2)) << "uninterpreted bytes are carried";
    // Protect and extra are signed words side by side, so -59 is stored as C5 FF.
    EXPECT_EQ(out.substr(36, 4), std::string("\xFF\xFF\xC5\xFF", 4));
    EXPECT_EQ(out.substr(40, 8), std::string("\0\0\0\0\0\0\xF0\x3F", 8));
    EXPECT_EQ(out.substr(48, 8), std::string("\0\0\0\0\0\0\x04\xC0", 8));
    EXPECT_EQ(out.substr(56, 8), "DM      ");

    EXPECT_EQ(def.row(), -2);
    // Both columns count, so the width is 300 - 5 + 1.
    EXPECT_EQ(def.width(), 296);
    EXPECT_EQ(def.extra(), -59);
    EXPECT_EQ(def.highLimit(), -2.5);
    EXPECT_FALSE(def.isHeader());
}

// A header uses the same 64 bytes under other meanings: the field count lies where a field has its
// record position, the record length where it has its row, and the notes file where it has extra.
// Writing one through the wrong view therefore changes the other.
TEST(FieldDefTest, HeaderWordsShareTheElement) {
    FormHeader header = Header(3);
    header.setRecordLength(215);
    header.setDataFile(2);
    header.setNotesFile(3);
    const std::string out = header.toBytes();
    EXPECT_EQ(out.substr(0, 4), std::string("\x03\x00\xD7\x00", 4));
    EXPECT_EQ(out.substr(34, 2), std::string("\x02\x00", 2));
    EXPECT_EQ(out.substr(38, 2), std::string("\x03\x00", 2));
    EXPECT_TRUE(header.isHeader());
}

TEST(FieldDefTest, ShortInputAndLongTextsStayInside) {
    FieldDef def = FieldDef::FromBytes("\x01\x02");
    EXPECT_EQ(def.recordPos(), 0x0201);
    // Input shorter than an element is filled up with zero bytes.
    EXPECT_EQ(def.toBytes().substr(2), std::string(62, '\0'));
    def.setName("FARTOOLONGNAME");
    EXPECT_EQ(def.name(), "FARTOOLO");
    // The name ends at byte 32, where the decimals begin, so the surplus letters must not reach
    // them.
    EXPECT_EQ(def.toBytes().substr(32), std::string(32, '\0'));
    // A word takes two bytes, and one starting at 63 would need byte 64, past the end.
    EXPECT_THROW(def.word(63), std::out_of_range);
    EXPECT_EQ(Field(FieldType::Text, 1).width(), 1) << "leftCol = rightCol = 0";
    def.setLeftCol(10);
    def.setRightCol(3);
    // 3 - 10 + 1 is -6, and the width is held at 0 so that callers do not get a negative size.
    EXPECT_EQ(def.width(), 0);
}

TEST(EffectiveTypeTest, IndirectTakesExtraAndUnknownCodesAreText) {
    struct Case { int code; int extra; FieldType expected; };
    // Only code 11 looks at extra, so 24 with extra 13 remains a Button and 25 with extra 3 does
    // not become Integer. An extra of 11 would point back to itself and ends as Text.
    const Case cases[] = {
        {3, 0, FieldType::Integer},
        {11, 10, FieldType::Money},
        {11, 19, FieldType::DateDMY},
        {11, 11, FieldType::Text},
        {11, 0, FieldType::Text},
        {12, 0, FieldType::Text},
        {21, 0, FieldType::Text},
        {-5, 0, FieldType::Text},
        {25, 3, FieldType::Text},
        {24, 13, FieldType::Button},
    };
    for (const Case& c : cases) {
        FieldDef def;
        def.setFieldType(c.code);
        def.setExtra(c.extra);
        EXPECT_EQ(EffectiveType(def), c.expected) << "code " << c.code << " extra " << c.extra;
    }
}

TEST(RecordPositionsTest, FieldsFollowOneAnotherFromPositionOne) {
    FieldDefTable defs = {Header(3), Field(FieldType::Text, 30), Field(FieldType::Integer, 2),
                          Field(FieldType::Double, 8)};
    ComputeRecordPositions(defs, 0);
    EXPECT_EQ(defs[1].recordPos(), 1);
    EXPECT_EQ(defs[2].recordPos(), 31);
    EXPECT_EQ(defs[3].recordPos(), 33);
    // The sum of the lengths, 30 + 2 + 8, which is also the last position, since counting starts
    // at 1.
    EXPECT_EQ(defs[0].recordLength(), 40);
}

TEST(RecordPositionsTest, StackedBlocksShareOneBuffer) {
    FieldDefTable defs = {Header(2), Field(FieldType::Text, 10), Field(FieldType::Date, 2),
                          Header(2), Field(FieldType::Long, 4), Field(FieldType::Phone, 10)};
    ComputeRecordPositions(defs, 0);
    EXPECT_EQ(defs[0].recordLength(), 12);
    // Carries on from the 12 bytes recorded in element 0, so the Long starts at 13 and the Phone
    // at 17, and the total becomes 12 + 4 + 10 = 26.
    ComputeRecordPositions(defs, 3);
    EXPECT_EQ(defs[4].recordPos(), 13);
    EXPECT_EQ(defs[5].recordPos(), 17);
    EXPECT_EQ(defs[0].recordLength(), 26);
    EXPECT_EQ(defs[3].recordLength(), 0) << "only element 0 holds the length";
    EXPECT_EQ(LastFieldIndex(defs), 5);
}

TEST(RecordPositionsTest, BadCountsAndLengthsStayInsideTheTable) {
    // The header claims nine fields but two follow, so the walk has to stop at the end of the
    // table.
    FieldDefTable defs = {Header(9), Field(FieldType::Text, -4), Field(FieldType::Text, 5)};
    ComputeRecordPositions(defs, 0);
    EXPECT_EQ(defs[1].recordPos(), 1);
    EXPECT_EQ(defs[2].recordPos(), 1) << "a negative length takes no room";
    EXPECT_EQ(defs[0].recordLength(), 5);

    FieldDefTable huge = {Header(2), Field(FieldType::Text, 30000), Field(FieldType::Text, 30000)};
    ComputeRecordPositions(huge, 0);
    EXPECT_EQ(huge[2].recordPos(), 30001);
    // The lengths add up to 60000, but the length is held in a signed 16-bit word and stops at its
    // highest value instead of wrapping to a negative one.
    EXPECT_EQ(huge[0].recordLength(), 32767);

    ComputeRecordPositions(defs, 7);  // no such element: nothing happens
    ComputeRecordPositions(defs, -1);
    EXPECT_EQ(defs[0].recordLength(), 5);
}

// The walk adds a header's count to reach the block's last field and then looks at the next
// element for another header.
TEST(LastFieldIndexTest, WalksStackedBlocks) {
    EXPECT_EQ(LastFieldIndex({}), 0);
    EXPECT_EQ(LastFieldIndex({Header(0)}), 0);
    EXPECT_EQ(LastFieldIndex({Header(2), Field(FieldType::Text, 1), Field(FieldType::Text, 1)}), 2);
    // An element after the last field whose first word is 0 is no header.
    EXPECT_EQ(LastFieldIndex({Header(1), Field(FieldType::Text, 1), Header(0), Field(FieldType::Text, 1)}),
              1);
    // A count reaching past the table ends at the table's last element.
    EXPECT_EQ(LastFieldIndex({Header(40), Field(FieldType::Text, 1), Field(FieldType::Text, 1)}), 2);
    // A header in the last element has no room for fields.
    EXPECT_EQ(LastFieldIndex({Header(1), Field(FieldType::Text, 1), Header(1)}), 1);
    // Headers stand at 0, 2 and 4 with one field each, so the last field is element 5.
    EXPECT_EQ(LastFieldIndex({Header(1), Field(FieldType::Text, 1), Header(1), Field(FieldType::Text, 1),
                              Header(1), Field(FieldType::Text, 1)}),
              5);
    // A negative count is treated like a count of 0 and does not move the result below 0.
    EXPECT_EQ(LastFieldIndex({Header(-3), Field(FieldType::Text, 1)}), 0);
}

TEST(ChoiceTableTest, FindsTheListNamingAField) {
    // The first text of a list names its fields as numbers separated by commas, with blanks around
    // them ignored, and the index of the matching list is returned, or -1. Lists without any text
    // or with an empty first one match nothing.
    const ChoiceTable choices = {{"3,12", "Yes", "No", ""}, {"", "x"}, {}, {" 7 , 40", "A"}};
    EXPECT_EQ(FindChoiceList(choices, 12), 0);
    EXPECT_EQ(FindChoiceList(choices, 3), 0);
    EXPECT_EQ(FindChoiceList(choices, 40), 3);
    EXPECT_EQ(FindChoiceList(choices, 1), -1);
    // Letters, an empty part and a number too large for an int must not be taken for field 0.
    EXPECT_EQ(FindChoiceList({{"x,,99999999999"}}, 0), -1);
    EXPECT_EQ(FindChoiceList({}, 3), -1);
}

}  // namespace
}  // namespace forms
