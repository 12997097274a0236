/*
 * Pins the stored form of numeric fields and the place of a field within its record. A number or a
 * blank is encoded into a byte buffer and decoded to an optional, which is empty for a blank, so
 * one reserved value per type stands for "nothing entered". The slot test then covers how position
 * and length become an offset and a size that stay inside the buffer.
 */
#include "formmodel/recordslot.h"

#include <gtest/gtest.h>

#include <string>

namespace forms {
namespace {

std::string Hex(const uint8_t* p, int size) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    // The braces make a string of two characters; parentheses would mean a count and a character.
    // 0x80 gives '8' and '0'.
    for (int i = 0; i < size; ++i) text += std::string{digits[p[i] >> 4], digits[p[i] & 15]} + (i + 1 < size ? " " : "");
    return text;
}

// The blank value of each type in its stored bytes, and read back as no value.
TEST(RecordSlotTest, EachTypeHasItsBlankBytes) {
    // Bytes run from the lowest up: "01 80" is 0x8001, or -32767, one above the smallest 16-bit
    // value.
    struct Case { FieldType type; const char* bytes; };
    const Case cases[] = {
        {FieldType::Integer, "01 80"},
        {FieldType::Date, "01 80"},
        {FieldType::Long, "01 00 00 80"},
        {FieldType::Single, "FD FF 7F FF"},
        {FieldType::Double, "E2 FF FF FF FF FF EF FF"},
        {FieldType::Money, "E2 FF FF FF FF FF EF FF"},
    };
    for (const Case& c : cases) {
        uint8_t bytes[8] = {};
        EncodeBlank(c.type, bytes);
        EXPECT_EQ(Hex(bytes, StoredSize(c.type)), c.bytes) << static_cast<int>(c.type);
        EXPECT_FALSE(DecodeNumber(c.type, bytes).has_value()) << static_cast<int>(c.type);
    }
}

// Values next to the blank one stay values; below it only dates and doubles are blank too.
TEST(RecordSlotTest, ValuesBesideTheBlankOneRoundTrip) {
    struct Case { FieldType type; double value; bool blank; };
    // An Integer of -32768 lies below the blank -32767 and is still a number, but as a Date it is
    // blank. The singles are float literals because only a value that fits a float exactly comes
    // back equal.
    const Case cases[] = {
        {FieldType::Integer, -32768, false}, {FieldType::Integer, -32766, false},
        {FieldType::Date, -32768, true},     {FieldType::Date, -32766, false},
        {FieldType::Long, -2147483648.0, false},
        {FieldType::Single, 0.1f, false},    {FieldType::Single, -3.4e38f, false},
        {FieldType::Double, -1e308, false},  {FieldType::Double, -1.7976931348623157e308, true},
    };
    for (const Case& c : cases) {
        uint8_t bytes[8] = {};
        EncodeNumber(c.type, c.value, bytes);
        const auto read = DecodeNumber(c.type, bytes);
        EXPECT_EQ(!read.has_value(), c.blank) << static_cast<int>(c.type) << " " << c.value;
        if (read) {
            EXPECT_EQ(*read, c.value);
        }
    }
}

TEST(RecordSlotTest, TheSlotIsCutAtTheBufferAndTheLimit) {
    FieldDef def;
    // Positions count from 1, so position 5 is offset 4; a 7-byte buffer then leaves 7 - 4 = 3
    // bytes.
    def.setRecordPos(5);
    def.setRecordLen(8);
    struct Case { std::size_t buffer; int limit; std::size_t offset, size; };
    const Case cases[] = {
        {20, 100, 4, 8},  // whole
        {20, 2, 4, 2},    // at most the number's bytes
        {7, 100, 4, 3},   // cut at the buffer's end
        {4, 100, 0, 0},   // outside the buffer
    };
    for (const Case& c : cases) {
        const SlotBounds slot = FieldSlot(def, c.buffer, c.limit);
        EXPECT_EQ(slot.offset, c.offset) << c.buffer << " " << c.limit;
        EXPECT_EQ(slot.size, c.size) << c.buffer << " " << c.limit;
    }
    def.setRecordPos(0);
    EXPECT_EQ(FieldSlot(def, 20).size, 0u) << "a field without a position has no bytes";
}

}  // namespace
}  // namespace forms
