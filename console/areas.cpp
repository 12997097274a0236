/*
 * Recolours, saves, restores, frames and scrolls rectangles of character cells directly in the
 * machine's video memory. Callers give 1-based inclusive coordinates that may reach past the
 * screen. Area clips them to 0-based half-open bounds for everything but the frame, whose cells go
 * through Put and its own screen check. Saving and restoring share ForEachBuffered, so the same
 * coordinates give each cell the same buffer index both ways. Apart from video memory the
 * functions share no state.
 */
#include <algorithm>
#include <cstdint>

#include "console/input.h"
#include "console/video.h"
#include "platform/machine.h"

namespace console {

namespace {

platform::VideoMemory& Video() { return platform::machine().video; }

// A rectangle in 1-based inclusive coordinates and the part of it that lies on the screen
// (0-based, half-open).
struct Area {
    int top, left, bottom, right;
    int row0, column0, rowEnd, columnEnd;

    // The given corners are kept beside the clipped ones because buffer positions count off-screen
    // cells too. On a 25 by 80 screen, Area(0, 79, 3, 85) covers rows 0 to 2 and columns 78 and
    // 79, yet its width() is 7.
    Area(int t, int l, int b, int r) : top(t), left(l), bottom(b), right(r) {
        const auto& video = Video();
        row0 = std::max(t, 1) - 1;
        column0 = std::max(l, 1) - 1;
        rowEnd = std::min(b, video.rows());
        columnEnd = std::min(r, video.columns());
    }
    // Also true when right is less than left or bottom less than top, since clipping then puts the
    // end at or before the start.
    bool empty() const { return row0 >= rowEnd || column0 >= columnEnd; }
    int64_t width() const { return static_cast<int64_t>(right) - left + 1; }
    // Index of a screen cell (0-based) in a buffer laid out with `stride` cells per rectangle row.
    int64_t index(int row, int column, int64_t stride) const {
        // For Area(0, 79, 3, 85) and stride 7, the first visible cell (0, 78) has index 7: entries
        // 0 to 6 belong to the row above the screen. Clipping makes row + 1 at least top and
        // column + 1 at least left, so the index is not negative for a visited cell.
        return (row + 1 - static_cast<int64_t>(top)) * stride + (column + 1 - left);
    }
};

// Calls visit(cell, index) for each on-screen cell whose buffer index lies in 0..size - 1.
template <typename Visit>
void ForEachBuffered(const Area& area, int64_t stride, size_t size, Visit visit) {
    // width() is positive for any area that is not empty, so the stride test matters for a width
    // handed in by a caller; a negative stride would lead to negative indexes.
    if (area.empty() || stride <= 0) return;
    for (int row = area.row0; row < area.rowEnd; ++row) {
        for (int column = area.column0; column < area.columnEnd; ++column) {
            const int64_t at = area.index(row, column, stride);
            // With a stride no smaller than the rectangle's width the index only grows, so the
            // first one past the end finishes the walk. A short buffer thus leaves the remaining
            // cells unvisited instead of being overrun.
            if (at >= static_cast<int64_t>(size)) return;
            visit(Video().at(row, column), static_cast<size_t>(at));
        }
    }
}

// Hides the mouse pointer for as long as the object lives. It has to be a named local declared
// before the first cell is touched; the destructor then shows the pointer on early returns as
// well.
class HiddenPointer {
public:
    HiddenPointer() { MouseHide(); }
    ~HiddenPointer() { MouseShow(); }
};

void Put(int row, int column, uint8_t character, int attribute) {
    auto& video = Video();
    if (!video.contains(row - 1, column - 1)) return;
    platform::Cell& cell = video.at(row - 1, column - 1);
    // The attribute is cut to its low byte before the comparison, so any value with the same low
    // byte as kKeepAttribute keeps the cell's colours and changes the character alone.
    const auto attr = static_cast<uint8_t>(attribute & 0xFF);
    cell = platform::MakeCell(character, attr == kKeepAttribute ? platform::CellAttr(cell) : attr);
}

bool ActivePage(int page) { return page == 0 || page == 255; }

platform::Cell Blanked(platform::Cell cell) { return platform::MakeCell(' ', platform::CellAttr(cell)); }

}  // namespace

void PaintArea(int top, int left, int bottom, int right, int attribute) {
    HiddenPointer hidden;
    const Area area(top, left, bottom, right);
    if (area.empty()) return;
    for (int row = area.row0; row < area.rowEnd; ++row) {
        for (int column = area.column0; column < area.columnEnd; ++column) {
            platform::Cell& cell = Video().at(row, column);
            // There is no kKeepAttribute case here: whatever the low byte is, it becomes the new
            // attribute, and the characters stay.
            cell = platform::MakeCell(platform::CellChar(cell), static_cast<uint8_t>(attribute & 0xFF));
        }
    }
}

void SaveArea(int top, int left, int bottom, int right, std::span<platform::Cell> buffer) {
    HiddenPointer hidden;
    const Area area(top, left, bottom, right);
    ForEachBuffered(area, area.width(), buffer.size(),
                    [&](platform::Cell& cell, size_t at) { buffer[at] = cell; });
}

void RestoreArea(int top, int left, int bottom, int right, std::span<const platform::Cell> buffer) {
    HiddenPointer hidden;
    const Area area(top, left, bottom, right);
    ForEachBuffered(area, area.width(), buffer.size(),
                    [&](platform::Cell& cell, size_t at) { cell = buffer[at]; });
}

std::vector<platform::Cell> SaveScreen() {
    // The size is fixed at 2,000 cells, 80 to a row, so row 2 column 1 is entry 80. On a larger
    // screen, cells outside 25 by 80 are not saved, and RestoreScreen expects this same layout.
    std::vector<platform::Cell> screen(25 * 80);
    SaveArea(1, 1, 25, 80, screen);
    return screen;
}

void RestoreScreen(std::span<const platform::Cell> screen) { RestoreArea(1, 1, 25, 80, screen); }

// Cuts a rectangle out of an image whose rows are imageWidth cells long, with image[0] landing at
// (top, left). For rows 5 to 6, columns 10 to 19 and an imageWidth of 80, the cell at row 6,
// column 10 takes image[80].
void RestoreAreaFromImage(int top, int left, int bottom, int right, int imageWidth,
                          std::span<const platform::Cell> image) {
    HiddenPointer hidden;
    const Area area(top, left, bottom, right);
    ForEachBuffered(area, imageWidth, image.size(), [&](platform::Cell& cell, size_t at) { cell = image[at]; });
}

namespace {

// Coordinates beyond 16 bits lie far off the screen either way; bounding them keeps the
// arithmetic below from overflowing.
int Bounded(int value) { return std::clamp(value, -32768, 32767); }

}  // namespace

void DrawFrame(int top, int left, int bottom, int right, int style, int attribute) {
    top = Bounded(top), left = Bounded(left), bottom = Bounded(bottom), right = Bounded(right);
    // A frame needs at least three rows and three columns; anything smaller draws nothing.
    if (bottom - top < 2 || right - left < 2) return;
    // Corners top-left, top-right, bottom-left, bottom-right, then horizontal and vertical.
    static constexpr uint8_t kStyles[4][6] = {
        {218, 191, 192, 217, 196, 179},
        {201, 187, 200, 188, 205, 186},
        {213, 184, 212, 190, 205, 179},
        {214, 183, 211, 189, 196, 186},
    };
    uint8_t parts[6];
    if (style >= 1 && style <= 4) {
        std::copy(std::begin(kStyles[style - 1]), std::end(kStyles[style - 1]), parts);
    } else {
        // Any other style is itself the character for all six parts, cut to its low byte: 42 draws
        // the frame in asterisks.
        std::fill(std::begin(parts), std::end(parts), static_cast<uint8_t>(style & 0xFF));
    }
    // Only the part of the edge that lies on the screen is visited.
    const auto& video = Video();
    // The corners are left out here and drawn last. With left 70 and right 90 on 80 columns the
    // loop runs from 71 to 80, and Put drops the parts that fall outside.
    const int firstColumn = std::max(left + 1, 1), lastColumn = std::min(right - 1, video.columns());
    for (int column = firstColumn; column <= lastColumn; ++column) {
        Put(top, column, parts[4], attribute);
        Put(bottom, column, parts[4], attribute);
    }
    const int firstRow = std::max(top + 1, 1), lastRow = std::min(bottom - 1, video.rows());
    for (int row = firstRow; row <= lastRow; ++row) {
        Put(row, left, parts[5], attribute);
        Put(row, right, parts[5], attribute);
    }
    Put(top, left, parts[0], attribute);
    Put(top, right, parts[1], attribute);
    Put(bottom, left, parts[2], attribute);
    Put(bottom, right, parts[3], attribute);
}

namespace {

// Moves the content of the rectangle `count` cells the way (rowStep, columnStep) points; the cells
// uncovered get a blank and keep their attribute.
void Scroll(int top, int left, int bottom, int right, int count, int page, int rowStep, int columnStep) {
    const Area area(top, left, bottom, right);
    if (!ActivePage(page) || count <= 0 || area.empty()) return;
    // Moving by the full visible height or width already blanks everything, so a larger count adds
    // nothing, and the limit keeps the subtraction of the offsets below from overflowing.
    count = std::min(count, rowStep != 0 ? area.rowEnd - area.row0 : area.columnEnd - area.column0);
    const int rows = rowStep * count, columns = columnStep * count;
    auto& video = Video();
    // Cells are walked against the movement, so each is read before it is overwritten.
    for (int i = 0; i < area.rowEnd - area.row0; ++i) {
        // Scrolling down by 1 starts at the bottom row, which takes the row above it before that
        // row changes; starting at the top would copy the first row all the way down.
        const int row = rows > 0 ? area.rowEnd - 1 - i : area.row0 + i;
        for (int j = 0; j < area.columnEnd - area.column0; ++j) {
            const int column = columns > 0 ? area.columnEnd - 1 - j : area.column0 + j;
            const int fromRow = row - rows, fromColumn = column - columns;
            const bool inside = fromRow >= area.row0 && fromRow < area.rowEnd && fromColumn >= area.column0 &&
                                fromColumn < area.columnEnd;
            platform::Cell& cell = video.at(row, column);
            // Whole cells move, attributes included. A source outside the visible part counts as
            // blank, even if it lies inside the rectangle the caller gave.
            cell = inside ? video.at(fromRow, fromColumn) : Blanked(cell);
        }
    }
}

}  // namespace

// Each of the four directions passes one step of -1 or 1 and one of 0. A count of zero or less
// leaves the area as it is rather than clearing it.
void ScrollAreaUp(int top, int left, int bottom, int right, int count, int page) {
    Scroll(top, left, bottom, right, count, page, -1, 0);
}

void ScrollAreaDown(int top, int left, int bottom, int right, int count, int page) {
    Scroll(top, left, bottom, right, count, page, 1, 0);
}

void ScrollAreaLeft(int top, int left, int bottom, int right, int count, int page) {
    Scroll(top, left, bottom, right, count, page, 0, -1);
}

void ScrollAreaRight(int top, int left, int bottom, int right, int count, int page) {
    Scroll(top, left, bottom, right, count, page, 0, 1);
}

}  // namespace console
