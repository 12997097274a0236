/*
 * Checks the drawing of a form on a headless screen: first the background image, then the field
 * texts over it. DrawScreenImage decodes a block, turns its attributes as the colour mode says and
 * brings it up with a numbered effect; ShowFields then writes values into the cells already there
 * and keeps their colours. The tests paint a known background, draw, and read single cells back.
 * Time comes from a fake clock, so the length of an effect can be measured without waiting for it.
 */
#include "forms/scrndisp.h"

#include <gtest/gtest.h>

#include "console/runtime.h"
#include "forms/formfile.h"
#include "platform/headless.h"

namespace forms {
namespace {

class DisplayTest : public ::testing::Test {
protected:
    // The members are built in the order they are declared, and each needs the one before it: the
    // backend takes the clock, the scope takes both, and machine refers into the scope. Reordering
    // the declarations would break this.
    DisplayTest() : backend(clock), scope(backend, clock), machine(scope.get()) {}

    // Tests count rows and columns from 1, as forms do, while the video buffer counts from 0.
    uint8_t charAt(int row, int column) const { return platform::CellChar(machine.video.at(row - 1, column - 1)); }
    uint8_t attrAt(int row, int column) const { return platform::CellAttr(machine.video.at(row - 1, column - 1)); }
    // Every cell different from its neighbours, so a misplaced copy shows.
    void pattern() {
        // Cells on a rising diagonal share a letter, since r + c stays the same, but their
        // attributes differ by 79.
        for (int r = 0; r < machine.video.rows(); ++r)
            for (int c = 0; c < 80; ++c)
                machine.video.at(r, c) = platform::MakeCell(static_cast<uint8_t>('A' + (r + c) % 26),
                                                            static_cast<uint8_t>((r * 80 + c) % 256));
    }
    double seconds() const { return platform::SecondsSinceMidnight(clock.now()); }

