/*
 * Runs the notes editor one call at a time: EditText builds a short-lived TextEditor over the
 * caller's lines and record, while a shared Session carries the saved screen, mouse scale and
 * pending edited line to the next call. A call that opens or lays out the text draws the window
 * and turns the caller's mode into polling. Each poll handles the key delivered by the previous
 * one, moves cursor and window, repaints what changed and then reads the next key. The cursor
 * lives in the LineTable during a call and is copied back to the record before returning. Closing
 * puts back the screen that set-up saved, so set-up has to come first.
 */
#include "fields/qedits.h"

#include <algorithm>
#include <cstdlib>
#include <span>

#include "console/dosfiles.h"
#include "console/input.h"
#include "console/runtime.h"
#include "console/strings.h"
#include "console/video.h"
#include "fields/qedits_editor.h"
#include "platform/runstate.h"

namespace fields {

namespace qedits {

namespace {
constexpr int kPage = 255;  // the active page, for the scrolls
}

TextEditor::TextEditor(std::vector<std::string>& lines, EditorState& editor, Session& session)
    : lines_(lines), editor_(editor), session_(session), table_(lines) {
    limitWords();
    table_.line = editor_.line;
    table_.col = editor_.col;
    // The session outlives the table of the previous call, so a remembered line number may lie
    // past the end of this one; 0 stays valid as "none".
    table_.editedLine = std::clamp(session_.editedLine, 0, size());
}

// Every word the editor indexes with is brought into range, whatever the caller left in it.
void TextEditor::limitWords() {
    int mode, page, pageSize, rows, columns;
    console::GetVideoState(mode, page, pageSize, rows, columns);
    session_.screenRows = rows;
    // The window's corner is limited before its size, because the size limits depend on it: on a
    // 25-row screen winRow 20 leaves at most 6 rows, and winCol 60 leaves at most 21 columns.
    editor_.winRow = static_cast<int16_t>(std::clamp<int>(editor_.winRow, 1, rows));
    editor_.winCol = static_cast<int16_t>(std::clamp<int>(editor_.winCol, 1, 80));
    editor_.rows = static_cast<int16_t>(std::clamp<int>(editor_.rows, 1, rows - editor_.winRow + 1));
    editor_.width = static_cast<int16_t>(std::clamp<int>(editor_.width, 1, 81 - editor_.winCol));
    // Margin 0 means no wrapping and must not be raised to 10.
    if (editor_.margin != 0) editor_.margin = static_cast<int16_t>(std::clamp<int>(editor_.margin, 10, kMaxLineLength));
    editor_.tabWidth = std::max<int16_t>(editor_.tabWidth, 1);
    if (editor_.insertMode != 1) editor_.insertMode = -1;
    editor_.leftCol = static_cast<int16_t>(std::clamp<int>(editor_.leftCol, 1, kMaxLineLength));
    editor_.col = static_cast<int16_t>(std::clamp<int>(editor_.col, 1, kMaxLineLength));
    editor_.topLine = static_cast<int16_t>(std::clamp<int>(editor_.topLine, 1, size()));
    editor_.line = static_cast<int16_t>(std::clamp<int>(editor_.line, 1, size()));
    editor_.lastLine = static_cast<int16_t>(std::clamp<int>(editor_.lastLine, 0, size()));
}

void TextEditor::setUp() {
    editor_.result = 0;
    editor_.clicks = 0;
    session_.cursorBottom = [] {
        const int display = console::DetectMonitor();
        return display == 3 || display == 5 || display == 10 ? 7 : 12;
    }();
    session_.cellHeight = session_.screenRows == 50 && console::DosVersion() >= 1000 ? 7 : 8;
    session_.minTextCode = 32;
    session_.editedLine = table_.editedLine = 0;
    console::SetCursorShape(session_.cursorBottom - 1, session_.cursorBottom);
    console::SetCursorVisible(0);
    editor_.winRow = static_cast<int16_t>(console::CursorRow());
    editor_.winCol = static_cast<int16_t>(console::CursorColumn());
    // The corner has just been taken from the cursor, so height and width must be limited again to
    // fit from there to the screen's edge.
    limitWords();
    table_.line = editor_.line;
    table_.col = editor_.col;
    // Saved before show() draws the window; the buffer has to hold screenRows * 80 cells, the same
    // area that close() writes back.
    session_.screen.assign(static_cast<size_t>(session_.screenRows) * 80, 0);
    console::SaveArea(1, 1, session_.screenRows, 80, session_.screen);
}

// Counts the last used line even without wrapping, then again after the push, which can move text
// to further lines. The margin used is remembered, since a later re-flow from the cursor line
// needs to know the margin of the last full layout.
void TextEditor::reflowAll() {
    editor_.lastLine = static_cast<int16_t>(table_.lastNonEmpty());
    if (!wrap()) return;
    table_.overflow = false;
    table_.pushAll(editor_.margin);
    session_.oldMargin = editor_.margin;
    if (table_.overflow) editor_.result = kEditOverflow;
    editor_.lastLine = static_cast<int16_t>(table_.lastNonEmpty());
}

void TextEditor::reflowCursorLine() {
    editor_.lastLine = static_cast<int16_t>(table_.lastNonEmpty());
    if (!wrap()) return;
    table_.overflow = false;
    table_.reflow(table_.line, editor_.margin, session_.oldMargin);
    if (table_.overflow) editor_.result = kEditOverflow;
    editor_.lastLine = static_cast<int16_t>(table_.lastNonEmpty());
}

void TextEditor::show() {
    table_.line = std::clamp(table_.line, static_cast<int>(editor_.topLine), editor_.topLine + editor_.rows - 1);
    table_.line = std::clamp(table_.line, 1, size());
    table_.col = std::clamp(table_.col, static_cast<int>(editor_.leftCol), editor_.leftCol + editor_.width - 1);
    table_.col = std::clamp(table_.col, 1, kMaxLineLength);
    drawWindow();
    editor_.line = static_cast<int16_t>(table_.line);
    editor_.col = static_cast<int16_t>(table_.col);
    session_.editedLine = table_.editedLine;
}

bool TextEditor::poll(std::string& key, bool modal) {
    // Taken before the key is handled, so that redraw() can tell how far the window moved in this
    // call.
    const int oldTop = editor_.topLine, oldLeft = editor_.leftCol;
    dirtyFrom_ = 0;
    dirtyTo_ = -1;
    bool endModal = false;
    editor_.unhandled = handleKey(key, modal, endModal) ? 0 : -1;
    // Esc leaves before any drawing or reading, so the restored screen stays untouched and key
    // keeps its value.
    if (endModal) {
        close();
        return true;
    }
    // The order matters: a click may move the cursor, the window then follows it, the line left
    // behind is trimmed, and only after drawing is the cursor placed and new input awaited.
    placeClick();
    table_.line = std::clamp(table_.line, 1, size());
    table_.col = std::clamp(table_.col, 1, kMaxLineLength);
    keepCursorVisible();
    leaveEditedLine();
    redraw(oldTop, oldLeft);
    showCursor();
    editor_.line = static_cast<int16_t>(table_.line);
    editor_.col = static_cast<int16_t>(table_.col);
    session_.editedLine = table_.editedLine;
    readInput(key, modal);
    return false;
}

void TextEditor::close() {
    // An empty buffer means nothing is saved, so closing twice restores the screen only once.
    if (!session_.screen.empty()) {
        console::RestoreArea(1, 1, session_.screenRows, 80, session_.screen);
        session_.screen.clear();
        session_.screen.shrink_to_fit();
    }
    console::SetCursorVisible(0);
    editor_.line = static_cast<int16_t>(table_.line);
    editor_.col = static_cast<int16_t>(table_.col);
    session_.editedLine = table_.editedLine;
}

// Moves the window just far enough down, up or right. Going left it puts the cursor in the
// window's last column instead: with width 40 and leftCol 50, column 45 gives leftCol 6, and any
// column up to 40 gives 1.
void TextEditor::keepCursorVisible() {
    const int col = table_.col, line = table_.line;
    if (col >= editor_.leftCol + editor_.width) editor_.leftCol = static_cast<int16_t>(col - editor_.width + 1);
    if (col < editor_.leftCol) editor_.leftCol = static_cast<int16_t>(std::max(col - editor_.width + 1, 1));
    if (line >= editor_.topLine + editor_.rows) editor_.topLine = static_cast<int16_t>(line - editor_.rows + 1);
    if (line < editor_.topLine) editor_.topLine = static_cast<int16_t>(line);
}

void TextEditor::placeClick() {
    if (editor_.clicks <= 0) return;
    if (editor_.clickRow < editor_.winRow || editor_.clickRow > windowBottom()) return;
    if (editor_.clickCol < editor_.winCol || editor_.clickCol > windowRight()) return;
    table_.line = std::min(editor_.clickRow - editor_.winRow + editor_.topLine, size());
    table_.col = std::min(editor_.clickCol - editor_.winCol + editor_.leftCol, kMaxLineLength);
}

// Trailing blanks stay while the cursor is on the line, so that a blank just typed is not lost;
// they go once it stands elsewhere. Trimming may empty the line, hence the new lastLine.
void TextEditor::leaveEditedLine() {
    const int edited = table_.editedLine;
    if (edited == 0 || edited == table_.line) return;
    table_.editedLine = 0;
    table_[edited] = console::RightTrimBlanks(table_[edited]);
    editor_.lastLine = static_cast<int16_t>(table_.lastNonEmpty());
}

void TextEditor::redraw(int oldTop, int oldLeft) {
    const int top = editor_.topLine, left = editor_.leftCol;
    const bool scrolled = top != oldTop || left != oldLeft;
    // Only a move of one step in one direction can be scrolled; one line plus one column adds up
    // to 2 and repaints everything.
    if (scrolled && std::abs(top - oldTop) + std::abs(left - oldLeft) != 1) {
        drawWindow();
        return;
    }
    if (!scrolled && dirtyFrom_ > dirtyTo_) return;
    console::MouseHide();
    const int bottom = windowBottom(), right = windowRight();
    if (top == oldTop + 1) {
        console::ScrollAreaUp(editor_.winRow, editor_.winCol, bottom, right, 1, kPage);
        drawLine(top + editor_.rows - 1);
    } else if (top == oldTop - 1) {
        console::ScrollAreaDown(editor_.winRow, editor_.winCol, bottom, right, 1, kPage);
        drawLine(top);
    } else if (left == oldLeft + 1) {
        console::ScrollAreaLeft(editor_.winRow, editor_.winCol, bottom, right, 1, kPage);
        drawColumn(left + editor_.width - 1);
    } else if (left == oldLeft - 1) {
        console::ScrollAreaRight(editor_.winRow, editor_.winCol, bottom, right, 1, kPage);
        drawColumn(left);
    }
    // Changed lines are text line numbers, clipped here to the visible ones; they are drawn after
    // the scroll, which would otherwise shift them.
    for (int n = std::max(dirtyFrom_, top); n <= std::min(dirtyTo_, top + editor_.rows - 1); ++n) drawLine(n);
    console::MouseShow();
}

// Lines beyond the table's end show as blank rows, so the window never keeps stale text.
void TextEditor::drawWindow() {
    console::MouseHide();
    for (int n = editor_.topLine; n < editor_.topLine + editor_.rows; ++n) drawLine(n);
    console::MouseShow();
}

void TextEditor::drawLine(int n) {
    if (n < editor_.topLine || n >= editor_.topLine + editor_.rows) return;
    const int row = editor_.winRow + n - editor_.topLine;
    // Printing starts at the screen cursor, so its position is saved and put back around the
    // output.
    const int savedRow = console::CursorRow(), savedCol = console::CursorColumn();
    console::Locate(row, editor_.winCol);
    static const std::string kNoText;
    const std::span<const std::string> text =
        n <= size() ? std::span<const std::string>(lines_).subspan(static_cast<size_t>(n), 1)
                    : std::span<const std::string>(&kNoText, 1);
    console::PrintLines(text, 1, editor_.leftCol, editor_.width, editor_.textAttr);
    console::Locate(savedRow, savedCol);
}

// Fills the column uncovered by a sideways scroll; a line too short to reach textCol gives a
// blank. The mouse pointer must already be hidden by the caller.
void TextEditor::drawColumn(int textCol) {
    const int column = editor_.winCol + textCol - editor_.leftCol;
    for (int n = editor_.topLine; n < editor_.topLine + editor_.rows; ++n) {
        const std::string* text = n <= size() ? &table_[n] : nullptr;
        const char c = text && static_cast<size_t>(textCol) <= text->size() ? (*text)[static_cast<size_t>(textCol) - 1] : ' ';
        console::PrintAt(std::string(1, c), editor_.winRow + n - editor_.topLine, column, editor_.textAttr);
    }
}

void TextEditor::setCursorShape() {
    const int bottom = session_.cursorBottom;
    // Insert mode shows the taller cursor: with bottom 7 it spans 3 to 7, against 6 to 7 when
    // overwriting.
    console::SetCursorShape(insert() ? bottom / 2 : bottom - 1, bottom);
}

void TextEditor::showCursor() {
    console::Locate(editor_.winRow + table_.line - editor_.topLine, editor_.winCol + table_.col - editor_.leftCol);
    setCursorShape();
    console::SetCursorVisible(1);
}

void TextEditor::readInput(std::string& key, bool wait) {
    for (;;) {
        key = console::InKey();
        int status = 0, count = 0, x = 0, y = 0;
        console::MouseGetPresses(1, status, count, x, y);
        // Without a press the current pointer position is reported instead.
        if (count == 0) console::MouseGetState(x, y, status);
        editor_.clicks = static_cast<int16_t>(count);
        // Pixels count from 0 and cells from 1: at height 8, y = 17 is row 3.
        editor_.clickRow = static_cast<int16_t>(y / session_.cellHeight + 1);
        editor_.clickCol = static_cast<int16_t>(x / 8 + 1);
        // A modal call loops until a key or a press arrives; a polled one returns at once,
        // possibly with an empty key.
        if (!wait || !key.empty() || count > 0) return;
    }
}

Session& TheSession() { return platform::run().part<Session>(); }

}  // namespace qedits

void EditText(std::vector<std::string>& lines, std::string& key, int16_t& mode, EditorState& editor) {
    // At least one line must exist, since the constructor clamps line numbers to 1..size().
    if (lines.size() < 2) lines.resize(2);
    qedits::TextEditor text(lines, editor, qedits::TheSession());
    switch (mode) {
        case kEditModal:
            text.setUp();
            text.reflowAll();
            text.show();
            // A key left over from the caller must not be handled as the first editor key.
            key.clear();
            while (!text.poll(key, true)) {
            }
            return;
        case kEditOpen:
            text.setUp();
            text.reflowAll();
            break;
        case kEditReflowAll:
            text.reflowAll();
            break;
        case kEditReflowCursor:
            text.reflowCursorLine();
            break;
        case kEditPoll:
            text.poll(key, false);
            return;
        case kEditClose:
            text.close();
            mode = kEditOpen;
            return;
        default:
            return;
    }
    text.show();
    // The caller passes mode back unchanged, so its following calls poll without further setting.
    mode = kEditPoll;
    key.clear();
}

}  // namespace fields
