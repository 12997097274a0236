/*
 * Checks the string and number helpers with small literal inputs and hand-worked results. Searches
 * return positions counted from 1, with 0 for nothing found, while yes-or-no answers are -1 and 0.
 * Several helpers change their argument in place, so the tests pass a named string or table and
 * look at it afterwards.
 */
#include "console/strings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace console {
namespace {

TEST(Strings, BlanksAndNulsCountAsBlank) {
    // The explicit length keeps the embedded nulls, which would otherwise end the literal at once.
    const std::string padded("\0 ab c \0", 8);
    EXPECT_EQ(LeadingBlankCount(padded), 2);
    EXPECT_EQ(TrimBlanks(padded), "ab c");
    EXPECT_EQ(RightTrimBlanks(padded), std::string("\0 ab c", 6));
    EXPECT_EQ(IsBlank(std::string(" \0 ", 3)), -1);
    EXPECT_EQ(IsBlank(""), -1);
    EXPECT_EQ(IsBlank(" x"), 0);
    EXPECT_EQ(TrimBlanks("   "), "");
    EXPECT_EQ(FirstCharCode(""), -1);
    // Codes are unsigned, so a high character gives 201 and cannot be mistaken for the -1 of an
    // empty string.
    EXPECT_EQ(FirstCharCode("\xC9"), 201);
}

TEST(Strings, RemoveBlanksKeepsQuotedBlanks) {
    // Each quote switches protection on or off, and an unclosed one protects everything up to the
    // end. The result is both returned and left in the argument.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {" a + b ", "a+b"}, {"IF(A = \"X Y\", 1 , 2)", "IF(A=\"X Y\",1,2)"}, {"\"open  quote", "\"open  quote"},
        {"\"a b\" c \"d e\"", "\"a b\"c\"d e\""}, {"", ""}, {"   ", ""},
    };
    for (const auto& c : cases) {
        std::string text = c.in;
        EXPECT_EQ(RemoveBlanks(text), c.out) << c.in;
        EXPECT_EQ(text, c.out);
    }
}

TEST(Strings, CountMatchesIsNonOverlappingWithWildcards) {
    // The search resumes after a whole match, so AAAA holds AA twice, not three times. A question
    // mark in the pattern matches any character.
    EXPECT_EQ(CountMatches("AAAA", "AA"), 2);
    EXPECT_EQ(CountMatches("AAA", "AA"), 1);
    EXPECT_EQ(CountMatches("A1B2C3", "?2"), 1);
    EXPECT_EQ(CountMatches("abc", "???"), 1);
    EXPECT_EQ(CountMatches("abc", "????"), 0);
    EXPECT_EQ(CountMatches("abc", ""), 0);
    EXPECT_EQ(CountMatches("", "a"), 0);
    EXPECT_EQ(CountMatches("a?a", "?"), 3);
}

TEST(Strings, FindLastLooksBackFromStart) {
    // The matches for "ab" start at 1, 4 and 7. A start of -1 means the end of the text, one past
    // the end is cut back, and 0 finds nothing.
    const std::string text = "abcabcab";
    EXPECT_EQ(FindLast(-1, text, "ab"), 7);
    EXPECT_EQ(FindLast(6, text, "ab"), 4);
    EXPECT_EQ(FindLast(4, text, "ab"), 4);  // may begin exactly at start
    EXPECT_EQ(FindLast(3, text, "ab"), 1);
    EXPECT_EQ(FindLast(100, text, "ab"), 7);
    EXPECT_EQ(FindLast(-1, text, "c?b"), 6);
    EXPECT_EQ(FindLast(-1, "xcaby", "c?b"), 2);
    EXPECT_EQ(FindLast(-1, text, "abd"), 0);
    EXPECT_EQ(FindLast(0, text, "ab"), 0);
    EXPECT_EQ(FindLast(-1, text, ""), 0);
    EXPECT_EQ(FindLast(-1, "a", "ab"), 0);
}

TEST(Strings, MatchingParen) {
    EXPECT_EQ(MatchingParen("(a(b)c)d"), 7);
    EXPECT_EQ(MatchingParen("x(a)"), 4);
    EXPECT_EQ(MatchingParen("((a)"), 0);
    EXPECT_EQ(MatchingParen(")("), 0);  // the depth never returns to 0 at a ")"
    // The depth runs -1, 0, -1, -2, and the 0 is reached at an opening parenthesis, which does not
    // count.
    EXPECT_EQ(MatchingParen(")())"), 0);
    EXPECT_EQ(MatchingParen(""), 0);
}

