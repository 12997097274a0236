/*
 * Turns a printer's byte stream into pages of cells. Interpret takes one byte at a time from a
 * Reader and passes printable bytes and paper movements to Paper; ESC goes to Escape, which
 * consumes the parameters from the same Reader, so that the loop resumes at the first byte after
 * the sequence. Paper keeps the position, the page length and the bold switches between calls. Its
 * finish moves the pages out and so has to be the last call.
 */
#include "escp/interpreter.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace escp {
namespace {

constexpr char kEsc = 27;
constexpr int kTabWidth = 8;
constexpr size_t kMostVerticalTabs = 16;
constexpr size_t kMostTabs = 32;

// Bytes a sequence takes after ESC and its letter; npos when cut off by the end of the stream.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool done() const { return at_ >= bytes_.size(); }
    // Callers test done() first, as no bound is checked here.
    uint8_t next() { return static_cast<uint8_t>(bytes_[at_++]); }
    size_t left() const { return bytes_.size() - at_; }
    // False (and the rest of the stream dropped) when fewer bytes are left.
    bool skip(size_t count) {
        if (count > left()) {
            at_ = bytes_.size();
            return false;
        }
        at_ += count;
        return true;
    }
    // Byte at offset from the current position, or -1 past the end.
    int peek(size_t offset) const { return offset < left() ? static_cast<uint8_t>(bytes_[at_ + offset]) : -1; }

private:
    std::string_view bytes_;
    size_t at_ = 0;
};

// Parameter bytes of the sequences with a fixed length.
int FixedParameters(uint8_t letter) {
    switch (letter) {
        case '#': case '0': case '1': case '2': case '4': case '5': case '6': case '7': case '8':
        case '9': case '<': case '=': case '>': case '@': case 'E': case 'F': case 'G': case 'H':
        case 'M': case 'O': case 'P': case 'T': case 'g': case 14: case 15:
            return 0;
        case ' ': case '!': case '%': case '+': case '-': case '/': case '3': case 'A': case 'I':
        case 'J': case 'N': case 'Q': case 'R': case 'S': case 'U': case 'W': case 'a': case 'i':
        case 'j': case 'k': case 'l': case 'p': case 'q': case 'r': case 's': case 't': case 'u':
        case 'w': case 'x': case 25:
            return 1;
        case '$': case '?': case '\\': case 'c': case 'e': case 'f':
            return 2;
        case ':': case 'X':
            return 3;
        default:
            // Escape treats this like 0: only the letter is consumed.
            return -1;
    }
}

class Paper {
public:
    std::vector<Page> finish() {
        // A blank counts as print too, so a last page of nothing but blanks is kept.
        if (printed_) pages_.push_back(std::move(page_));
        return std::move(pages_);
    }

    void character(uint8_t ch) {
        // The wrap waits for the next character, so 80 characters and a line feed advance one
        // line, not two. It has to come before line_ is used, as it may even start a new page.
        if (column_ >= kColumns) lineFeed();
        std::vector<std::vector<Cell>>& lines = page_.lines;
        if (lines.size() <= static_cast<size_t>(line_)) lines.resize(static_cast<size_t>(line_) + 1);
        std::vector<Cell>& cells = lines[static_cast<size_t>(line_)];
        if (cells.size() <= static_cast<size_t>(column_)) cells.resize(static_cast<size_t>(column_) + 1);
        Cell& cell = cells[static_cast<size_t>(column_)];
        // Printing over a character leaves both on paper: a blank marks nothing, the same
        // character struck again keeps its boldness.
        if (ch != ' ') {
            // Has to run before ch is replaced, since it compares with the old character: an A
            // struck bold and then plain stays bold, a B struck plain over it is not.
            cell.bold = (cell.ch == ch && cell.bold) || bold();
            cell.ch = ch;
        }
        ++column_;
        printed_ = true;
    }

    void carriageReturn() { column_ = 0; }
    void lineFeed() {
        column_ = 0;
        if (++line_ >= page_.length) formFeed();
    }
    void formFeed() {
        pages_.push_back(std::move(page_));
        page_ = Page{};
        // A fresh Page has the default length, so the length set by ESC "C" is carried over.
        page_.length = length_;
        line_ = 0;
        column_ = 0;
        printed_ = false;
    }
    // Column 0 or 7 goes to 8, and 8 to 16. From 72 on it stops at 80, where the next character
    // wraps.
    void tab() { column_ = std::min(kColumns, (column_ / kTabWidth + 1) * kTabWidth); }
    void backspace() {
        if (column_ > 0) --column_;
    }
    void setPageLength(int lines) {
        if (lines <= 0) return;
        // A page already longer than that ends at the next line feed.
        length_ = lines;
        // Set to 30 with line_ at 40, this page gets 41 lines: the next line feed makes line_ 41
        // and ends it, and the following page has 30.
        page_.length = std::max(lines, line_ + 1);
    }
    void reset() { emphasized_ = doubleStrike_ = false; }
    void emphasized(bool on) { emphasized_ = on; }
    void doubleStrike(bool on) { doubleStrike_ = on; }

private:
    bool bold() const { return emphasized_ || doubleStrike_; }

