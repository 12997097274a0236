#pragma once
// Video memory to terminal bytes: only the cells that differ from the last frame, in one string,
// code page 437 shown as Unicode, BIOS attributes as ANSI colours (or monochrome renditions).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/video.h"

namespace platform {

class Machine;

// What the terminal is to show: video memory and the cursor. The mouse pointer is the
// terminal's own; one of ours drawn into the cells would hide the character under it.
struct Frame {
    int rows = 25;
    int columns = VideoMemory::kColumns;
    std::vector<Cell> cells;  // rows × columns
    TextCursor cursor;
};
Frame BuildFrame(const Machine& machine);
// The frame written from the top of a cleared plain terminal, each row with its colours, the
// cursor left where the frame has it: the screen a program given the terminal starts on.
std::string PlainScreen(const Frame& frame, bool colour);

// What a frame is made of, cheaply compared: equal stamps give equal frames.
struct FrameStamp {
    uint64_t changes = 0;  // of video memory
    int rows = 0;
    TextCursor cursor;
    bool operator==(const FrameStamp&) const = default;
};
FrameStamp StampFrame(const Machine& machine);

class ScreenWriter {
public:
    explicit ScreenWriter(bool colour) : colour_(colour) {}

    // The bytes that bring a terminal of the given size from the last frame to this one. A
    // terminal smaller than the frame gets a notice to enlarge it instead.
    std::string render(const Frame& frame, int terminalRows, int terminalColumns);
    // The next render repaints everything (a new or resized terminal, or one given back).
    void invalidate() {
        valid_ = false;
        cursorShape_ = -1;
        cursorShown_ = true;
    }
    bool colour() const { return colour_; }

    // The select-graphic-rendition sequence of an attribute.
    static std::string Rendition(uint8_t attribute, bool colour);
    // The glyph of a cell as the terminal shows it (monochrome hides invisible attributes).
    static bool Visible(uint8_t attribute, bool colour);

private:
    void moveTo(std::string& out, int row, int column);
    void renderNotice(std::string& out, const Frame& frame, int terminalRows, int terminalColumns);

    bool colour_;
    bool valid_ = false;
    bool noticeShown_ = false;
    std::vector<Cell> shown_;
    int shownRows_ = 0, shownColumns_ = 0;
    int attribute_ = -1;  // the terminal's current rendition, -1 unknown
    int row_ = -1, column_ = -1;  // the terminal's cursor, -1 unknown
    int cursorShape_ = -1;  // DECSCUSR value last sent
    bool cursorShown_ = true;
};

}  // namespace platform
