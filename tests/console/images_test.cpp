/*
 * Checks how screen images are decoded, by building them byte by byte, showing them and reading
 * the cells back. An image starts with the top, left, bottom and right of its rectangle; cells of
 * a character and an attribute follow and fill it row by row. Character 7 marks a run: its
 * attribute byte holds the count less one, and the next cell is the one repeated.
 */
#include <gtest/gtest.h>

#include <vector>

#include "console/video.h"
#include "screen.h"

namespace console {
namespace {

using testing::Screen;

struct ImageBuilder {
    std::string bytes;
    ImageBuilder(int top, int left, int bottom, int right) {
        for (int b : {top, left, bottom, right}) bytes += static_cast<char>(b);
    }
    ImageBuilder& cell(char character, int attribute) {
        bytes += character;
        bytes += static_cast<char>(attribute);
        return *this;
    }
    // One byte covers runs of 1 to 256: a run of 5 stores 4. A character 7 meant to be shown has
    // to be stored this way, as on its own it would be read as a marker.
    ImageBuilder& run(int times, char character, int attribute) { return cell(7, times - 1).cell(character, attribute); }
};

TEST(ScreenImages, CellsAndRunsFillTheRectangleRowByRow) {
    Screen screen;
    // 2 rows × 4 columns: "ab" + 5 × "-" + a literal character 7 stored as a run of one.
    const auto image = ImageBuilder(3, 10, 4, 13).cell('a', 0x1F).cell('b', 0x2F).run(5, '-', 0x30).run(1, 7, 0x4F);
    ShowScreenImage(image.bytes, 0);
    // The run of five takes two cells of row 3 and three of row 4: 2 + 5 + 1 cells fill the 2 × 4
    // rectangle.
    EXPECT_EQ(screen.chars(3, 10, 4), "ab--");
    EXPECT_EQ(screen.chars(4, 10, 4), "---\x07");
    EXPECT_EQ(screen.attr(3, 10), 0x1F);
    EXPECT_EQ(screen.attr(4, 12), 0x30);
    EXPECT_EQ(screen.attr(4, 13), 0x4F);
    EXPECT_EQ(screen.chars(3, 9, 1) + screen.chars(3, 14, 1) + screen.chars(5, 10, 1), "   ");
}

TEST(ScreenImages, ModesChangeEachAttribute) {
    const struct {
        int attribute;
        int byMode[6];  // modes 0..5; 5 is unknown and changes nothing
    } cases[] = {
        {0x1E, {0x1E, 0x0F, 0x78, 0x0F, 0x78, 0x1E}},
        {0x70, {0x70, 0x07, 0x70, 0x70, 0x70, 0x70}},
        {0x17, {0x17, 0x07, 0x70, 0x07, 0x07, 0x17}},
        {0x9F, {0x9F, 0x8F, 0xF8, 0x8F, 0x8F, 0x9F}},
        {0x08, {0x08, 0x0F, 0x78, 0x78, 0x78, 0x08}},
    };
    for (const auto& c : cases) {
        for (int mode = 0; mode <= 5; ++mode) {
            Screen screen;
            // One plain cell and one run, since the mode has to apply to both. In modes 1 to 4 the
            // blink bit 0x80 stays: 0x9F turns into 0x8F or 0xF8.
            ShowScreenImage(ImageBuilder(1, 1, 1, 2).cell('x', c.attribute).run(1, 'y', c.attribute).bytes, mode);
            EXPECT_EQ(screen.attr(1, 1), c.byMode[mode]) << std::hex << c.attribute << " mode " << mode;
            EXPECT_EQ(screen.attr(1, 2), c.byMode[mode]) << std::hex << c.attribute << " mode " << mode;
            EXPECT_EQ(ImageModeAttribute(c.attribute, mode), c.byMode[mode]);
        }
    }
}

TEST(ScreenImages, ShortOrOverlongImagesStopAtTheirEnd) {
    Screen screen;
    ShowScreenImage(ImageBuilder(1, 1, 1, 6).cell('a', 0x1F).cell('b', 0x1F).bytes + "c", 0);  // odd byte
    EXPECT_EQ(screen.chars(1, 1, 4), "ab  ");
    ShowScreenImage(ImageBuilder(2, 1, 2, 6).cell('a', 0x1F).cell(7, 200).bytes, 0);  // marker without its cell
    EXPECT_EQ(screen.chars(2, 1, 3), "a  ");
    ShowScreenImage(ImageBuilder(3, 1, 3, 3).run(250, 'r', 0x1F).cell('z', 0x1F).bytes, 0);
    EXPECT_EQ(screen.chars(3, 1, 5), "rrr  ");  // the run ends with the rectangle
    EXPECT_EQ(screen.chars(4, 1, 1), " ");
    ShowScreenImage(ImageBuilder(5, 5, 4, 6).cell('q', 0x1F).bytes, 0);  // inverted rectangle
    ShowScreenImage("\x01\x01", 0);
    ShowScreenImage("", 0);
    EXPECT_EQ(screen.chars(4, 5, 2) + screen.chars(5, 5, 2), "    ");
}

TEST(ScreenImages, RectanglesOffTheScreenAreClipped) {
    Screen screen;
    ImageBuilder image(24, 79, 255, 255);
    image.run(256, 'e', 0x1F).run(256, 'e', 0x1F);
    ShowScreenImage(image.bytes, 0);
    EXPECT_EQ(screen.chars(24, 79, 2), "ee");
    ImageBuilder fromZero(0, 0, 2, 2);
    // Nine cells fill rows and columns 0 to 2; those in row 0 or column 0 are used up unseen,
    // leaving 2 × 2.
    fromZero.run(9, 'z', 0x2F);
    ShowScreenImage(fromZero.bytes, 0);
    EXPECT_EQ(screen.chars(1, 1, 3), "zz ");
    EXPECT_EQ(screen.chars(2, 1, 3), "zz ");
}

TEST(ScreenImages, DecodeIntoAScreenBuffer) {
    Screen screen;
    std::vector<platform::Cell> buffer(80 * 25, platform::MakeCell('.', 0x07));
    DecodeScreenImage(ImageBuilder(2, 79, 3, 82).run(8, 'd', 0x1E).bytes, buffer, 1);
    // Row 2, column 79 lies at index (2 - 1) * 80 + 78, and mode 1 turns 0x1E into 0x0F.
    EXPECT_EQ(buffer[80 + 78], platform::MakeCell('d', 0x0F));
    EXPECT_EQ(buffer[80 + 79], platform::MakeCell('d', 0x0F));
    EXPECT_EQ(buffer[160], platform::MakeCell('.', 0x07));  // columns past 80 do not wrap
    EXPECT_EQ(buffer[160 + 78], platform::MakeCell('d', 0x0F));
    EXPECT_EQ(screen.chars(2, 79, 2), "  ");  // the screen is not touched

    // 85 cells end at row 2, column 5: the decoder has to stop at the end of the buffer, though
    // the two runs hold 512 cells.
    std::vector<platform::Cell> small(85, 0);
    DecodeScreenImage(ImageBuilder(1, 1, 25, 80).run(256, 's', 0x07).run(256, 's', 0x07).bytes, small, 0);
    EXPECT_EQ(small[84], platform::MakeCell('s', 0x07));
}

}  // namespace
}  // namespace console
