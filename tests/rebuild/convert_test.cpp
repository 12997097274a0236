/*
 * Checks RecordConverter, which turns one record of an old layout into one of a new layout,
 * together with the helpers that read, round and write numbers. Field lists become console layouts
 * through Of, and Convert sends a single record through a converter built from two of them, so the
 * table and matching tests can compare plain strings of field bytes. The random test builds its
 * own buffers, since it is about bounds and not about contents.
 */
#include "rebuild/convert.h"

#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "rebuild_fixture.h"

namespace rebuild::testing {
namespace {

// The record length starts at 1 for the mark byte ahead of the fields, so lengths 3, 2 and 4 give
// a record of 10 bytes. Names are brought to eight characters, padded with blanks.
console::Layout Of(const std::vector<Field>& fields) {
    console::Layout layout;
    layout.recordLength = 1;
    for (const Field& f : fields) {
        std::string name = f.name;
        name.resize(8, ' ');
        layout.fields.push_back({f.length, f.type, name});
        layout.recordLength += f.length;
    }
    return layout;
}

// Callers pass and get back field bytes without the mark: it is put on here as '!' and cut off
// again after the check. The '?' filling makes a byte the converter left unwritten show up in the
// comparison.
std::string Convert(const std::vector<Field>& from, const std::vector<Field>& to, const std::string& fields) {
    const RecordConverter converter(Of(from), Of(to));
    const std::string old = "!" + fields;
    std::string out(converter.newLength(), '?');
    converter.convert(old.data(), out.data());
    EXPECT_EQ(out[0], ' ') << "byte 0 of a rebuilt record is a blank, whatever the old mark";
    return out.substr(1);
}

// One matching field of the old type (across) turned into the target type (down).
TEST(Conversion, EveryCellOfTheTable) {
    // Text that outgrows its field loses its end: 1234.5 becomes " 1234.5", seven characters, and
    // a field of six keeps " 1234.".
    const struct {
        int oldType, oldLength;
        std::string old;
        int newType, newLength;
        std::string expected;
    } cells[] = {
        // to a 16-bit integer, halves to even
        {3, 2, Int16Bytes(-7), 3, 2, Int16Bytes(-7)},
        {4, 4, Bytes(2.5f), 3, 2, Int16Bytes(2)},
        {4, 4, Bytes(3.5f), 3, 2, Int16Bytes(4)},
        {5, 8, Bytes(-2.5), 3, 2, Int16Bytes(-2)},
        {10, 8, Bytes(1e9), 3, 2, Int16Bytes(32767)},
        {1, 6, "12.5  ", 3, 2, Int16Bytes(12)},
        {1, 6, "13.5  ", 3, 2, Int16Bytes(14)},
        {1, 6, "      ", 3, 2, Int16Bytes(0)},
        {1, 6, " -7.5x", 3, 2, Int16Bytes(-8)},
        {16, 6, " 1E2  ", 3, 2, Int16Bytes(100)},
        // to a single
        {3, 2, Int16Bytes(300), 4, 4, Bytes(300.0f)},
        {4, 4, Bytes(0.1f), 4, 4, Bytes(0.1f)},
        {5, 8, Bytes(0.1), 4, 4, Bytes(0.1f)},
        {1, 6, "2.25  ", 4, 4, Bytes(2.25f)},
        {10, 8, Bytes(-1e300), 4, 4, Bytes(-HUGE_VALF)},
        // to a double
        {3, 2, Int16Bytes(-3), 5, 8, Bytes(-3.0)},
        {4, 4, Bytes(0.5f), 10, 8, Bytes(0.5)},
        {10, 8, Bytes(0.1), 5, 8, Bytes(0.1)},
        {1, 6, "1.5D1 ", 10, 8, Bytes(15.0)},
        // to a number held as text, with a leading blank unless negative
        {3, 2, Int16Bytes(42), 16, 6, " 42   "},
        {3, 2, Int16Bytes(-42), 16, 6, "-42   "},
        {4, 4, Bytes(0.1f), 16, 6, " 0.1  "},
        {5, 8, Bytes(1234.5), 16, 6, " 1234."},
        {1, 6, "abc   ", 16, 4, "abc "},
        // to any other type, the bytes as they are
        {3, 2, Int16Bytes(7), 1, 3, Int16Bytes(7) + " "},
        {5, 8, Bytes(1.0), 6, 2, Bytes(1.0).substr(0, 2)},
        {16, 6, " 12   ", 1, 8, " 12     "},
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(std::to_string(c.oldType) + " -> " + std::to_string(c.newType) + " from \"" + c.old + "\"");
        // Both fields are named F so that they match; a new field without a match would get its
        // type's empty value instead.
        EXPECT_EQ(Convert({{"F", c.oldType, c.oldLength}}, {{"F", c.newType, c.newLength}}, c.old), c.expected);
    }
}

TEST(Conversion, FieldsMatchByNameWhereverTheyStand) {
    const std::vector<Field> from = {{"A", 1, 3}, {"B", 3, 2}, {"C", 1, 4}};
    const std::vector<Field> to = {{"C", 1, 2}, {"NEWNUM", 5, 8}, {"A", 1, 5}, {"NEWDATE", 6, 2}, {"NEWTEXT", 1, 3},
                                   {"B", 3, 2}};
    // One entry for each new field, holding the place of its old field counted from 1, or 0 for
    // none: C was third, A first and B second.
    EXPECT_EQ(MapFields(Of(to), Of(from)), (std::vector<int>{3, 0, 1, 0, 0, 2}));
    // C is cut from "wxyz" to "wx" and A padded from three bytes to five. The unmatched fields get
    // zero bytes for the double, kNewDate for the date and blanks for the text.
    EXPECT_EQ(Convert(from, to, "abc" + Int16Bytes(9) + "wxyz"),
              "wx" + std::string(8, '\0') + "abc  " + Int16Bytes(kNewDate) + "   " + Int16Bytes(9));
}

TEST(Conversion, TextNumbers) {
    EXPECT_EQ(TextValue("  +3.25e1x"), 32.5);
    EXPECT_EQ(TextValue("-.5"), -0.5);
    // An exponent letter without digits after it is dropped, and the number before it stands.
    EXPECT_EQ(TextValue("7E"), 7);
    // The length is given because the literal would otherwise end at its first zero byte; leading
    // zero bytes are passed over like blanks.
    EXPECT_EQ(TextValue(std::string("\0\0 9", 4)), 9);
    EXPECT_EQ(TextValue("x12"), 0);
    EXPECT_EQ(TextValue("-"), 0);
    EXPECT_EQ(TextValue("1e-999"), 0);
    EXPECT_EQ(TextValue("-1D999"), -HUGE_VAL);
    EXPECT_EQ(TextValue(std::string(120, '9')), 1e120);
    // A value outside the 16-bit range goes to the nearest end of it.
    EXPECT_EQ(RoundToInt16(-1e30), -32768);
    EXPECT_EQ(DecimalText(0, false), " 0");
    EXPECT_EQ(DecimalText(-0.25, true), "-0.25");
}

// Any pair of whole layouts, whatever their field lengths and types, converts inside both records.
TEST(Conversion, RandomLayoutsStayInsideTheRecords) {
    // The fixed seed gives the same layouts on each run, so a failure can be repeated.
    std::mt19937 random(26);
    const int types[] = {1, 2, 3, 4, 5, 6, 10, 16};
    const auto layout = [&] {
        std::vector<Field> fields(random() % 6 + 1);
        // Four letters for up to six fields make repeated names common, and lengths from 0 to 11
        // often disagree with the size a numeric type needs.
        for (Field& f : fields) f = {std::string(1, static_cast<char>('A' + random() % 4)), types[random() % 8],
                                     static_cast<int>(random() % 12)};
        return fields;
    };
    for (int round = 0; round < 2000; ++round) {
        const std::vector<Field> from = layout(), to = layout();
        const RecordConverter converter(Of(from), Of(to));
        std::string old(converter.oldLength(), '\0');
        for (char& c : old) c = static_cast<char>(random());
        std::string out(converter.newLength(), '?');
        converter.convert(old.data(), out.data());
        EXPECT_EQ(out[0], ' ');
    }
}

}  // namespace
}  // namespace rebuild::testing
