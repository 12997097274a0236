/*
 * Checks that terminal bytes come out of InputParser as the right key and mouse events, comparing
 * whole event lists. Most tests are tables run through Parse, which gives each row a new parser,
 * feeds it once and then lets the delay pass. The last test calls feed and expire itself with
 * made-up times, because there the result depends on when the bytes arrive and how they are split.
 */
#include "platform/terminput.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Leaves kind at its default, which has to be the one for keys.
InputEvent Key(BiosKey key, bool alt = false) {
    InputEvent e;
    e.key = key;
    e.alt = alt;
    return e;
}
InputEvent Ext(uint8_t scanCode, bool alt = false) { return Key(ExtendedKey(scanCode), alt); }
InputEvent Chr(uint8_t c) { return Key(CharKey(c)); }
// Rows and columns count from 0 here. Buttons are 0 left, 1 right, 2 middle, and -1 for a report
// that presses or releases none.
InputEvent Mouse(int row, int column, int button, bool pressed) {
    InputEvent e;
    e.kind = InputEvent::Kind::Mouse;
    e.row = row;
    e.column = column;
    e.button = button;
    e.pressed = pressed;
    return e;
}
InputEvent Wheel(int row, int column, int steps) {
    InputEvent e = Mouse(row, column, -1, false);
    e.wheel = steps;
    return e;
}

// All the bytes in one feed, then the delay allowed to pass.
std::vector<InputEvent> Parse(std::string_view bytes) {
    InputParser parser;
    std::vector<InputEvent> out;
    parser.feed(bytes, 0, out);
    // Brings out what feed held back, such as a lone ESC that might have started a sequence.
    parser.expire(1000, out);
    return out;
}

struct Case {
    const char* name;
    // A string, so that a row can hold a NUL byte; that row must build it by length, as a literal
    // would end at the NUL.
    std::string bytes;
    std::vector<InputEvent> events;
};

