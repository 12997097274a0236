/*
 * Pins how a return number is counted up and how the last one is kept in RETNUM.DB.
 * NextReturnNumber works on text alone, while the read and store calls go to the file's first
 * record; a caller reads, counts and then stores.
 */
#include "records/returnnumber.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "tests/support/datadir.h"

namespace records {
namespace {

using namespace std::string_literals;

// Each digit or letter wraps within its own range and carries to the left: in A99Z the Z becomes
// A, both nines become 0 and the A becomes B, giving B00A. A carry past the first place is lost,
// so 9999 gives 0000.
TEST(NextReturnNumberTest, CountsLikeAnOdometer) {
    const struct {
        std::string last, next;
    } cases[] = {
        {"0000", "0001"},
        {"0009", "0010"},
        {"0999", "1000"},
        {"A99Z", "B00A"},
        {"AZZZ", "BAAA"},
        {"az9z", "ba0a"},
        {"12-9", "13-0"},
        {"9999", "0000"},
        {"ZZZZ", "AAAA"},
        {"zzzz", "aaaa"},
        // Blanks, NULs and punctuation stay and hand the carry on; trailing blanks go.
        {"12  ", "13"},
        {" 9  ", " 0"},
        {"1\0\0\0"s, "2\0\0\0"s},
        {"\0\0\0\0"s, "\0\0\0\0"s},
        {"    ", ""},
        {"#$%&", "#$%&"},
        {"1.9!", "2.0!"},
        // Characters next to the ranges are not in them.
        {"@[`{", "@[`{"},
        {"\x80\xff"s, "\x80\xff"s},
    };
    for (const auto& c : cases) EXPECT_EQ(NextReturnNumber(c.last), c.next) << '"' << c.last << '"';
}

class CounterFileTest : public support::DataDirTest {};

TEST_F(CounterFileTest, WithoutAWholeRecordTheLastNumberIsAllZeros) {
    EXPECT_EQ(ReadLastReturnNumber(), "0000");  // missing
    WriteFile("RETNUM.DB", "");
    EXPECT_EQ(ReadLastReturnNumber(), "0000");
    WriteFile("RETNUM.DB", "12");
    EXPECT_EQ(ReadLastReturnNumber(), "0000");
    EXPECT_EQ(NextReturnNumber(ReadLastReturnNumber()), "0001");
}

TEST_F(CounterFileTest, StoresRecordOneBlankPaddedAndKeepsTheRest) {
    StoreLastReturnNumber("0001");
    EXPECT_EQ(ReadFile("RETNUM.DB"), "0001");
    StoreLastReturnNumber("13");
    EXPECT_EQ(ReadFile("RETNUM.DB"), "13  ");
    EXPECT_EQ(NextReturnNumber(ReadLastReturnNumber()), "14");

    WriteFile("RETNUM.DB", "0041XXXX");
    EXPECT_EQ(ReadLastReturnNumber(), "0041");
    StoreLastReturnNumber("0042");
    EXPECT_EQ(ReadFile("RETNUM.DB"), "0042XXXX");
}

TEST_F(CounterFileTest, TheFileIsClosedAfterEachCall) {
    ReadLastReturnNumber();
    StoreLastReturnNumber("0001");
    // File number 1 being free again shows that neither call left its file open.
    EXPECT_EQ(platform::files().freeFile(), 1);
}

}  // namespace
}  // namespace records
