/*
 * Builds binary record layouts in memory and checks the two ways of reading them. ParseLayout
 * takes a whole file with its seven-byte header and keeps as many entries as can fit. ReadLayout
 * takes the image without that header and either fills the layout or returns a text naming the
 * problem.
 */
#include "console/layouts.h"

#include <gtest/gtest.h>

namespace console {
namespace {

// Stores the low byte first. Negative values come out in two's complement, so -3 becomes FD FF.
void AppendWord(std::string& out, int value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

// The image after the header: count, record length, then 40-byte entries.
std::string Image(int count, int recordLength, const std::vector<std::pair<int, std::string>>& fields) {
    std::string image;
    AppendWord(image, count);
    AppendWord(image, recordLength);
    // Count and record length fill only four bytes, but the first entry starts at offset 40.
    image.resize(40, '\0');
    for (const auto& [length, name] : fields) {
        std::string entry(40, '\0');
        entry[8] = static_cast<char>(length & 0xFF);
        entry[9] = static_cast<char>((length >> 8) & 0xFF);
        entry[10] = 16;
        // The entry stays 40 bytes long only while the name has at most 16 bytes.
        entry.replace(24, name.size(), name);
        image += entry;
    }
    return image;
}

TEST(Layout, WholeFileReadsCountLengthAndEntriesWithinTheImage) {
    std::string file(7, '\0');
    file += Image(32767, 31, {{30, std::string("AB\0C", 4)}});  // far more fields than 3001 words hold
    const Layout layout = ParseLayout(file);
    EXPECT_EQ(layout.recordLength, 31);
    // 3001 words are 6002 bytes; less the 40 in front, they hold 149 whole entries of 40 bytes.
    ASSERT_EQ(layout.fields.size(), 149u);
    EXPECT_EQ(layout.fields[0].length, 30);
    EXPECT_EQ(layout.fields[0].type, 16);
    // Nulls in a name turn into blanks, and the name is always eight characters wide.
    EXPECT_EQ(layout.fields[0].name, "AB C    ");
    EXPECT_EQ(layout.fields[1].length, 0);
    EXPECT_TRUE(ParseLayout("short").fields.empty());
}

TEST(Layout, CheckedReadTakesOnlyAWholeLayout) {
    Layout layout;
    // The record length must be one more than the sum of the field lengths: 4 + 3 + 1 = 8.
    EXPECT_EQ(ReadLayout(Image(2, 8, {{4, std::string("NAME\0\0\0\0", 8)}, {3, "CODE"}}), layout), "");
    ASSERT_EQ(layout.fields.size(), 2u);
    EXPECT_EQ(layout.fields[0].name, "NAME    ");
    EXPECT_EQ(layout.fields[1].name, "CODE    ");

    const std::string cut = Image(2, 8, {{4, "NAME"}, {3, "CODE"}});
    const struct {
        std::string image;
        // The 150-field image has no entries at all, so the count must be checked before the size.
        // Lengths -4 and 11 also add up to 7, which leaves the sign as the only thing wrong there.
        std::string problem;
    } bad[] = {
        {"", "is too short"},
        {"\x01", "is too short"},
        {cut.substr(0, cut.size() - 20), "is too short"},
        {Image(0, 1, {}), "holds no fields"},
        {Image(-3, 1, {}), "holds no fields"},
        {Image(150, 1, {}), "has over 149 fields"},
        {Image(2, 8, {{-4, "NAME"}, {11, "CODE"}}), "has a negative length"},
        {Image(2, 9, {{4, "NAME"}, {3, "CODE"}}), "has a bad record length"},
        {Image(2, 7, {{4, "NAME"}, {3, "CODE"}}), "has a bad record length"},
    };
    for (const auto& c : bad) {
        // A refused image must leave the caller's layout as it was.
        Layout untouched;
        EXPECT_EQ(ReadLayout(c.image, untouched), c.problem) << c.problem;
        EXPECT_TRUE(untouched.fields.empty());
    }
}

}  // namespace
}  // namespace console