TEST(InputParser, KeySequences) {
    // The number after the semicolon is 1 plus the modifiers, Shift 1, Alt 2, Ctrl 4: in ESC [1;5D
    // the 5 means Ctrl, giving Ctrl+Left, 115. Literals are split after \x1b where a hex digit
    // follows, since "\x1bf" would read as one longer escape.
    const std::vector<Case> cases = {
        {"F1..F4 SS3", "\x1bOP\x1bOQ\x1bOR\x1bOS", {Ext(59), Ext(60), Ext(61), Ext(62)}},
        {"F5..F10", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", {Ext(63), Ext(64), Ext(65), Ext(66), Ext(67), Ext(68)}},
        {"F1 CSI and linux", "\x1b[11~\x1b[[A\x1b[[E", {Ext(59), Ext(59), Ext(63)}},
        {"arrows CSI and SS3", "\x1b[A\x1b[B\x1b[C\x1b[D\x1bOA\x1bOD", {Ext(72), Ext(80), Ext(77), Ext(75), Ext(72), Ext(75)}},
        {"home end", "\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~", {Ext(71), Ext(79), Ext(71), Ext(79), Ext(71), Ext(79), Ext(71), Ext(79)}},
        {"ins del pgup pgdn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {Ext(82), Ext(83), Ext(73), Ext(81)}},
        {"shift tab", "\x1b[Z", {Ext(15)}},
        {"ctrl arrows", "\x1b[1;5D\x1b[1;5C\x1bOd\x1bOc", {Ext(115), Ext(116), Ext(115), Ext(116)}},
        {"ctrl home end", "\x1b[1;5H\x1b[1;5F\x1b[1;5~\x1b[4;5~\x1b[7^", {Ext(119), Ext(117), Ext(119), Ext(117), Ext(119)}},
        {"ctrl pgup pgdn", "\x1b[5;5~\x1b[6;5~\x1b[5^", {Ext(132), Ext(118), Ext(132)}},
        {"shift arrows are arrows", "\x1b[1;2A\x1b[a", {Ext(72), Ext(72)}},
        {"modified function keys", "\x1b[1;2P\x1b[15;5~\x1b[21;3~\x1b[23~\x1b[24;2~", {Ext(84), Ext(98), Ext(113, true), Ext(133), Ext(136)}},
        {"alt letters", "\x1b" "f\x1b" "Q\x1bm", {Ext(33, true), Ext(16, true), Ext(50, true)}},
        {"alt digits", "\x1b" "1\x1b" "9\x1b" "0", {Ext(120, true), Ext(128, true), Ext(129, true)}},
        {"alt other", "\x1b-\x1b.", {Ext(130, true), Key(CharKey('.'), true)}},
        {"alt O and [ at the delay", "\x1bO", {Ext(24, true)}},
        {"alt bracket at the delay", "\x1b[", {Key(CharKey('['), true)}},
        {"lone esc", "\x1b", {Chr(27)}},
        {"esc esc", "\x1b\x1b", {Chr(27), Chr(27)}},
        {"alt with a sequence", "\x1b\x1b[A", {Ext(152, true)}},
        {"controls", "\r\t\x7f\x08\x01", {Chr(13), Chr(9), Chr(8), Chr(8), Chr(1)}},
        {"nul is ctrl+2", std::string(1, '\0'), {Ext(3)}},
        {"keypad application keys", "\x1bOM\x1bOp\x1bOy\x1bOk", {Chr(13), Chr('0'), Chr('9'), Chr('+')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Parse(c.bytes), c.events);
    }
}

TEST(InputParser, Utf8BecomesCodePage437) {
    EXPECT_EQ(Parse("a\xc3\xa9\xe2\x95\x94z"), (std::vector<InputEvent>{Chr('a'), Chr(0x82), Chr(201), Chr('z')}));
    // No glyph in code page 437: dropped; so are broken and stray bytes, not their neighbours.
    // A letter that a terminal sending Alt as the eighth bit makes of Alt+x or Alt+Shift+S is
    // dropped too: a name pasted with it would otherwise bring Alt keys into a form.
    EXPECT_EQ(Parse("a\xe2\x82\xacz"), (std::vector<InputEvent>{Chr('a'), Chr('z')}));
    // The two letters are U+00F8, which is 'x' (0x78) plus 0x80, and U+00D3, which is 'S' (0x53)
    // plus 0x80.
    EXPECT_EQ(Parse("S\xc3\xb8ren \xc3\x93"), (std::vector<InputEvent>{Chr('S'), Chr('r'), Chr('e'), Chr('n'), Chr(' ')}));
    // C3 opens a two-byte character that z cannot finish, 80 continues nothing, and FF never
    // occurs in UTF-8.
    EXPECT_EQ(Parse("a\xc3z\x80\xffq"), (std::vector<InputEvent>{Chr('a'), Chr('z'), Chr('q')}));
    // Alt applies to the whole decoded character, not to its first byte.
    EXPECT_EQ(Parse("\x1b\xc3\xa9"), (std::vector<InputEvent>{Key(CharKey(0x82), true)}));
}

TEST(InputParser, UnknownSequencesAreDroppedCleanly) {
    // A sequence is swallowed up to its final byte, or its tail would be typed into a form: in ESC
    // [99x the x belongs to it, and b is the next key. A control byte or a new ESC breaks it off
    // and still counts itself.
    const std::vector<Case> cases = {
        {"unknown final", "a\x1b[99xb", {Chr('a'), Chr('b')}},
        {"unknown tilde", "a\x1b[99~b", {Chr('a'), Chr('b')}},
        {"focus and paste marks", "\x1b[I\x1b[O\x1b[200~x\x1b[201~", {Chr('x')}},
        {"private reply", "\x1b[?1;2cq", {Chr('q')}},
        {"intermediate", "\x1b[2 qz", {Chr('z')}},
        {"broken off by a key", "\x1b[1;\x03" "a", {Chr(3), Chr('a')}},
        {"broken off by a sequence", "\x1b[12\x1b[A", {Ext(72)}},
        {"unfinished at the delay", "x\x1b[1;5", {Chr('x')}},
        {"unknown ss3", "\x1bOzk", {Chr('k')}},
        {"huge number", "\x1b[" + std::string(40, '1') + "~k", {Chr('k')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Parse(c.bytes), c.events);
    }
}

TEST(InputParser, MouseReports) {
    // SGR reports give column, then row, from 1: 10;5 becomes row 4, column 9. Their button 2 is
    // the right one, 1 here. The older X10 form adds 32 to each byte: 0x2a is 42, so column 10, or
    // 9 from 0. Its release code 3 names no button, hence kAllButtons.
    const std::vector<Case> cases = {
        {"sgr left press release", "\x1b[<0;10;5M\x1b[<0;10;5m", {Mouse(4, 9, 0, true), Mouse(4, 9, 0, false)}},
        {"sgr right and middle", "\x1b[<2;1;1M\x1b[<1;80;25M", {Mouse(0, 0, 1, true), Mouse(24, 79, 2, true)}},
        {"sgr drag and motion", "\x1b[<32;3;4M\x1b[<35;5;6M", {Mouse(3, 2, -1, false), Mouse(5, 4, -1, false)}},
        {"sgr with modifiers", "\x1b[<16;2;2M", {Mouse(1, 1, 0, true)}},
        {"sgr wheel up and down", "\x1b[<64;2;2M\x1b[<65;3;4M", {Wheel(1, 1, -1), Wheel(3, 2, 1)}},
        {"sgr sideways wheel dropped", "\x1b[<66;2;2M\x1b[<67;2;2Mk", {Chr('k')}},
        {"x10 press release", "\x1b[M\x20\x2a\x25\x1b[M\x23\x2a\x25", {Mouse(4, 9, 0, true), Mouse(4, 9, InputEvent::kAllButtons, false)}},
        {"x10 large column", "\x1b[M\x20\xff\x21", {Mouse(0, 222, 0, true)}},
        {"sgr missing field", "\x1b[<0;5Mk", {Chr('k')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Parse(c.bytes), c.events);
    }
}

TEST(InputParser, AltNeedsTheNextByteWithinTheDelay) {
    InputParser parser;
    // A delay above the maximum is cut down to it.
    parser.setAltDelay(100);
    EXPECT_EQ(parser.altDelay(), InputParser::kMaxAltDelayMs);
    parser.setAltDelay(20);
    std::vector<InputEvent> out;
    parser.feed("\x1b", 1000, out);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(parser.waiting());
    EXPECT_EQ(parser.deadline(), 1020);
    parser.expire(1019, out);
    EXPECT_TRUE(out.empty());
    parser.feed("x", 1010, out);  // within the delay: Alt+X
    EXPECT_EQ(out, (std::vector<InputEvent>{Ext(45, true)}));
    EXPECT_FALSE(parser.waiting());

    out.clear();
    parser.feed("\x1b", 2000, out);
    // The deadline itself counts as passed: 2000 + 20 = 2020, while 1019 above was one short of
    // 1020.
    parser.expire(2020, out);  // the delay passed: Esc, and the x after it is a plain x
    parser.feed("x", 2021, out);
    EXPECT_EQ(out, (std::vector<InputEvent>{Chr(27), Chr('x')}));

    // A sequence split over reads is joined; one that never ends is given up.
    out.clear();
    parser.feed("\x1b[" + std::string(40, '1'), 2500, out);
    parser.feed("k", 2501, out);
    // Had the parser still been inside the sequence, k would have been swallowed as its final
    // byte. Only the last event is checked, not what became of the digits.
    EXPECT_EQ(out.back(), Chr('k'));

    out.clear();
    parser.feed("\x1b[1;", 3000, out);
    // Five milliseconds later, within the 20, the rest completes ESC [1;5D.
    parser.feed("5D", 3005, out);
    EXPECT_EQ(out, (std::vector<InputEvent>{Ext(115)}));
}

}  // namespace
}  // namespace platform
