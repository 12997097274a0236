/*
 * Turns video memory into the escape sequences and UTF-8 text that show it on a terminal.
 * BuildFrame copies the screen out of the machine, and StampFrame gives a cheap value to compare
 * before doing so. ScreenWriter::render then sends what differs from the frame it remembers. It
 * also remembers the terminal's rendition, cursor position and shape, so each string it returns
 * has to reach the terminal whole and in order; after other output there, invalidate is needed.
 * PlainScreen keeps no such state and writes a complete screen.
 */
#include "platform/termoutput.h"

#include <algorithm>

#include "platform/cp437.h"
#include "platform/machine.h"

namespace platform {
namespace {

// BIOS colour numbers have blue in bit 0 and red in bit 2; ANSI the other way round.
int Ansi(int bios) { return ((bios & 1) << 2) | (bios & 2) | ((bios & 4) >> 2); }

int CursorShape(const TextCursor& cursor) {
    // A cursor of a few lines at the bottom of the cell is an underline; anything taller a block.
    return (cursor.endLine - cursor.startLine >= 3 || cursor.startLine <= 2) ? 1 : 3;
}

}  // namespace

// The machine is const, so the read-only cells() is chosen and taking a frame does not raise the
// change count.
Frame BuildFrame(const Machine& machine) {
    Frame frame;
    frame.rows = machine.video.rows();
    frame.columns = machine.video.columns();
    frame.cells.assign(machine.video.cells().begin(), machine.video.cells().end());
    frame.cursor = machine.video.cursor;
    return frame;
}

// The cursor is a public field that can move without raising the change count, so it is compared
// by itself. A new column count needs no field, because setColumns raises the count.
FrameStamp StampFrame(const Machine& machine) { return {machine.video.changes(), machine.video.rows(), machine.video.cursor}; }

bool ScreenWriter::Visible(uint8_t attribute, bool colour) {
    if (colour) return true;
    // The monochrome adapter shows nothing for black on black, in any intensity or blink.
    return (attribute & 0x07) != 0 || (attribute & 0x70) == 0x70;
}

std::string ScreenWriter::Rendition(uint8_t attribute, bool colour) {
    // Starts with a reset, so nothing of the previous attribute, such as blink or underline,
    // carries over.
    std::string sgr = "\x1b[0";
    const int fg = attribute & 0x07, bg = (attribute >> 4) & 0x07;
    if (colour) {
        // Bright foregrounds use the 90s. Attribute 0x1E has foreground 6 with the bright bit and
        // background 1, so it gives 93 and 44, yellow on blue.
        sgr += ';' + std::to_string(((attribute & 0x08) ? 90 : 30) + Ansi(fg));
        sgr += ';' + std::to_string(40 + Ansi(bg));
    } else {
        if (attribute & 0x08) sgr += ";1";
        // Monochrome keeps just the distinctions that adapter had: 0x70 is reverse, foreground 1
        // is underline, and 0x09 is bold and underlined.
        if (bg == 7 && fg == 0) sgr += ";7";
        else if (fg == 1) sgr += ";4";
    }
    if (attribute & 0x80) sgr += ";5";
    return sgr + 'm';
}

std::string PlainScreen(const Frame& frame, bool colour) {
    // The colours are set before the clear, because many terminals fill the cleared screen with
    // the current background.
    std::string out = ScreenWriter::Rendition(0x07, colour) + "\x1b[H\x1b[2J";
    int attribute = 0x07;
    for (int row = 0; row < frame.rows; ++row) {
        const auto first = frame.cells.begin() + static_cast<std::ptrdiff_t>(row) * frame.columns;
        int end = frame.columns;  // blanks in the cleared screen's colours need not be written
        while (end > 0 && first[end - 1] == MakeCell(' ', 0x07)) --end;
        if (end == 0) continue;
        out += "\x1b[" + std::to_string(row + 1) + "H";
        for (int column = 0; column < end; ++column) {
            const Cell cell = first[column];
            if (CellAttr(cell) != attribute) {
                attribute = CellAttr(cell);
                // The attribute is tracked across rows as well, so a sequence is written only
                // where it changes.
                out += ScreenWriter::Rendition(static_cast<uint8_t>(attribute), colour);
            }
            AppendUtf8(out, ScreenWriter::Visible(CellAttr(cell), colour) ? Cp437ToUnicode(CellChar(cell)) : U' ');
        }
    }
    // The reset comes last, so that whatever is written next starts with the terminal's own
    // colours.
    out += "\x1b[0m\x1b[" + std::to_string(frame.cursor.row + 1) + ';' + std::to_string(frame.cursor.column + 1) + 'H';
    return out;
}

void ScreenWriter::moveTo(std::string& out, int row, int column) {
    // An unknown position is -1 and matches no cell, so it forces a real move. Neighbouring cells
    // written one after another need none.
    if (row == row_ && column == column_) return;
    out += "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(column + 1) + 'H';
    row_ = row;
    column_ = column;
}

void ScreenWriter::renderNotice(std::string& out, const Frame& frame, int terminalRows, int terminalColumns) {
    const std::string text = "Please enlarge the terminal to " + std::to_string(frame.columns) + " x " +
                             std::to_string(frame.rows) + " (now " + std::to_string(terminalColumns) + " x " +
                             std::to_string(terminalRows) + ")";
    out += Rendition(0x07, colour_) + "\x1b[2J";
    attribute_ = 0x07;
    row_ = column_ = -1;
    moveTo(out, std::max(0, terminalRows / 2), 0);
    // Cut one short of the width, so the text never fills the last column; a terminal of one
    // column or less gets no text.
    out += text.substr(0, static_cast<size_t>(std::max(terminalColumns - 1, 0)));
    column_ = -1;
    noticeShown_ = true;
    // The frame is no longer on the terminal, so the next render that fits must repaint it in
    // full.
    valid_ = false;
}

std::string ScreenWriter::render(const Frame& frame, int terminalRows, int terminalColumns) {
    std::string out;
    const bool fits = terminalRows >= frame.rows && terminalColumns >= frame.columns;
    if (!fits) {
        if (!noticeShown_ || valid_ || terminalRows != shownRows_) {
            if (cursorShown_) out += "\x1b[?25l";
            cursorShown_ = false;
            renderNotice(out, frame, terminalRows, terminalColumns);
            shownRows_ = terminalRows;
        }
        return out;
    }
    // A remembered frame of another shape cannot be compared cell by cell, so any change of size
    // repaints too.
    const bool full = !valid_ || frame.rows != shownRows_ || frame.columns != shownColumns_ || shown_.size() != frame.cells.size();
    if (full) {
        out += Rendition(0x07, colour_) + "\x1b[2J";  // the clear paints in that background
        attribute_ = 0x07;
        row_ = column_ = -1;
        shown_.assign(frame.cells.size(), 0);
    }
    bool hidden = false;
    for (int row = 0; row < frame.rows; ++row) {
        for (int column = 0; column < frame.columns; ++column) {
            const size_t at = static_cast<size_t>(row) * frame.columns + column;
            const Cell cell = frame.cells[at];
            if (!full && cell == shown_[at]) continue;
            // Holds for this one attribute alone: a blank with another background still has to be
            // painted.
            if (full && CellChar(cell) == ' ' && CellAttr(cell) == 0x07) continue;  // the clear made it
            if (!hidden && cursorShown_) {
                out += "\x1b[?25l";  // no cursor flying over the update
                cursorShown_ = false;
            }
            hidden = true;
            moveTo(out, row, column);
            const uint8_t attribute = CellAttr(cell);
            // Unchanged cells are skipped without touching attribute_, which follows what the
            // terminal was last sent and not the cell to the left.
            if (attribute != attribute_) {
                out += Rendition(attribute, colour_);
                attribute_ = attribute;
            }
            AppendUtf8(out, Visible(attribute, colour_) ? Cp437ToUnicode(CellChar(cell)) : U' ');
            // Auto-wrap is off; the cursor stays on the last column there.
            column_ = column + 1 < frame.columns ? column + 1 : -1;
        }
    }
    shown_ = frame.cells;
    shownRows_ = frame.rows;
    shownColumns_ = frame.columns;
    valid_ = true;
    noticeShown_ = false;

    const TextCursor& cursor = frame.cursor;
    // A cursor outside the frame is treated as hidden, so moveTo never gets a position off the
    // screen.
    const bool wantCursor = cursor.visible && cursor.row >= 0 && cursor.row < frame.rows && cursor.column >= 0 &&
                            cursor.column < frame.columns;
    if (wantCursor) {
        moveTo(out, cursor.row, cursor.column);
        const int shape = CursorShape(cursor);
        if (shape != cursorShape_) {
            out += "\x1b[" + std::to_string(shape) + " q";
            cursorShape_ = shape;
        }
        // The cursor returns only after the cells are painted and it stands in its place.
        if (!cursorShown_) out += "\x1b[?25h";
        cursorShown_ = true;
    } else if (cursorShown_) {
        out += "\x1b[?25l";
        cursorShown_ = false;
    }
    return out;
}

}  // namespace platform
