/*
 * Unpacks stored screen images into character and attribute cells, and either draws them or writes
 * them to a buffer. An image starts with four bytes for top, left, bottom and right, followed by
 * cells in row order with runs compressed. ExpandScreenImage undoes the runs, DecodeCells adds
 * each cell's position and recolours it through ImageModeAttribute, and the two public callers
 * supply the place to store it.
 */
#include <algorithm>
#include <cstdint>
#include <vector>

#include "console/input.h"
#include "console/video.h"
#include "platform/machine.h"

namespace console {

namespace {

// Walks the cells of a stored screen image and hands each, with its attribute changed by the
// mode, to `put` with its 0-based screen position.
template <typename Put>
void DecodeCells(std::string_view image, int mode, Put put) {
    if (image.size() < 4) return;
    const auto byte = [&](size_t at) { return static_cast<uint8_t>(image[at]); };
    const int top = byte(0), left = byte(1), right = byte(3);
    const int width = right - left + 1;
    const std::vector<platform::Cell> cells = ExpandScreenImage(image);
    // With top 3, left 1 and width 80, cell 85 goes to row 2 + 1 = 3 and column 0 + 5 = 5.
    // Reversed corners expand to no cells, so a width of zero or less is never used as a divisor.
    for (size_t i = 0; i < cells.size(); ++i) {
        const auto attribute = static_cast<uint8_t>(ImageModeAttribute(platform::CellAttr(cells[i]), mode));
        put(top - 1 + static_cast<int>(i / width), left - 1 + static_cast<int>(i % width),
            platform::MakeCell(platform::CellChar(cells[i]), attribute));
    }
}

}  // namespace

std::vector<platform::Cell> ExpandScreenImage(std::string_view image) {
    std::vector<platform::Cell> cells;
    if (image.size() < 4) return cells;
    const auto byte = [&](size_t at) { return static_cast<uint8_t>(image[at]); };
    const int top = byte(0), left = byte(1), bottom = byte(2), right = byte(3);
    if (bottom < top || right < left) return cells;
    const size_t total = static_cast<size_t>(bottom - top + 1) * static_cast<size_t>(right - left + 1);
    cells.reserve(total);
    size_t at = 4;
    // Stops at the rectangle's size or at the end of the data, so a truncated image yields fewer
    // cells and surplus bytes are ignored.
    while (cells.size() < total && at + 2 <= image.size()) {
        const uint8_t character = byte(at), attribute = byte(at + 1);
        at += 2;
        if (character != 7) {
            cells.push_back(platform::MakeCell(character, attribute));
            continue;
        }
        if (at + 2 > image.size()) break;  // a run marker without its cell
        // Character 7 marks a run: its attribute byte is the number of copies minus one, and the
        // cell to repeat follows. Bytes 7, 4, 32, 31 give five cells of character 32 with
        // attribute 31; a single cell of character 7 has to be written as 7, 0, 7, attribute. The
        // cap keeps a run from spilling past the rectangle.
        const size_t copies = std::min<size_t>(attribute + 1u, total - cells.size());
        cells.insert(cells.end(), copies, platform::MakeCell(byte(at), byte(at + 1)));
        at += 2;
    }
    return cells;
}

// Bits 3 and 7 survive in every mode; only the low foreground and the background bits change. For
// 0x1E, mode 1 gives 0x0F and mode 2 gives 0x78. Modes 3 and 4 choose by the low foreground bits:
// mode 3 turns 0x10 into 0x70, and mode 4 turns 0x17 into 0x07.
int ImageModeAttribute(int attribute, int mode) {
    attribute &= 0xFF;
    const bool lowForeground = (attribute & 7) != 0;
    switch (mode) {
        case 1:
            return (attribute & 0x8F) | 7;
        case 2:
            return (attribute | 0x70) & 0xF8;
        case 3:
            return lowForeground ? (attribute & 0x8F) | 7 : attribute | 0x70;
        case 4:
            return (attribute & 7) == 7 ? attribute & 0x8F : (attribute | 0x70) & 0xF8;
        default:
            return attribute;
    }
}

void ShowScreenImage(std::string_view image, int mode) {
    MouseHide();
    auto& video = platform::machine().video;
    DecodeCells(image, mode, [&](int row, int column, platform::Cell cell) {
        if (video.contains(row, column)) video.at(row, column) = cell;
    });
    MouseShow();
}

void DecodeScreenImage(std::string_view image, std::span<platform::Cell> buffer, int mode) {
    constexpr int kColumns = platform::VideoMemory::kColumns;
    DecodeCells(image, mode, [&](int row, int column, platform::Cell cell) {
        const size_t at = static_cast<size_t>(row) * kColumns + static_cast<size_t>(column);
        // Without the column test, a cell beyond the right edge would land at the start of the
        // next buffer row.
        if (column < kColumns && at < buffer.size()) buffer[at] = cell;
    });
}

}  // namespace console
