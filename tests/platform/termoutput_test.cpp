#include "platform/termoutput.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/cp437.h"
#include "platform/headless.h"

namespace platform {
namespace {

// The cursor is hidden so that the expected strings hold cell output alone; a visible one would
// add its own sequences.
Frame Blank(int rows = 25) {
    Frame frame;
    frame.rows = rows;
    frame.cells.assign(static_cast<size_t>(rows) * 80, VideoMemory::kBlank);
    frame.cursor.visible = false;
    return frame;
}

TEST(ScreenWriter, SendsOnlyWhatChanged) {
    ScreenWriter writer(true);
    Frame frame = Blank();
    const std::string first = writer.render(frame, 25, 80);
    EXPECT_NE(first.find("\x1b[2J"), std::string::npos);
    EXPECT_EQ(writer.render(frame, 25, 80), "");  // nothing changed, nothing sent

    // Index 80 * 2 + 4 counts from zero and the terminal from one, hence row 3, column 5. The next
    // cell is adjacent and has the same attribute, so it needs neither a move nor a new rendition.
    frame.cells[80 * 2 + 4] = MakeCell('A', 0x1E);
    frame.cells[80 * 2 + 5] = MakeCell(1, 0x1E);
    EXPECT_EQ(writer.render(frame, 25, 80), "\x1b[3;5H\x1b[0;93;44mA\xe2\x98\xba");
    // The cursor is put where the program has it, and only then shown.
    frame.cursor = TextCursor{10, 0, 6, 7, true};
    EXPECT_EQ(writer.render(frame, 25, 80), "\x1b[11;1H\x1b[3 q\x1b[?25h");
    frame.cursor.startLine = 0;
    EXPECT_EQ(writer.render(frame, 25, 80), "\x1b[1 q");  // a block cursor

    writer.invalidate();
    EXPECT_NE(writer.render(frame, 25, 80).find("\x1b[2J"), std::string::npos);
}

TEST(ScreenWriter, Renditions) {
    struct Case {
        uint8_t attribute;
        bool colour;
        const char* sgr;
    };
    // In colour the low four bits give the foreground and bits 4 to 6 the background: 0x4E is 14
    // on 4, so 93 and 41. Bit 7 adds blinking, the 5 in 0x8F.
    const Case cases[] = {
        {0x07, true, "\x1b[0;37;40m"},     {0x1F, true, "\x1b[0;97;44m"},  // blue is BIOS 1, ANSI 4
        {0x4E, true, "\x1b[0;93;41m"},     {0x30, true, "\x1b[0;30;46m"},
        {0x34, true, "\x1b[0;31;46m"},     {0x8F, true, "\x1b[0;97;40;5m"},
        {0x70, false, "\x1b[0;7m"},        {0x0F, false, "\x1b[0;1m"},
        {0x01, false, "\x1b[0;4m"},        {0xF0, false, "\x1b[0;7;5m"},
        {0x07, false, "\x1b[0m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribute);
        EXPECT_EQ(ScreenWriter::Rendition(c.attribute, c.colour), c.sgr);
    }
    EXPECT_FALSE(ScreenWriter::Visible(0x08, false));
    EXPECT_TRUE(ScreenWriter::Visible(0x08, true));

    ScreenWriter mono(false);
    Frame frame = Blank();
    mono.render(frame, 25, 80);
    frame.cells[0] = MakeCell('X', 0x00);  // black on black shows nothing on a monochrome screen
    EXPECT_EQ(mono.render(frame, 25, 80), "\x1b[1;1H\x1b[0m ");
}

TEST(ScreenWriter, TooSmallShowsANoticeUntilResized) {
    ScreenWriter writer(true);
    Frame frame = Blank();
    frame.cells[0] = MakeCell('Q', 0x1F);
    const std::string notice = writer.render(frame, 20, 70);
    EXPECT_NE(notice.find("Please enlarge the terminal to 80 x 25 (now 70 x 20)"), std::string::npos);
    EXPECT_EQ(notice.find('Q'), std::string::npos);
    EXPECT_EQ(writer.render(frame, 20, 70), "");
    const std::string back = writer.render(frame, 30, 100);  // a larger one shows it top left
    EXPECT_NE(back.find("\x1b[2J"), std::string::npos);
    EXPECT_NE(back.find("\x1b[1;1H\x1b[0;97;44mQ"), std::string::npos);
    // The height asked for follows the frame, so 30 rows are enough for 25 lines but not for 43.
    EXPECT_NE(writer.render(Blank(43), 30, 100).find("Please enlarge the terminal to 80 x 43"), std::string::npos);
}

// A wide text mode (a report's long lines): its rows follow each other at its own width, on a
// terminal as wide as it, and a narrower one asks to be enlarged to it.
TEST(ScreenWriter, AWideTextModeFillsAWideTerminal) {
    FakeClock clock;
    HeadlessBackend backend(clock);
    MachineScope scope(backend, clock);
    Machine& m = scope.get();
    m.video.setColumns(132);
    ASSERT_EQ(m.video.columns(), 132);
    m.video.at(1, 0) = MakeCell('L', 0x1F);
    m.video.at(1, 131) = MakeCell('R', 0x1F);
    const Frame frame = BuildFrame(m);
    EXPECT_EQ(frame.columns, 132);
    ScreenWriter writer(true);
    const std::string wide = writer.render(frame, 25, 132);
    EXPECT_NE(wide.find("\x1b[2;1H\x1b[0;97;44mL"), std::string::npos);
    EXPECT_NE(wide.find("\x1b[2;132HR"), std::string::npos);
    EXPECT_NE(writer.render(frame, 25, 100).find("Please enlarge the terminal to 132 x 25"), std::string::npos);
    EXPECT_EQ(HeadlessBackend::RowText(m, 2), "L" + std::string(130, ' ') + "R");
    // Back to 80, and nothing narrower or past the widest.
    for (const int columns : {80, 79, 513}) {
        m.video.setColumns(columns);
        EXPECT_EQ(m.video.columns(), 80) << columns;
    }
}

// The terminal draws its own pointer: a frame is video memory as it stands, under a shown
// pointer too, in colour and in monochrome (where a pointer of ours blanked the character).
TEST(ScreenWriter, TheFrameHasNoPointerOfOurs) {
    FakeClock clock;
    HeadlessBackend backend(clock);
    MachineScope scope(backend, clock);
    Machine& m = scope.get();
    m.video.at(4, 9) = MakeCell('M', 0x07);
    m.mouse.reset(25);
    m.mouse.setTextPointer(0x80FF, 0x4F00);  // the main screen's pointer: red, foreground inverted
    m.mouse.show();
    m.mouse.feedMotion(4, 9);
    ASSERT_TRUE(m.mouse.pointerVisible());
    const Frame frame = BuildFrame(m);
    EXPECT_TRUE(std::equal(frame.cells.begin(), frame.cells.end(), m.video.cells().begin()));
    for (const bool colour : {true, false}) {
        ScreenWriter writer(colour);
        EXPECT_NE(writer.render(frame, 25, 80).find('M'), std::string::npos) << colour;
    }
    // Moving the pointer changes nothing the terminal is sent.
    const FrameStamp stamp = StampFrame(m);
    m.mouse.feedMotion(10, 20);
    EXPECT_EQ(StampFrame(m), stamp);
}

// What a record file holds reaches video memory as it is: on the terminal every byte is a glyph,
// and the only control bytes are the writer's own escape sequences.
TEST(ScreenWriter, NoByteOfTheScreenReachesTheTerminalRaw) {
    Frame frame = Blank();
    for (size_t at = 0; at < frame.cells.size(); ++at)
        frame.cells[at] = MakeCell(static_cast<uint8_t>(at), at < 256 ? 0x07 : static_cast<uint8_t>(0x17 + at / 256));
    for (const bool colour : {true, false}) {
        ScreenWriter writer(colour);
        for (const std::string& out : {writer.render(frame, 25, 80), PlainScreen(frame, colour)}) {
            std::string text;  // the output without the escape sequences
            for (size_t i = 0; i < out.size(); ++i) {
                if (out[i] != '\x1b') {
                    text += out[i];
                    continue;
                }
                ASSERT_LT(i + 1, out.size());
                ASSERT_EQ(out[++i], '[') << "only control sequences";
                while (i + 1 < out.size() && !(out[i + 1] >= '@' && out[i + 1] <= '~')) ++i;
                ++i;
            }
            for (const char c : text) {
                const auto byte = static_cast<uint8_t>(c);
                EXPECT_TRUE(byte >= 0x20 && byte != 0x7f) << "raw control byte " << int(byte);
            }
            // C1 controls as characters: none either.
            for (const char32_t bad : {U'\u0080', U'\u009b', U'\u009f'}) {
                std::string encoded;
                AppendUtf8(encoded, bad);
                EXPECT_EQ(text.find(encoded), std::string::npos);
            }
            for (const char* glyph : {"\u263a", "\u25d8", "\u2302", "\u00a0"}) EXPECT_NE(text.find(glyph), std::string::npos) << glyph;
        }
    }
}

}  // namespace
}  // namespace platform
