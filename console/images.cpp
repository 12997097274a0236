#include <cstdint>

#include "console/input.h"
#include "console/video.h"
#include "platform/machine.h"

namespace console {

namespace {

// Walks the cells of a stored screen image, expanding its runs, and hands each cell with its
// 0-based screen position to `put`. Stops at the end of the image or of its rectangle.
template <typename Put>
void DecodeCells(std::string_view image, int mode, Put put) {
    if (image.size() < 4) return;
    const auto byte = [&](size_t at) { return static_cast<uint8_t>(image[at]); };
    const int top = byte(0), left = byte(1), bottom = byte(2), right = byte(3);
    if (bottom < top || right < left) return;
    const int width = right - left + 1;
    const int64_t total = static_cast<int64_t>(bottom - top + 1) * width;
    int64_t written = 0;
    size_t at = 4;
    const auto emit = [&](platform::Cell cell) {
        const auto attribute = static_cast<uint8_t>(ImageModeAttribute(platform::CellAttr(cell), mode));
        put(top - 1 + static_cast<int>(written / width), left - 1 + static_cast<int>(written % width),
            platform::MakeCell(platform::CellChar(cell), attribute));
        ++written;
    };
    while (written < total && at + 2 <= image.size()) {
        const uint8_t character = byte(at), attribute = byte(at + 1);
        at += 2;
        if (character != 7) {
            emit(platform::MakeCell(character, attribute));
            continue;
        }
        if (at + 2 > image.size()) return;  // a run marker without its cell
        const platform::Cell repeated = platform::MakeCell(byte(at), byte(at + 1));
        at += 2;
        for (int n = 0; n <= attribute && written < total; ++n) emit(repeated);
    }
}

}  // namespace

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
        if (column < kColumns && at < buffer.size()) buffer[at] = cell;
    });
}

}  // namespace console
