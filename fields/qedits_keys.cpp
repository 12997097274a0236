// The keys of the notes editor.
#include <algorithm>
#include <string_view>

#include "console/input.h"
#include "console/runtime.h"
#include "console/strings.h"
#include "console/timing.h"
#include "console/video.h"
#include "fields/qedits_editor.h"
#include "platform/keyboard.h"

namespace fields::qedits {

namespace {

constexpr std::string_view kDelimiters = " ^*()[]-=+,.<>/\\";
constexpr int kHighlightAttr = 112;

// Word moves count a position beyond the end of the line as a delimiter.
bool IsDelimiter(const std::string& text, int position) {
    // Positions count from 1 and must not be lower. The length test comes first because it keeps
    // the index inside the text.
    return position > static_cast<int>(text.size()) ||
           kDelimiters.find(text[static_cast<size_t>(position) - 1]) != std::string_view::npos;
}

std::string WithoutLeadingBlanks(const std::string& text) {
    return text.substr(std::min(static_cast<size_t>(console::LeadingBlankCount(text)), text.size()));
}

int Length(const std::string& text) { return static_cast<int>(text.size()); }

}  // namespace

template <typename Change>
void TextEditor::changeText(Change change) {
    // The whole table is copied so that a change touching many lines, such as a re-flow, can be
    // undone in one step, cursor included.
    const std::vector<std::string> before = lines_;
    const int line = table_.line, col = table_.col, edited = table_.editedLine;
    table_.overflow = false;
    change();
    // Cursor moves made by the change stay in force when no text differs; backspace() beyond the
    // end of a line relies on this.
    if (lines_ == before) return;
    const long textSize = table_.textSize();
    // Both cases restore text and cursor, but they report different results, and the bell rings
    // for the size limit alone.
    if (table_.overflow || textSize > kTextLimit) {
        lines_ = before;
        table_.line = line;
        table_.col = col;
        table_.editedLine = edited;
        if (table_.overflow) {
            editor_.result = kEditOverflow;
        } else {
            editor_.result = kEditTextFull;
            console::Beep();
        }
        return;
    }
    // Above 31487 (32767 less 1280) the change is kept and the bell merely warns.
    if (textSize > kTextLimit - kTextReserve) {
        editor_.result = kEditTextFull;
        console::Beep();
    }
    editor_.changed = -1;
    editor_.lastLine = static_cast<int16_t>(table_.lastNonEmpty());
    table_.editedLine = table_.line;
    for (int n = 1; n <= size(); ++n)
        if (lines_[static_cast<size_t>(n)] != before[static_cast<size_t>(n)]) markDirty(n);
}

void TextEditor::markDirty(int n) {
    if (dirtyFrom_ > dirtyTo_) {
        dirtyFrom_ = dirtyTo_ = n;
        return;
    }
    dirtyFrom_ = std::min(dirtyFrom_, n);
    dirtyTo_ = std::max(dirtyTo_, n);
}

bool TextEditor::handleKey(const std::string& key, bool modal, bool& endModal) {
    // An empty key returns before the Ctrl+P state is reset, so polls without input leave that
    // state waiting for the next real key.
    if (key.empty()) return true;
    const bool literal = session_.minTextCode == 0;
    session_.minTextCode = 32;
    if (key[0] == '\0' && key.size() >= 2) {
        const int scan = static_cast<uint8_t>(key[1]);
        switch (scan) {
            case platform::scan::kShiftTab: backTab(); break;
            case platform::scan::kUp: moveVertical(-1, scan); break;
            case platform::scan::kDown: moveVertical(1, scan); break;
            case platform::scan::kLeft: moveLeft(); break;
            case platform::scan::kRight: moveRight(); break;
            case platform::scan::kCtrlLeft: wordLeft(); break;
            case platform::scan::kCtrlRight: wordRight(); break;
            case platform::scan::kHome: {
                // Home alternates: with the first non-blank at column 5, column 12 goes to 5, then
                // to 1, then to 5 again. A blank line gives first 0 and column 1.
                const int first = FirstNonBlank(current());
                table_.col = first == 0 || table_.col == first ? 1 : first;
                break;
            }
            case platform::scan::kEnd:
                // Leaves the same spacing after the text that backspace() puts between two joined
                // lines.
                table_.col = std::min(Length(current()) + SpacingAfter(current()) + 1, kMaxLineLength);
                break;
            case platform::scan::kCtrlHome: table_.line = editor_.topLine; break;
            case platform::scan::kCtrlEnd: table_.line = std::min(editor_.topLine + editor_.rows - 1, size()); break;
            case platform::scan::kPgUp: pageUp(); break;
            case platform::scan::kPgDn: pageDown(); break;
            case platform::scan::kCtrlPgUp:
                table_.line = table_.col = 1;
                editor_.topLine = editor_.leftCol = 1;
                break;
            case platform::scan::kCtrlPgDn: {
                const int last = table_.lastNonEmpty();
                if (editor_.topLine + editor_.rows - 1 < size() && last > 0) {
                    table_.line = last;
                    table_.col = std::min(Length(table_[last]) + 1, kMaxLineLength);
                }
                break;
            }
            case platform::scan::kIns: toggleInsert(); break;
            case platform::scan::kDel: deleteCharacter(); break;
            default: return false;
        }
        return true;
    }
    const int code = static_cast<uint8_t>(key[0]);
    // After Ctrl+P a control code is typed as a character instead of being obeyed; codes from 32
    // up are typed anyway.
    if (literal || code >= 32) {
        typeCharacter(code);
        return true;
    }
    switch (code) {
        case 8: backspace(); break;
        case 9: tab(); break;
        case 13: enter(); break;
        case 14: insertEmptyLine(); break;
        case 16: session_.minTextCode = 0; break;
        case 25: deleteLineAtCursor(); break;
        case 27:
            // When polled, Esc is reported as unhandled, which leaves its meaning to the caller.
            if (!modal) return false;
            endModal = true;
            break;
        default: return false;
    }
    return true;
}

void TextEditor::typeCharacter(int code) {
    const int length = Length(current());
    if (length >= kMaxLineLength || table_.col >= kMaxLineLength) return;
    // Wrapping would push words to a line below, and the last line has none, so typing stops once
    // its length reaches the margin.
    if (insert() && wrap() && table_.line == size() && length >= editor_.margin) return;
    changeText([&] {
        std::string& text = current();
        const size_t at = static_cast<size_t>(table_.col) - 1;
        // A cursor beyond the text is bridged with blanks: typing x at column 5 of "ab" gives
        // "ab", two blanks and x.
        if (text.size() < at) text.resize(at, ' ');
        if (insert() || at == text.size())
            text.insert(at, 1, static_cast<char>(code));
        else
            text[at] = static_cast<char>(code);
        ++table_.col;
        // Overwriting does not lengthen a line inside the margin, so it wraps just when the new
        // character lies past it: with margin 60, a character at column 61 leaves the cursor at
        // 62, and 61 exceeds 60.
        if (wrap() && (insert() || table_.col - 1 > editor_.margin)) table_.push(table_.line, editor_.margin);
    });
}

void TextEditor::backspace() {
    if (table_.col > 1) {
        changeText([&] {
            // The step back is part of the change, so undoing the change undoes it too. Beyond the
            // end of the text it is all that happens.
            --table_.col;
            std::string& text = current();
            const size_t at = static_cast<size_t>(table_.col) - 1;
            if (at >= text.size()) return;
            if (insert()) {
                text.erase(at, 1);
                if (wrap()) table_.reflow(table_.line, editor_.margin, session_.oldMargin);
            } else if (at + 1 == text.size()) {
                // In overwrite mode the rest of the line keeps its columns: the last character is
                // removed, an inner one becomes a blank.
                text.erase(at);
            } else {
                text[at] = ' ';
            }
        });
        return;
    }
    if (table_.line == 1) return;
    const int previous = table_.line - 1;
    const int spacing = SpacingAfter(table_[previous]);
    // Without wrapping the joined line has to fit by itself; with wrapping, reflow() spreads it
    // over several lines.
    if (!wrap() && Length(table_[previous]) + spacing + Length(current()) > kMaxLineLength) return;
    changeText([&] {
        std::string joined = table_[previous] + std::string(static_cast<size_t>(spacing), ' ') + current();
        // Worked out before the previous line is replaced, as it needs the old length: "abc" and
        // "def" joined with spacing 1 put the cursor at column 5, on the d.
        table_.col = Length(table_[previous]) + spacing + 1;
        table_[previous] = std::move(joined);
        table_.line = previous;
        table_.deleteLine(previous + 1);
        if (wrap()) table_.reflow(previous, editor_.margin, session_.oldMargin);
    });
}

void TextEditor::enter() {
    if (table_.line >= size()) return;
    // A split needs a free line, so it is done while the last line is empty. Otherwise, and in
    // overwrite mode, Enter just moves down.
    if (insert() && table_[size()].empty()) {
        changeText([&] {
            std::string& text = current();
            const size_t at = std::min(static_cast<size_t>(table_.col) - 1, text.size());
            std::string tail = console::RightTrimBlanks(text.substr(at));
            // The tail gets the indent of its line: splitting three blanks and "abc def" before
            // the d leaves "def" with three blanks as well. Inside the leading blanks just those
            // before the cursor are added, since the tail still has the others.
            const size_t indent = std::min(static_cast<size_t>(console::LeadingBlankCount(text)), at);
            if (!tail.empty()) tail.insert(0, indent, ' ');
            text = console::RightTrimBlanks(text.substr(0, at));
            table_.insertLine(table_.line + 1, std::move(tail));
        });
    }
    const int first = FirstNonBlank(current());
    ++table_.line;
    if (first != 0) table_.col = first;
}

void TextEditor::tab() {
    const int width = editor_.tabWidth;
    // Stops lie one past the multiples of the width: with width 8, columns 1 to 8 go to 9 and
    // column 9 goes to 17. The cap can put the target at or before the cursor, and then nothing
    // happens.
    const int target = std::min((table_.col + width - 1) / width * width + 1, kMaxLineLength - width);
    if (target <= table_.col || (wrap() && target > editor_.margin)) return;
    const int length = Length(current());
    if (!insert() || table_.col > length) {
        table_.col = target;
        return;
    }
    if (length + target - table_.col > kMaxLineLength) return;
    changeText([&] {
        current().insert(static_cast<size_t>(table_.col) - 1, static_cast<size_t>(target - table_.col), ' ');
        table_.col = target;
        if (wrap()) table_.push(table_.line, editor_.margin);
    });
}

void TextEditor::backTab() {
    const int width = editor_.tabWidth;
    // The stop before the cursor: with width 8, column 10 goes to 9 and column 9 to 1. In insert
    // mode within the text, the characters from that stop up to the cursor are removed.
    const int target = table_.col > 1 ? (table_.col - 2) / width * width + 1 : 1;
    if (!insert() || table_.col > Length(current())) {
        table_.col = target;
        return;
    }
    changeText([&] {
        current().erase(static_cast<size_t>(target) - 1, static_cast<size_t>(table_.col - target));
        table_.col = target;
        if (wrap()) table_.reflow(table_.line, editor_.margin, session_.oldMargin);
    });
}

void TextEditor::deleteLineAtCursor() {
    if (table_.line > table_.lastNonEmpty()) return;
    const int row = editor_.winRow + table_.line - editor_.topLine;
    // Painting is confined to the window; the tick keeps the highlight visible before the line
    // goes.
    if (row >= editor_.winRow && row <= windowBottom()) {
        console::PaintArea(row, editor_.winCol, row, windowRight(), kHighlightAttr);
        console::WaitTicks(1);
    }
    changeText([&] { table_.deleteLine(table_.line); });
    // The line below may read the same as the one deleted; the highlight must go all the same.
    markDirty(table_.line);
}

void TextEditor::insertEmptyLine() {
    const int line = table_.line;
    changeText([&] {
        // Sets the cursor on the new empty line if insertLine() reports success; the column stays.
        if (table_.insertLine(line, std::string())) table_.line = line;
    });
}

void TextEditor::deleteCharacter() {
    const int line = table_.line;
    if (table_.col <= Length(current())) {
        changeText([&] {
            current().erase(static_cast<size_t>(table_.col) - 1, 1);
            if (wrap()) table_.reflow(line, editor_.margin, session_.oldMargin);
        });
        return;
    }
    if (line >= table_.lastNonEmpty()) return;
    const std::string next = WithoutLeadingBlanks(table_[line + 1]);
    if (!wrap() && table_.col - 1 + Length(next) > kMaxLineLength) return;
    changeText([&] {
        std::string& text = current();
        // The cursor is past the end here, so this pads and never cuts: "abc" with the cursor at
        // column 6 becomes "abc", two blanks and the next line's text.
        text.resize(static_cast<size_t>(table_.col) - 1, ' ');
        text += next;
        table_.deleteLine(line + 1);
        if (wrap()) table_.reflow(line, editor_.margin, session_.oldMargin);
    });
}

int TextEditor::stepsFor(int scan) {
    // A waiting repeat of the same key is taken out and counted as a second step, so a held key
    // moves two places for each redraw.
    if (console::PeekKey() != -scan) return 1;
    console::InKey();
    return 2;
}

void TextEditor::moveVertical(int step, int scan) {
    table_.line = std::clamp(table_.line + step * stepsFor(scan), 1, size());
}

void TextEditor::moveLeft() {
    const int steps = stepsFor(platform::scan::kLeft);
    if (table_.col > 1) {
        table_.col = std::max(table_.col - steps, 1);
    } else if (wrap() && table_.line > 1) {
        --table_.line;
        table_.col = editor_.margin;
    }
}

void TextEditor::moveRight() {
    const int target = table_.col + stepsFor(platform::scan::kRight);
    // With margin 60, a double step from column 59 aims at 61 and so goes to column 1 of the next
    // line.
    if (wrap() && target > editor_.margin && table_.line < size()) {
        ++table_.line;
        table_.col = 1;
    } else {
        table_.col = std::min(target, kMaxLineLength);
    }
}

void TextEditor::wordLeft() {
    if (table_.col == 1) {
        if (table_.line > 1) {
            --table_.line;
            table_.col = std::max(Length(current()), 1);
        }
        return;
    }
    const std::string& text = current();
    // Starts left of the cursor, skips delimiters, then the word: in "one two", column 8 goes to 5
    // and column 5 goes to 1.
    int position = table_.col - 1;
    while (position >= 1 && IsDelimiter(text, position)) --position;
    while (position >= 1 && !IsDelimiter(text, position)) --position;
    table_.col = position + 1;
}

void TextEditor::wordRight() {
    const std::string& text = current();
    const int length = Length(text);
    // Passes the rest of the word, then the delimiters after it: in "one two", column 1 goes to 5.
    // From 5 the scan runs off the end and moves to the next line, or to column 8 when no text
    // follows below.
    int position = table_.col;
    while (position <= length && !IsDelimiter(text, position)) ++position;
    while (position <= length && IsDelimiter(text, position)) ++position;
    if (position > length && table_.line < table_.lastNonEmpty()) {
        ++table_.line;
        table_.col = 1;
    } else {
        table_.col = std::min(position, kMaxLineLength);
    }
}

void TextEditor::pageUp() {
    if (editor_.topLine <= 1) return;
    const int top = std::max(editor_.topLine - editor_.rows, 1);
    table_.line -= editor_.topLine - top;
    editor_.topLine = static_cast<int16_t>(top);
}

void TextEditor::pageDown() {
    int top = editor_.topLine + editor_.rows;
    // Near the end the window stops with the last line at its bottom: with 100 lines and 20 rows,
    // topLine 61 gives 81. A table shorter than the window gives 1.
    if (editor_.topLine > size() - 2 * editor_.rows) top = std::max(size() - editor_.rows + 1, 1);
    table_.line = std::clamp(table_.line + top - editor_.topLine, 1, size());
    editor_.topLine = static_cast<int16_t>(top);
}

void TextEditor::toggleInsert() {
    editor_.insertMode = insert() ? 1 : -1;
    setCursorShape();
}

}  // namespace fields::qedits