TEST(Strings, IncrementCodeCountsLikeAnOdometer) {
    // Counting begins at the right: in AZ9 the 9 becomes 0, the Z becomes A and the carry turns A
    // into B. Other characters are passed over unchanged. A carry out of the leftmost place is
    // lost, so 99 becomes 00 and the length never grows.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"A9", "B0"}, {"AZ9", "BA0"}, {"99", "00"}, {"R-19", "R-20"}, {"az", "ba"}, {"A-", "B-"},
        {"Zz9", "Aa0"}, {"--", "--"}, {"", ""}, {"0001", "0002"}, {"9 9", "0 0"},
    };
    for (const auto& c : cases) {
        std::string text = c.in;
        IncrementCode(text);
        EXPECT_EQ(text, c.out) << c.in;
    }
}

TEST(Strings, CapitalizeWords) {
    // Only a blank starts a new word here; letters after a hyphen or a high byte stay small.
    std::string text = "john q. public-smith  jr\xA4x";
    CapitalizeWords(text);
    EXPECT_EQ(text, "John Q. Public-smith  Jr\xA4x");
}

TEST(Strings, SlotsMoveStringsInTheTable) {
    std::vector<std::string> table = {"a", "b", "c", "d", "e"};
    std::string spare = "new";
    // Entries 0 to 2 move up one place, the spare string enters at the front and the old entry 3
    // lands in the spare. The entry behind it stays put.
    InsertSlot(table, spare, 3);
    EXPECT_EQ(table, (std::vector<std::string>{"new", "a", "b", "c", "e"}));
    EXPECT_EQ(spare, "d");
    // The first string goes to index 3 and those between move down, so no string is lost.
    DeleteSlot(table, 3);
    EXPECT_EQ(table, (std::vector<std::string>{"a", "b", "c", "new", "e"}));
    DeleteSlot(table, 99);  // cut to the table
    EXPECT_EQ(table, (std::vector<std::string>{"b", "c", "new", "e", "a"}));
    std::vector<std::string> none;
    InsertSlot(none, spare, 2);
    DeleteSlot(none, 2);
}

TEST(Strings, LastNonEmpty) {
    const std::vector<std::string> table = {"a", "", "b", "", ""};
    EXPECT_EQ(LastNonEmpty(table), 3);
    EXPECT_EQ(LastNonEmpty(std::span(table).subspan(3)), 0);
    EXPECT_EQ(LastNonEmpty({}), 0);
}

TEST(Strings, NumbersAndFactorial) {
    EXPECT_EQ(Max(-3, 2), 2);
    EXPECT_EQ(Min(-3, 2), -3);
    EXPECT_EQ(Clamp(5, 1, 3), 3);
    EXPECT_EQ(Clamp(-5, 1, 3), 1);
    EXPECT_EQ(Clamp(2, 1, 3), 2);
    EXPECT_EQ(Factorial(0), 1.0);
    EXPECT_EQ(Factorial(10), 3628800.0);
    EXPECT_TRUE(std::isfinite(Factorial(170)));
    EXPECT_GT(Factorial(170), 7.25e306);
    // 170 is the largest argument whose factorial fits a double. Beyond it, and below 0, the
    // result is 0.
    EXPECT_EQ(Factorial(171), 0.0);
    EXPECT_EQ(Factorial(-1), 0.0);
}

TEST(CentredColumn, HalvesGoToTheEvenNeighbour) {
    // The column is 40 less the rounded half. Length 31 gives 15.5, rounded to 16, and so column
    // 24.
    struct Case {
        int length, column;
    };
    // 15 / 2 = 7.5 rounds to 8; 13 / 2 = 6.5 rounds to 6; 1 / 2 = 0.5 rounds to 0.
    for (const Case c : {Case{15, 32}, {13, 34}, {1, 40}, {3, 38}, {0, 40}, {30, 25}, {31, 24}})
        EXPECT_EQ(CentredColumn(c.length), c.column) << c.length;
}

}  // namespace
}  // namespace console
