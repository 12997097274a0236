/*
 * Feeds printer byte strings to the interpreter and compares the pages that come back, as lines of
 * text or by their length in lines. Most checks go through one helper that flattens all pages into
 * a single list, with bold text marked by angle brackets when asked for. The cases run from plain
 * movement over page length and bold print to sequences that must leave no trace, whole or cut
 * short.
 */
#include "escp/interpreter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "escp/textgrid.h"

namespace escp {
namespace {

using ::testing::ElementsAre;
using Lines = std::vector<std::string>;
using namespace std::literals;

// Every page's lines, pages separated by a "--" line.
Lines Printed(std::string_view bytes, bool marked = false) {
    // A page without print adds no lines of its own, so a blank page between two others shows as
    // two separators in a row: "a\f\fb" gives a, --, --, b.
    Lines out;
    for (const Page& page : Interpret(bytes)) {
        if (!out.empty()) out.push_back("--");
        for (std::string& line : marked ? MarkedLines(page) : TextLines(page)) out.push_back(std::move(line));
    }
    return out;
}

TEST(Interpreter, CarriageAndPaperMovement) {
    struct Case {
        const char* what;
        std::string bytes;
        Lines lines;
    };
    // In the tab case X strikes over b in column 2 and the tab moves on to column 9, hence six
    // blanks before Y. In the code page case the last two bytes, 7F and 01, print nothing.
    const Case cases[] = {
        {"CR LF", "ab\r\ncd", {"ab", "cd"}},
        {"LF alone goes back to column 1 too", "ab\ncd", {"ab", "cd"}},
        {"CR alone prints over the line", "abc\rX", {"Xbc"}},
        {"a blank struck over keeps the character", "abc\r  d", {"abd"}},
        {"backspace and tab", "ab\bX\tY", {"aX      Y"}},
        {"form feed starts a page", "a\fb", {"a", "--", "b"}},
        {"a blank page ejected is a page", "a\f\fb", {"a", "--", "--", "b"}},
        {"feeds after the last print make no page", "a\f\r\n\x1b\r\n", {"a"}},
        {"nothing printed, no page", "\r\n\r\n", {}},
        {"the 81st character goes to the next line", std::string(81, 'x'), {std::string(80, 'x'), "x"}},
        {"code page 437 prints as it stands", "\xc4\xb3\x80\x7f\x01", {"\xc4\xb3\x80"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Printed(c.bytes), c.lines) << c.what;
}

TEST(Interpreter, PageLengthFromEscC) {
    const auto lengths = [](std::string_view bytes) {
        std::vector<int> out;
        for (const Page& page : Interpret(bytes)) out.push_back(page.length);
        return out;
    };
    // Three lines a page: the fourth line feed is past the page.
    EXPECT_EQ(Printed("\x1b" "C\x03" "1\r\n2\r\n3\r\n4"), (Lines{"1", "2", "3", "--", "4"}));
    // The byte after C is a number even when it is 1B: 27 lines, not the start of another
    // sequence. The literals are split after \x1b because C would be read as a further hex digit.
    EXPECT_THAT(lengths("\x1b" "C\x1b" "a\f\x1b" "C\x40" "b"), ElementsAre(27, 64));
    // A zero announces inches: 2 inches at six lines an inch make 12 lines. The sv suffix keeps
    // the zero byte, where a plain literal would end.
    EXPECT_THAT(lengths("\x1b" "C\x00\x02" "a"sv), ElementsAre(12));  // in inches
    EXPECT_THAT(lengths("a"), ElementsAre(kDefaultPageLength));
    EXPECT_THAT(lengths("\x1b" "C\x00\x00" "a"sv), ElementsAre(kDefaultPageLength));
    // Shortened below the line it stands on: the next line feed ends the page.
    EXPECT_EQ(Printed("1\r\n2\r\n3\x1b" "C\x02\r\n4"), (Lines{"1", "2", "3", "--", "4"}));
}

TEST(Interpreter, EmphasizedAndDoubleStrikeAreBold) {
    EXPECT_EQ(Printed("a\x1b" "Eb\x1b" "Fc\x1b" "Gd\x1b" "He", true), (Lines{"a<b>c<d>e"}));
    // The two kinds of bold are switched separately: F ends only what E began, so c stays bold
    // through G until H.
    EXPECT_EQ(Printed("\x1b" "E\x1b" "Gab\x1b" "Fc\x1b" "Hd", true), (Lines{"<abc>d"}));
    EXPECT_EQ(Printed("\x1b" "E\x1b" "Ga\x1b" "@b", true), (Lines{"<a>b"}));
    // Struck again in plain print, a bold character stays bold on paper.
    EXPECT_EQ(Printed("\x1b" "Ea\x1b" "F\ra", true), (Lines{"<a>"}));
}

TEST(Interpreter, OtherSequencesAreSkippedByTheirLengths) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // A wrong length would print leftover data or swallow the y. The K image counts 3 bytes, low
    // byte first; the * image has 2 columns of 3 bytes, so 6. In the last case the CR belongs to
    // the sequence; if it were obeyed, y would strike over x.
    const Case cases[] = {
        {"one parameter", "\x1b" "W\x01"s},
        {"two parameters", "\x1b$\x10\x00"s},
        {"nine-pin image", "\x1bK\x03\x00" "abc"s},
        {"24-pin image, three bytes a column", "\x1b*\x27\x02\x00" "abcdef"s},
        {"extended command", "\x1b(U\x01\x00\x0a"s},
        {"tab stops up to NUL", "\x1b" "D\x08\x10\x00"s},
        {"user-defined characters", "\x1b&\x00" "AA" "\x00\x01\x00" "abc"s},
        {"unknown letter takes one byte", "\x1b\r"s},
    };
    for (const Case& c : cases) EXPECT_EQ(Printed("x" + c.bytes + "y"), (Lines{"xy"})) << c.what;
}

TEST(Interpreter, SequencesCutOffByTheEndAreDropped) {
    // Some end before their length is complete, others within their data: K announces 255 bytes
    // and only "ab" follows, which must not be printed as text.
    const std::string cut[] = {"\x1b", "\x1b" "C", "\x1b" "C\x00"s, "\x1bK\x05", "\x1bK\xff\x00" "ab"s,
                               "\x1b*\x27\x02", "\x1b(U\x09", "\x1b&\x00" "AB\x00\x07"s, "\x1b" "D\x08", "\x1b" "b"};
    for (const std::string& tail : cut) EXPECT_EQ(Printed("x" + tail), (Lines{"x"})) << testing::PrintToString(tail);
}

}  // namespace
}  // namespace escp
