#pragma once
// Text-mode video memory: the single source of truth for what the screen shows.
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

// One cell as the video adapter stores it: character in the low byte, attribute in the high byte.
using Cell = uint16_t;
constexpr Cell MakeCell(uint8_t character, uint8_t attribute) {
    return static_cast<Cell>(character | (attribute << 8));
}
constexpr uint8_t CellChar(Cell cell) { return static_cast<uint8_t>(cell & 0xFF); }
constexpr uint8_t CellAttr(Cell cell) { return static_cast<uint8_t>(cell >> 8); }

struct TextCursor {
    int row = 0;     // 0-based
    int column = 0;  // 0-based
    int startLine = 6;  // cursor shape in scan lines, as the BIOS keeps it
    int endLine = 7;
    bool visible = true;
    bool operator==(const TextCursor&) const = default;
};

class VideoMemory {
public:
    // The columns of the text modes; a wide one (for lines longer than a screen) has up to
    // kMaxColumns.
    static constexpr int kColumns = 80;
    static constexpr int kMaxColumns = 512;
    static constexpr Cell kBlank = MakeCell(' ', 0x07);

    explicit VideoMemory(int rows = 25);

    int rows() const { return rows_; }
    int columns() const { return columns_; }
    // 25, 43 or 50; anything else is taken as 25. The screen is cleared.
    void setRows(int rows);
    // kColumns to kMaxColumns; anything else is taken as kColumns. The screen is cleared.
    void setColumns(int columns);

    bool contains(int row, int column) const {
        return row >= 0 && row < rows_ && column >= 0 && column < columns_;
    }
    // 0-based; callers check `contains` first. Writable access counts as a change.
    Cell& at(int row, int column) {
        ++changes_;
        return cells_[static_cast<size_t>(row) * columns_ + column];
    }
    Cell at(int row, int column) const { return cells_[static_cast<size_t>(row) * columns_ + column]; }
    std::span<Cell> cells() {
        ++changes_;
        return cells_;
    }
    std::span<const Cell> cells() const { return cells_; }
    void clear(uint8_t attribute = 0x07);
    // Grows with every writable access, so an unchanged count means an unchanged screen and an
    // idle back end has nothing to copy or compare.
    uint64_t changes() const { return changes_; }

    TextCursor cursor;

private:
    int rows_;
    int columns_ = kColumns;
    std::vector<Cell> cells_;
    uint64_t changes_ = 0;
};

}  // namespace platform
