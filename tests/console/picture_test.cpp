/*
 * Checks FormatPicture, which lays out a number given as text according to a picture of digit,
 * sign, fill and separator characters. Most tests hand a table of cases to Check, which compares
 * the exact text and its length; the last one feeds random input and looks at the length alone.
 * The rule behind them all is that the result is as long as the picture, even for overflow or an
 * invalid picture.
 */
#include <gtest/gtest.h>

#include <random>

#include "console/strings.h"

namespace console {
namespace {

struct PictureCase {
    const char* picture;
    const char* number;
    const char* text;
};

// EXPECT rather than ASSERT lets the remaining cases run after a failure, and the message names
// the picture and number at fault.
void Check(std::initializer_list<PictureCase> cases) {
    for (const auto& c : cases) {
        const std::string text = FormatPicture(c.picture, c.number);
        EXPECT_EQ(text, c.text) << c.picture << " " << c.number;
        EXPECT_EQ(text.size(), std::string(c.picture).size());
    }
}

// Halves round away from zero, so -.05 becomes -0.1, and text that holds no number counts as 0.
TEST(FormatPicture, DigitsPointAndRounding) {
    Check({
        {"##.##", "3.14159", " 3.14"},
        {"##.##", "2.675", " 2.68"},   // half up on the decimal digits, no binary error
        {"##.##", "2.674999", " 2.67"},
        {"##.##", "9.995", "10.00"},   // the carry makes a new integer digit
        {"###", "2.5", "  3"},
        {"###", "007", "  7"},
        {"#.##", "0.125", "0.13"},
        {".##", "0.125", ".13"},       // no integer positions: no "0"
        {"##.#", "-.05", "-0.1"},
        {"###", " 42", " 42"},         // the leading blank of a printed number
        {"##", "", " 0"},
        {"##.#", "abc", " 0.0"},
    });
}

// The sign and the dollar float to just before the first digit, the sign outermost. A pair "$$" or
// "**" reserves two positions, and a digit may use the second one: "$$" with 5 gives "$5".
TEST(FormatPicture, SignDollarAndFill) {
    Check({
        {"###", "-12", "-12"},
        {"+###", "12", " +12"},
        {"+###", "-12", " -12"},
        {"+#", "0", "+0"},
        {"###", "-0", "  0"},
        {"$$###.##", "12.5", "  $12.50"},
        {"**###.##", "12.5", "***12.50"},
        {"**$##.##", "-1.5", "**-$1.50"},
        {"**", "5", "*5"},
        {"$$", "5", "$5"},
        {"$$.##", ".5", "$0.50"},
    });
}

// A comma with no digit before it turns into fill, as 999 shows.
TEST(FormatPicture, ThousandsSeparators) {
    Check({
        {"#,###.##", "1234.5", "1,234.50"},
        {"##,###,###", "1234567", " 1,234,567"},
        {"#,###", "999", "  999"},
        {"**#,###", "-1000", "*-1,000"},
        {"$$#,###.##", "1234", " $1,234.00"},
    });
}

TEST(FormatPicture, ExponentInput) {
    Check({
        {"##.##", "1.5E+01", "15.00"},
        {"##.##", "1.5D-02", " 0.02"},
        {"#####", "1E3", " 1000"},
        {"#####", " 1.234568E+03", " 1235"},
        {"##.##", "1e-999", " 0.00"},
        {"###", "-2.5d0", " -3"},
    });
}

// The text is cut from the left and its first remaining character becomes '%': -123 in three
// places is cut to "123" and shown as "%23".
TEST(FormatPicture, OverflowKeepsTheRightmostCharacters) {
    Check({
        {"###", "-123", "%23"},
        {"#.##", "9.995", "%.00"},
        {"$$", "55", "%5"},
        {".##", "12.5", "%50"},
        {"##", "1E999", "%0"},
        {"", "5", ""},
    });
}

TEST(FormatPicture, InvalidPictureGivesPercentSigns) {
    Check({
        {"#X#", "5", "%%%"},
        {"##.#.#", "5", "%%%%%%"},
        {"#+#", "5", "%%%"},
    });
}

TEST(FormatPicture, AnyInputGivesATextAsLongAsThePicture) {
    // The fixed seed repeats the same inputs on each run, so a failure can be reproduced.
    std::mt19937 random(437);
    // Half of these characters are '#', which lets enough valid pictures through, while 'X' makes
    // a picture invalid.
    const std::string pictureChars = "+$*#,.#####X";
    const std::string numberChars = " -+0123456789.DdEe";
    for (int i = 0; i < 100000; ++i) {
        std::string picture(random() % 16, ' '), number(random() % 24, ' ');
        for (char& c : picture) c = pictureChars[random() % pictureChars.size()];
        for (char& c : number) c = numberChars[random() % numberChars.size()];
        ASSERT_EQ(FormatPicture(picture, number).size(), picture.size()) << picture << " " << number;
    }
}

}  // namespace
}  // namespace console
