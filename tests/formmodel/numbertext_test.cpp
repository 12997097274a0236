/*
 * Checks the traffic between numbers and their text in both directions: text is read into a
 * double, a double is laid out in a field of a given width, and the shortest text for a double is
 * made and read back. Reading answers through two output arguments, so each test presets the error
 * code to something it does not expect; a call that never wrote it would be noticed. The width is
 * no part of the field definition but goes to FormatNumber beside it. The last test closes the
 * circle by handing ShortestNumber's text to ParseNumber.
 */
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "formmodel/fieldconvert.h"

namespace forms {
namespace {

// Dollar sign, thousands commas and blanks are skipped, and a sign may stand on either side of the
// dollar. D serves as an exponent letter like E. A value too small for a double reads as 0 without
// an error, while one too large is refused in the next test.
TEST(ParseNumberTest, ReadsTypedNumbers) {
    struct Case { std::string text; double value; };
    const Case cases[] = {
        {"$1,234.5", 1234.5},
        {"  -12    ", -12},
        {"- 5", -5},
        {"$-5", -5},
        {"+7", 7},
        {"E5", 5},  // an exponent letter before any digit is dropped
        {"1D3", 1000},
        {"2.5e-3", 0.0025},
        {"1E+5", 100000},
        {".5", 0.5},
        {"5.", 5},
        {"1E308", 1e308},
        {"1E-400", 0},
        {"0.000001E-320", 0},
        {"123456789012345678", 123456789012345678.0},
        {std::string(300, '9'), 1e300},
    };
    for (const Case& c : cases) {
        int error = 99;
        double value = -1;
        ParseNumber(c.text, error, value);
        // DOUBLE_EQ allows a few units in the last place, which the 300 nines need to match 1e300.
        EXPECT_EQ(error, 0) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
    int error = 99;
    double value = 1;
    ParseNumber("-0", error, value);
    EXPECT_EQ(error, 0);
    // Needs its own check, since 0.0 and -0.0 compare equal.
    EXPECT_FALSE(std::signbit(value)) << "no negative zero in the record";
}

// A refusal sets error to -1 and must not touch the value, so a caller's earlier number survives.
// The 309 ones are refused although they come to about 1.1E308, less than the 2E308 refused above
// them.
TEST(ParseNumberTest, RefusesWhatIsNoNumber) {
    const std::string cases[] = {
        "1E400",
        "2E308",            // above the largest double
        "1E99999999999999", // exponent far beyond the range
        std::string(309, '1'),
        "",
        "   ",
        "-",
        "$",
        ".",
        "12-3",      // a sign after the digits
        "1,234.50-",
        "+-5",
        "1.5.3",     // the second point would drop digits
        "5E",
        "5E+",
        "%234.50",   // a number that overflowed its field
        "1-2-3",
    };
    for (const std::string& text : cases) {
        int error = 0;
        double value = 42;
        ParseNumber(text, error, value);
        EXPECT_EQ(error, -1) << text;
        EXPECT_EQ(value, 42) << text << ": value left alone";
    }
}

FieldDef NumberField(FieldType type, int decimals, std::string currency = "") {
    FieldDef def;
    def.setFieldType(type);
    def.setDecimals(decimals);
    def.setCurrency(currency);
    return def;
}

// With decimals -1 the shortest text is used, without commas; 0 or more brings commas and rounding
// with halves away from zero. 2.675 gives 2.68 although the nearest double lies slightly below
// 2.675. Text too long for the width keeps its right end behind a '%': 123456 in 4 columns becomes
// "%456". Dropping the decimals comes first, but only if the whole number then fits: 1.5 in 3
// columns gives "  2", while 1,234 is still too long for 4.
TEST(FormatNumberTest, FollowsDecimalsAndMoney) {
    struct Case { FieldType type; int decimals; int width; double value; std::string text; };
    const Case cases[] = {
        {FieldType::Double, -1, 8, 1234.5, "  1234.5"},
        {FieldType::Double, -1, 6, -0.25, " -0.25"},
        {FieldType::Double, -1, 8, 1e21, "   1E+21"},
        {FieldType::Double, -1, 4, 123456, "%456"},
        {FieldType::Single, -1, 12, static_cast<float>(0.1), "         0.1"},
        {FieldType::Double, 0, 10, 1234567, " 1,234,567"},
        {FieldType::Double, 0, 6, 2.5, "     3"},
        {FieldType::Double, 0, 6, -2.5, "    -3"},
        {FieldType::Double, 2, 10, 1234.5, "  1,234.50"},
        {FieldType::Double, 2, 10, 2.675, "      2.68"},
        {FieldType::Double, 2, 10, 0.5, "      0.50"},
        {FieldType::Double, 2, 4, 1234.5, "%.50"},
        {FieldType::Double, 2, 3, 1.5, "  2"},  // no room for the decimals: whole number
        {FieldType::Double, 3, 12, 1e-7, "       0.000"},
        {FieldType::Integer, -1, 6, -32768, "-32768"},
        {FieldType::Money, 2, 12, 1234.5, "   $1,234.50"},
        {FieldType::Money, 2, 12, -1234.5, "  -$1,234.50"},
        {FieldType::Money, 0, 8, 5, "      $5"},
        {FieldType::Money, 2, 8, 1234567.89, "%,567.89"},
        {FieldType::Double, 2, 0, 1, ""},
    };
    for (const Case& c : cases) {
        const FieldDef def = NumberField(c.type, c.decimals);
        EXPECT_EQ(FormatNumber(c.value, def, c.width), c.text)
            << "type " << static_cast<int>(c.type) << " decimals " << c.decimals << " value " << c.value;
    }
}

TEST(FormatNumberTest, CurrencyTextTakesThePlaceOfTheDollar) {
    struct Case { std::string currency; double value; int width; std::string text; };
    // A blank currency or "US$" shows as a plain dollar sign. The \x9C literals are split because
    // a hex escape would otherwise take in the digit 1 after it. For "EURO" in 10 columns the
    // digits need 8, so 2 letters remain.
    const Case cases[] = {
        {"", 1234.5, 12, "   $1,234.50"},
        {"        ", 1234.5, 12, "   $1,234.50"},
        {"US$", 1234.5, 12, "   $1,234.50"},
        {"\x9C", 1234.5, 12, "   \x9C" "1,234.50"},
        {"DM", 1234.5, 12, " DM 1,234.50"},
        {"DM", -1234.5, 12, "-DM 1,234.50"},  // the sign stays
        {"EURO", 1234.5, 10, "EU1,234.50"},   // cut, never over a digit
        {"EURO", 1234567.89, 8, "%,567.89"},
    };
    for (const Case& c : cases) {
        const FieldDef def = NumberField(FieldType::Money, 2, c.currency);
        EXPECT_EQ(FormatNumber(c.value, def, c.width), c.text) << "currency '" << c.currency << "'";
    }
}

TEST(FormatNumberTest, ValuesThatAreNoNumbersShowAsOverflow) {
    const FieldDef def = NumberField(FieldType::Double, 2);
    EXPECT_EQ(FormatNumber(std::nan(""), def, 6), "%%%%%%");
    EXPECT_EQ(FormatNumber(std::numeric_limits<double>::infinity(), def, 3), "%%%");
    // Only the first character is fixed here: over 300 digits cannot fit in 8 columns.
    EXPECT_EQ(FormatNumber(std::numeric_limits<double>::max(), def, 8)[0], '%');
}

TEST(ShortestNumberTest, ReadsBackAsTheSameValue) {
    for (double v : {0.1, -1234.5, 1e300, 5e-324, 123456789.125, 1.0 / 3, -0.0}) {
        const std::string text = ShortestNumber(v);
        EXPECT_NE(text[0], ' ');
        int error = 1;
        double back = 0;
        ParseNumber(text, error, back);
        EXPECT_EQ(error, 0) << text;
        // Exact equality on purpose, as a lost last digit would change the record; -0.0 passes
        // because it equals the 0 read back.
        EXPECT_EQ(back, v) << text;
    }
    EXPECT_EQ(ShortestNumber(0.1), "0.1");
    EXPECT_EQ(ShortestNumber(-0.0), "0");
    EXPECT_EQ(ShortestNumber(1e300), "1E+300");
}

}  // namespace
}  // namespace forms
