#include "fields/qedits_reflow.h"

#include <gtest/gtest.h>

namespace fields {
namespace {

// A table of `size` lines (element 0 unused) holding `text` from line 1 on.
std::vector<std::string> Table(int size, std::vector<std::string> text) {
    std::vector<std::string> lines(static_cast<size_t>(size) + 1);
    for (size_t i = 0; i < text.size(); ++i) lines[i + 1] = text[i];
    return lines;
}

std::vector<std::string> Shown(const std::vector<std::string>& lines) {
    std::vector<std::string> out(lines.begin() + 1, lines.end());
    while (!out.empty() && out.back().empty()) out.pop_back();
    return out;
}

// The characters of a text without its blanks and paragraph ends: what no re-flow may change.
std::string Letters(const std::string& text) {
    std::string out;
    for (const char c : text)
        if (c != ' ' && c != '\x14') out += c;
    return out;
}

TEST(QeditsSpacing, SentenceEndsBlanksAndWords) {
    EXPECT_EQ(SpacingAfter("end."), 2);
    EXPECT_EQ(SpacingAfter("why?"), 2);
    EXPECT_EQ(SpacingAfter("so!"), 2);
    EXPECT_EQ(SpacingAfter("word"), 1);
    EXPECT_EQ(SpacingAfter("a,"), 1);
    EXPECT_EQ(SpacingAfter("word "), 0);
    EXPECT_EQ(SpacingAfter(""), 0);
}

TEST(QeditsReflow, LongTextWithParagraphEndsAtMargin39) {
    const std::string para1 =
        "The client called about the extension for the partnership return and asked whether the "
        "estimated payments can still be made.";
    const std::string para2 = "Send the engagement letter.";
    const std::string para3 = "Supercalifragilisticexpialidocious-and-then-some-more-letters here";
    std::string text = para1 + "\x14" + para2 + "\x14\x14" + para3 + "\x14";
    auto lines = Table(20, {text});
    LineTable table(lines);
    table.pushAll(39);
    EXPECT_FALSE(table.overflow);
    const std::vector<std::string> expected{
        "The client called about the extension",
        "for the partnership return and asked",
        "whether the estimated payments can",
        "still be made.",
        "Send the engagement letter.",
        "",
        "Supercalifragilisticexpialidocious-and-",
        "then-some-more-letters here",
    };
    EXPECT_EQ(Shown(lines), expected);
    std::string all;
    for (const auto& line : lines) {
        EXPECT_LE(line.size(), 39u);
        EXPECT_EQ(line.find('\x14'), std::string::npos);
        all += line;
    }
    EXPECT_EQ(Letters(all), Letters(text));
}

TEST(QeditsReflow, PushJoinsTheNextLineWithSpacingAndCarriesTheCursor) {
    struct Case {
        std::vector<std::string> before;
        int col;  // cursor on line 1
        std::vector<std::string> after;
        int line, colAfter;
    };
    const Case cases[] = {
        // last word goes down in front of the next line, one blank after a word
        {{"aaaa bbbb cccc", "dddd"}, 3, {"aaaa bbbb", "cccc dddd"}, 1, 3},
        // two blanks after a sentence end
        {{"aaaa bbbb end.", "dddd"}, 3, {"aaaa bbbb", "end.  dddd"}, 1, 3},
        // the cursor in the moved word goes down with it
        {{"aaaa bbbb cccc", "dddd"}, 13, {"aaaa bbbb", "cccc dddd"}, 2, 3},
        // a next line starting with a blank is another paragraph: the word gets a line of its own
        {{"aaaa bbbb cccc", " dddd"}, 1, {"aaaa bbbb", "cccc", " dddd"}, 1, 1},
        // the push runs down the paragraph
        {{"aaaa bbbb cccc", "dddd eeeeee"}, 1, {"aaaa bbbb", "cccc dddd", "eeeeee"}, 1, 1},
        // a word longer than the margin breaks at the margin; indentation is no break point
        {{"   abcdefghijklmnop"}, 1, {"   abcdefg", "hijklmnop"}, 1, 1},
    };
    for (const Case& c : cases) {
        auto lines = Table(6, c.before);
        LineTable table(lines);
        table.col = c.col;
        table.push(1, 10);
        EXPECT_EQ(Shown(lines), c.after) << c.before[0];
        EXPECT_EQ(table.line, c.line) << c.before[0];
        EXPECT_EQ(table.col, c.colAfter) << c.before[0];
    }
}

TEST(QeditsReflow, PushNeverDropsTextAtTheEndOfTheTable) {
    // No line left below: the long line stays as it is.
    auto lines = Table(2, {"x", "aaaa bbbb cccc"});
    LineTable table(lines);
    table.push(2, 10);
    EXPECT_TRUE(table.overflow);
    EXPECT_EQ(lines[2], "aaaa bbbb cccc");
    // A new line would push out the last one, which holds text.
    auto full = Table(3, {"aaaa bbbb cccc", " next", "last"});
    LineTable fullTable(full);
    fullTable.push(1, 10);
    EXPECT_TRUE(fullTable.overflow);
    EXPECT_EQ(Shown(full), (std::vector<std::string>{"aaaa bbbb cccc", " next", "last"}));
}

TEST(QeditsReflow, PullBringsUpOneWordOnTheStartLine) {
    struct Case {
        const char* name;
        std::vector<std::string> before;
        int margin, oldMargin;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {"single word fits", {"aaaa bb", "cccc dddd eeee"}, 14, 14, {"aaaa bb cccc", "dddd eeee"}},
        {"two words would fit: a deliberate break", {"aaaa", "bb cc dd"}, 14, 14, {"aaaa", "bb cc dd"}},
        {"nothing fits", {"aaaa bbbb", "cccccc"}, 14, 14, {"aaaa bbbb", "cccccc"}},
        {"the emptied line goes, the next one is tested again",
         {"aa", "bbb", "cc dd"}, 14, 14, {"aa bbb", "cc dd"}},
        {"lines below fill without the test",
         {"aaaa bbb", "cccc dd", "ee ff gg"}, 14, 14, {"aaaa bbb cccc", "dd ee ff gg"}},
        {"blank line ends the paragraph", {"aaaa", "", "bbbb"}, 14, 14, {"aaaa", "", "bbbb"}},
        {"indented line ends the paragraph", {"aaaa", " bbbb"}, 14, 14, {"aaaa", " bbbb"}},
        {"spacing after a sentence end", {"aaaa end.", "bbb cccc"}, 14, 14, {"aaaa end.  bbb", "cccc"}},
        {"grown margin: tested against the old one, filled to the new one",
         {"aaaa bbbb", "cccc dddd", "eeee"}, 30, 10, {"aaaa bbbb cccc dddd eeee"}},
        {"grown margin, but short line under the old one too",
         {"aa", "bb cc"}, 30, 10, {"aa", "bb cc"}},
    };
    for (const Case& c : cases) {
        auto lines = Table(6, c.before);
        LineTable table(lines);
        table.pull(1, c.margin, c.oldMargin);
        EXPECT_EQ(Shown(lines), c.after) << c.name;
    }
}

TEST(QeditsReflow, PullCarriesTheCursorUp) {
    auto lines = Table(4, {"aaaa bb", "cccc dddd"});
    LineTable table(lines);
    table.line = 2;
    table.col = 3;  // inside "cccc"
    table.pull(1, 14, 14);
    EXPECT_EQ(table.line, 1);
    EXPECT_EQ(table.col, 11);
    table.line = 2;
    table.col = 2;  // inside "dddd", which stays
    lines[3] = "x";
    table.pull(2, 9, 9);
    EXPECT_EQ(Shown(lines), (std::vector<std::string>{"aaaa bb cccc", "dddd x"}));
    EXPECT_EQ(table.line, 2);
    EXPECT_EQ(table.col, 2);
}

TEST(QeditsReflow, LineInsertAndDeleteKeepTheTableSizeAndTheLastLine) {
    auto lines = Table(3, {"a", "b"});
    LineTable table(lines);
    table.line = 2;
    table.editedLine = 2;
    EXPECT_TRUE(table.insertLine(1, "new"));
    EXPECT_EQ(Shown(lines), (std::vector<std::string>{"new", "a", "b"}));
    EXPECT_EQ(table.line, 3);
    EXPECT_EQ(table.editedLine, 3);
    EXPECT_FALSE(table.insertLine(1, "lost?"));
    EXPECT_EQ(lines.size(), 4u);
    table.deleteLine(3);
    EXPECT_EQ(Shown(lines), (std::vector<std::string>{"new", "a"}));
    EXPECT_EQ(table.editedLine, 0);
    EXPECT_EQ(table.textSize(), 6);
}

}  // namespace
}  // namespace fields
