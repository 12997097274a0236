/*
 * Sizes and blanks the grid of cells; each resize or clear also raises the change count, by which
 * a reader notices it.
 */
#include "platform/video.h"

#include <algorithm>

namespace platform {

// The row count starts at 0 just to be set, and checked, by setRows.
VideoMemory::VideoMemory(int rows) : rows_(0) { setRows(rows); }

void VideoMemory::setRows(int rows) {
    rows_ = (rows == 43 || rows == 50) ? rows : 25;
    cells_.assign(static_cast<size_t>(rows_) * columns_, kBlank);
    ++changes_;
    // Keeps the cursor on the smaller screen: row 49 becomes 24 when 50 rows shrink to 25.
    cursor.row = std::min(cursor.row, rows_ - 1);
}

void VideoMemory::setColumns(int columns) {
    columns_ = (columns >= kColumns && columns <= kMaxColumns) ? columns : kColumns;
    cells_.assign(static_cast<size_t>(rows_) * columns_, kBlank);
    ++changes_;
    cursor.column = std::min(cursor.column, columns_ - 1);
}

void VideoMemory::clear(uint8_t attribute) {
    std::fill(cells_.begin(), cells_.end(), MakeCell(' ', attribute));
    ++changes_;
}

}  // namespace platform