    platform::FakeClock clock;
    platform::HeadlessBackend backend;
    platform::MachineScope scope;
    platform::Machine& machine;
};

// A block of the window with one cell per attribute given, left to right.
std::string Block(int top, int left, const std::vector<uint8_t>& attributes, char c = 'x') {
    ScreenImage image;
    // The window's edges are inclusive, hence the -1: four attributes starting at column 3 end at
    // column 6.
    image.window = {top, left, top, left + static_cast<int>(attributes.size()) - 1};
    for (const uint8_t a : attributes) image.cells.push_back(platform::MakeCell(static_cast<uint8_t>(c), a));
    return EncodeScreenBlock(image);
}

TEST(ColourMode, TurnsEachAttributeAsItsModeSays) {
    struct Case {
        int attribute, mode, expected;
    };
    // Bit 7 and the intensity bit 3 survive modes 1 and 2, which force grey on black and black on
    // grey: 0x9A in mode 1 keeps 0x80 and 0x08 and takes colour 7, giving 0x8F. Mode 3 acts like
    // mode 2 for black text and like mode 1 otherwise. Mode 4 reverses grey or white text and, for
    // other colours, just drops the background, so 0xB2 becomes 0x82. Other modes change nothing.
    const Case cases[] = {
        {0x1E, 0, 0x1E},
        {0x1E, 1, 0x0F}, {0x9A, 1, 0x8F}, {0x70, 1, 0x07},
        {0x1E, 2, 0x78}, {0x47, 2, 0x70}, {0xC1, 2, 0xF0},
        {0x1E, 3, 0x0F},  // yellow on blue: bright white on black
        {0x30, 3, 0x70},  // black on cyan: black on grey
        {0x08, 3, 0x78},  // dark grey is black with intensity: on grey, intensity kept
        {0x17, 4, 0x70}, {0x1F, 4, 0x78}, {0x1E, 4, 0x0E}, {0xB2, 4, 0x82},
        {0x1E, 5, 0x1E}, {0x1E, -1, 0x1E},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColourModeAttribute(c.attribute, c.mode), c.expected) << std::hex << c.attribute << " mode " << c.mode;
}

TEST_F(DisplayTest, ColourModeAppliesToEveryDrawnCell) {
    const std::vector<uint8_t> attributes = {0x1E, 0x30, 0x17, 0x9C};
    for (int mode = 0; mode <= 4; ++mode) {
        DrawScreenImage(Block(2, 3, attributes), mode, 0);
        for (size_t i = 0; i < attributes.size(); ++i)
            EXPECT_EQ(attrAt(2, 3 + static_cast<int>(i)), ColourModeAttribute(attributes[i], mode)) << mode;
        EXPECT_EQ(charAt(2, 3), 'x');
    }
}

TEST_F(DisplayTest, EveryEffectEndsWithTheTargetImageWithinHalfASecond) {
    ScreenImage image;
    image.window = {3, 10, 12, 70};
    for (int i = 0; i < image.window.width() * image.window.height(); ++i)
        image.cells.push_back(platform::MakeCell(static_cast<uint8_t>('a' + i % 26), static_cast<uint8_t>(i % 7 + 1)));
    const std::string block = EncodeScreenBlock(image);

    pattern();
    // Effect 0 draws at once and keeps the screen around the window, so its result is the
    // reference for effects 2 to 11.
    DrawScreenImage(block, 0, 0);
    const std::vector<platform::Cell> expected(machine.video.cells().begin(), machine.video.cells().end());
    for (int effect = 2; effect <= 11; ++effect) {
        // The background is painted again for each effect; otherwise the image left by the
        // previous one would let an effect that draws nothing pass.
        pattern();
        const int presentsBefore = backend.presentCount();
        const double start = seconds();
        DrawScreenImage(block, 0, effect);
        const std::vector<platform::Cell> shown(machine.video.cells().begin(), machine.video.cells().end());
        EXPECT_EQ(shown, expected) << "effect " << effect;
        EXPECT_LE(seconds() - start, 0.6) << "effect " << effect;
        // Effect 11 is held to the final image and the time limit, but not to a number of
        // intermediate presents.
        if (effect != 11) {
            EXPECT_GT(backend.presentCount() - presentsBefore, 5) << "effect " << effect;
        }
    }
    // Effects past 11 are drawn as effect 1.
    pattern();
    DrawScreenImage(block, 0, 12);
    EXPECT_EQ(charAt(3, 10), 'a');
    EXPECT_EQ(charAt(13, 10), ' ');
    EXPECT_EQ(charAt(3, 9), ' ');
}

TEST_F(DisplayTest, ABlockReachingPastTheScreenIsClipped) {
    ScreenImage image;
    // Of this window of 4 rows by 12 columns, just the 2 by 2 corner at rows 24 and 25, columns 79
    // and 80, lies on the screen.
    image.window = {24, 79, 27, 90};
    image.cells.assign(static_cast<size_t>(image.window.width() * image.window.height()), platform::MakeCell('z', 0x4F));
    pattern();
    DrawScreenImage(EncodeScreenBlock(image), 0, 0);
    EXPECT_EQ(charAt(25, 80), 'z');
    EXPECT_EQ(charAt(24, 79), 'z');
    EXPECT_NE(charAt(24, 78), 'z');
    DrawScreenImage(EncodeScreenBlock(image), 0, 5);
    EXPECT_EQ(charAt(25, 80), 'z');
}

// A form of two stacked blocks: texts, a button, a notes field.
struct ShowFieldsTest : DisplayTest {
    // Both tables use the same index, so the headers at 0 and 5 have unused entries in texts as
    // well.
    ShowFieldsTest() : defs(7), texts(7) {
        defs[0].setFieldCount(4);
        const auto field = [&](int k, FieldType type, int row, int left, int right, std::string value) {
            defs[static_cast<size_t>(k)].setFieldType(type);
            defs[static_cast<size_t>(k)].setRow(row);
            defs[static_cast<size_t>(k)].setLeftCol(left);
            defs[static_cast<size_t>(k)].setRightCol(right);
            texts[static_cast<size_t>(k)].value = std::move(value);
        };
        field(1, FieldType::Text, 2, 5, 9, "Hello");
        field(2, FieldType::Button, 3, 5, 8, "NOPE");
        // \x14 ends a line of the notes. The literal is split before "four" because f is a hex
        // digit and would be read into the escape.
        field(3, FieldType::Notes, 4, 5, 14, "one two\x14three\x14" "four\x14");
        defs[3].setExtra(5);  // two rows
        field(4, FieldType::Money, 7, 5, 10, " $1.00");
        defs[5].setFieldCount(1);  // the second block's header
        field(6, FieldType::Text, 9, 5, 8, "Page");
        // Each row gets its own attribute, 0x10 plus its index from 0, so a colour read back tells
        // which row it came from: screen row 4 has 0x13.
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c) machine.video.at(r, c) = platform::MakeCell('.', static_cast<uint8_t>(0x10 + r));
    }
    FieldDefTable defs;
    FieldTextTable texts;
};

TEST_F(ShowFieldsTest, WritesTextsInTheColoursOnScreenPassingButtonsAndHeaders) {
    // 0, 0 asks for the whole form, across both blocks.
    ShowFields(0, 0, texts, defs);
    EXPECT_EQ(charAt(2, 5), 'H');
    EXPECT_EQ(charAt(2, 9), 'o');
    EXPECT_EQ(attrAt(2, 5), 0x11);  // the colour of row 2 is kept
    EXPECT_EQ(charAt(3, 5), '.');   // the button's label belongs to the image
    EXPECT_EQ(charAt(7, 6), '$');
    EXPECT_EQ(charAt(9, 5), 'P');   // the stacked block's field is reached past its header
    EXPECT_FALSE(machine.video.cursor.visible);
}

TEST_F(ShowFieldsTest, NotesShowTheirFirstLinesInTheAreasColour) {
    ShowFields(3, 3, texts, defs);
    // Reads the ten columns of the area, so the blanks that pad a short line are compared too.
    const auto row = [&](int r) {
        std::string text;
        for (int c = 5; c <= 14; ++c) text += static_cast<char>(charAt(r, c));
        return text;
    };
    EXPECT_EQ(row(4), "one two   ");
    EXPECT_EQ(row(5), "three     ");
    EXPECT_EQ(charAt(6, 5), '.');  // "four" lies below the area
    EXPECT_EQ(attrAt(5, 5), 0x13);  // the colour at the area's top-left cell, row 4
    EXPECT_EQ(charAt(2, 5), '.');   // only the field asked for
}

}  // namespace
}  // namespace forms
