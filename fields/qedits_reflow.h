#pragma once
// The notes editor's line table: line edits that keep the cursor on its text, and word-wrap re-flow.
#include <string>
#include <vector>

namespace fields {

constexpr char kParagraphEnd = 20;
constexpr int kMaxLineLength = 255;

// Blanks put after a text before the next word: 2 after a sentence end, 0 after a blank or nothing.
int SpacingAfter(const std::string& text);
// 1-based column of the first non-blank character; 0 for a blank line.
int FirstNonBlank(const std::string& text);

// A view of the caller's table (elements 1..N, element 0 unused) with the cursor riding on it:
// every change below moves `line` and `col` (and `editedLine`) with the text they stand on.
class LineTable {
public:
    explicit LineTable(std::vector<std::string>& lines) : lines_(lines) {}

    int size() const { return static_cast<int>(lines_.size()) - 1; }
    std::string& operator[](int n) { return lines_[static_cast<size_t>(n)]; }
    const std::string& operator[](int n) const { return lines_[static_cast<size_t>(n)]; }
    int lastNonEmpty() const;
    // Length of the text as the form stores it: every line up to the last non-empty one plus its end mark.
    long textSize() const;

    // Inserts a line before `at`, dropping the last one. Refused (false) when the last line holds text.
    bool insertLine(int at, std::string text);
    // Removes line `at`; the lines below move up and the last becomes empty.
    void deleteLine(int at);

    // Breaks lines longer than the margin, or holding a paragraph end, from `from` down the paragraph.
    void push(int from, int margin);
    // Fills lines from `from` down the paragraph with words of the lines below (after deletions).
    void pull(int from, int margin, int oldMargin);
    // push then pull: what every deletion needs.
    void reflow(int from, int margin, int oldMargin);
    // Lays out the whole text: every non-empty line starts a push.
    void pushAll(int margin);

    int line = 1, col = 1;
    int editedLine = 0;     // line whose trailing blanks go when the cursor leaves it; 0 none
    bool overflow = false;  // some text had no line left to flow into

private:
    std::vector<std::string>& lines_;
};

}  // namespace fields