    std::vector<Page> pages_;
    Page page_;
    int length_ = kDefaultPageLength;
    int line_ = 0, column_ = 0;
    bool printed_ = false;
    bool emphasized_ = false, doubleStrike_ = false;
};

// Bit-image data bytes for each column of ESC "*" in density m.
size_t BytesPerColumn(int m) {
    if (m >= 32 && m <= 40) return 3;
    if (m >= 71 && m <= 73) return 6;
    return 1;
}

void Escape(Reader& in, Paper& paper) {
    if (in.done()) return;
    const uint8_t letter = in.next();
    const auto count16 = [&](size_t offset) {
        const int low = in.peek(offset), high = in.peek(offset + 1);
        // Low byte first: 44 and 1 make 300. npos stands for a count that the stream cut off.
        return low < 0 || high < 0 ? std::string::npos : static_cast<size_t>(low) + 256 * static_cast<size_t>(high);
    };
    const auto skipCounted = [&](size_t header, size_t data) {
        // Asking for one byte more than is left makes skip drop the rest; adding the header to
        // npos would wrap to a small number.
        if (data == std::string::npos) in.skip(in.left() + 1);
        else in.skip(header + data);
    };
    switch (letter) {
        case 'C': {
            const int n = in.peek(0);
            if (n < 0) return;
            if (n > 0) {
                in.skip(1);
                paper.setPageLength(n);
            } else if (const int inches = in.peek(1); inches >= 0) {
                in.skip(2);
                // 0 and then 11 gives 66 lines.
                paper.setPageLength(inches * 6);
            } else {
                in.skip(2);
            }
            return;
        }
        case '@': paper.reset(); return;
        case 'E': paper.emphasized(true); return;
        case 'F': paper.emphasized(false); return;
        case 'G': paper.doubleStrike(true); return;
        case 'H': paper.doubleStrike(false); return;
        case 'K': case 'L': case 'Y': case 'Z': skipCounted(2, count16(0)); return;
        case '^': {  // nine-pin images: two bytes a column
            const size_t columns = count16(1);
            skipCounted(3, columns == std::string::npos ? columns : 2 * columns);
            return;
        }
        case '*': {
            const int m = in.peek(0);
            const size_t columns = count16(1);
            // The header is m and the two count bytes: m 33 with 10 columns skips 3 + 30 bytes.
            skipCounted(3, m < 0 || columns == std::string::npos ? std::string::npos : columns * BytesPerColumn(m));
            return;
        }
        case '(': skipCounted(3, count16(1)); return;
        case '&': {  // user-defined characters n..m, each a0 a1 a2 and 3 × a1 bytes
            const int first = in.peek(1), last = in.peek(2);
            if (!in.skip(3) || first < 0 || last < 0) return;
            // An int counter lets the loop end when last is 255. Each peek(1) reads the a1 of the
            // character now at the front: 9 skips 3 + 27 bytes.
            for (int ch = first; ch <= last; ++ch) {
                const int width = in.peek(1);
                if (width < 0 || !in.skip(3 + 3 * static_cast<size_t>(width))) return;
            }
            return;
        }
        case 'B': case 'D': case 'b': {  // a list of stops ended by NUL
            size_t most = letter == 'D' ? kMostTabs : kMostVerticalTabs;
            if (letter == 'b' && !in.skip(1)) return;
            // Without a NUL the list ends after the most stops allowed, and what follows is read
            // as ordinary print again.
            while (!in.done() && most-- > 0)
                if (in.next() == 0) return;
            return;
        }
        default: {
            const int parameters = FixedParameters(letter);
            if (parameters > 0) in.skip(static_cast<size_t>(parameters));
            return;
        }
    }
}

}  // namespace

std::vector<Page> Interpret(std::string_view bytes) {
    Reader in(bytes);
    Paper paper;
    while (!in.done()) {
        const uint8_t byte = in.next();
        switch (byte) {
            case '\r': paper.carriageReturn(); break;
            // A vertical tab moves just one line, as no stops are stored.
            case '\n': case 11: paper.lineFeed(); break;
            case 12: paper.formFeed(); break;
            case '\t': paper.tab(); break;
            case 8: paper.backspace(); break;
            case kEsc: Escape(in, paper); break;
            default:
                // Other control bytes and 127 leave no mark and do not move the column.
                if (byte >= 32 && byte != 127) paper.character(byte);
        }
    }
    return paper.finish();
}

}  // namespace escp
