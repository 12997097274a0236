#include "console/video.h"

#include <algorithm>

#include "console/input.h"
#include "console/state.h"
#include "platform/machine.h"

namespace console {

namespace {

constexpr int kColour = 7;      // VGA with an analog colour display
constexpr int kMonochrome = 1;  // MDA

platform::VideoMemory& Video() { return platform::machine().video; }

// Writes characters into video memory as one run from a linear cell offset, as a write into the
// adapter's memory would: past column 80 it goes on in the next row; outside the screen nothing.
void WriteRun(int64_t offset, std::string_view text, int attribute) {
    auto cells = Video().cells();
    const auto attr = static_cast<uint8_t>(attribute & 0xFF);
    const auto first = static_cast<size_t>(std::clamp<int64_t>(-offset, 0, static_cast<int64_t>(text.size())));
    for (size_t i = first; i < text.size(); ++i) {
        const int64_t at = offset + static_cast<int64_t>(i);
        if (at >= static_cast<int64_t>(cells.size())) break;
        platform::Cell& cell = cells[static_cast<size_t>(at)];
        const auto character = static_cast<uint8_t>(text[i]);
        cell = platform::MakeCell(character, attr == kKeepAttribute ? platform::CellAttr(cell) : attr);
    }
}

int64_t Offset(int row, int column) {
    return (static_cast<int64_t>(row) - 1) * Video().columns() + (static_cast<int64_t>(column) - 1);
}

int64_t CursorOffset() {
    const auto& cursor = Video().cursor;
    return static_cast<int64_t>(cursor.row) * Video().columns() + cursor.column;
}

// Characters start..start + width - 1 of the text, blank where the text has none. No row is
// wider than the whole screen.
std::string Slice(std::string_view text, int start, int width) {
    width = std::min(width, static_cast<int>(Video().cells().size()));
    std::string out(static_cast<size_t>(std::max(width, 0)), ' ');
    for (int i = 0; i < width; ++i) {
        const int64_t at = static_cast<int64_t>(start) - 1 + i;
        if (at >= 0 && at < static_cast<int64_t>(text.size())) out[static_cast<size_t>(i)] = text[static_cast<size_t>(at)];
    }
    return out;
}

int DisplayClass(int display) {
    if (display > 0) return display;
    if (display < -11) return 0;
    static constexpr int kClassOfCode[] = {0, 1, 1, 2, 1, 3, 1, 3, 3, 3, 3, 3};
    return kClassOfCode[-display];
}

}  // namespace

int DetectMonitor() {
    detail::ModuleState& state = detail::State();
    const bool colour = platform::machine().backend().colour();
    // A machine keeps its display; a code found for another one does not count.
    if (state.displayCode == 0 || state.detectedColour != colour) {
        state.displayCode = colour ? kColour : kMonochrome;
        state.detectedColour = colour;
    }
    return state.displayCode;
}

void GetVideoState(int& mode, int& page, int& pageSize, int& rows, int& columns) {
    const bool colour = detail::ColourDisplay();
    rows = Video().rows();
    columns = Video().columns();
    mode = colour ? 3 : 7;
    page = 0;
    // The BIOS rounds the page up to whole 256-byte units (4096 for 80 × 25).
    pageSize = (rows * columns * 2 + 255) / 256 * 256;
}

void SetScreenRows(int rows) { Video().setRows(rows); }

int DisplayColumns() {
    return std::clamp(platform::machine().backend().displayColumns(), platform::VideoMemory::kColumns,
                      platform::VideoMemory::kMaxColumns);
}

void SetScreenColumns(int columns) { Video().setColumns(columns); }

void PrintAtCursor(const std::string& text, int attribute) {
    MouseHide();
    WriteRun(CursorOffset(), text, attribute);
    MouseShow();
}

void PrintAt(const std::string& text, int row, int column, int attribute) {
    WriteRun(Offset(row, column), text, attribute);
}

void PrintAtForDisplay(const std::string& text, int attribute, int display, int row, int column) {
    // Only the adapter's own segment is shown: monochrome memory for class 1, colour for 2 and 3.
    bool shown = false;
    switch (DisplayClass(display)) {
        case 1:
            shown = !detail::ColourDisplay();
            break;
        case 2:
        case 3:
            shown = detail::ColourDisplay();
            break;
    }
    if (shown) WriteRun(Offset(row, column), text, attribute);
}

void PrintLines(std::span<const std::string> lines, int count, int start, int width, int attribute) {
    PrintLinesOnPage(lines, count, start, width, attribute, 0);
}

void PrintLinesOnPage(std::span<const std::string> lines, int count, int start, int width, int attribute,
                      int page) {
    if (page != 0 && page != -1) return;  // only page 0 exists, and it is the active one
    const size_t n = std::min(lines.size(), static_cast<size_t>(std::max(count, 0)));
    const int64_t first = CursorOffset();
    for (size_t i = 0; i < n; ++i) {
        WriteRun(first + static_cast<int64_t>(i) * Video().columns(), Slice(lines[i], start, width),
                 attribute);
    }
}

void PrintFixedLines(std::string_view table, int elementLength, int count, int start, int width,
                     int attribute) {
    if (elementLength <= 0) return;
    const int64_t first = CursorOffset();
    const size_t length = static_cast<size_t>(elementLength);
    for (int i = 0; i < count; ++i) {
        const size_t at = static_cast<size_t>(i) * length;
        if (at >= table.size()) break;
        WriteRun(first + static_cast<int64_t>(i) * Video().columns(),
                 Slice(table.substr(at, length), start, width), attribute);
    }
}

void SplitAttribute(int attribute, int& foreground, int& background) {
    foreground = (attribute & 15) + ((attribute & 0x80) ? 16 : 0);
    background = (attribute & 0x70) / 16;
}

}  // namespace console
