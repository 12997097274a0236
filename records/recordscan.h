#pragma once
// A whole record file read front to back in large blocks, one read per block rather than one
// per record, for the screens that look through every return or time sheet.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace records {

inline constexpr int64_t kScanBlockBytes = int64_t{1} << 20;

// Calls visit(recordNumber, bytes) for the whole records 1..count of the open file number, in
// order, each `recordLength` bytes long; visit returns false to end the scan early.
template <typename Visit>
void ScanRecords(int fileNumber, int recordLength, int32_t count, Visit&& visit) {
    if (recordLength < 1 || count < 1) return;
    const int64_t perBlock = std::max<int64_t>(1, kScanBlockBytes / recordLength);
    for (int64_t first = 0; first < count; first += perBlock) {
        const int64_t records = std::min<int64_t>(perBlock, count - first);
        const std::string block = platform::files().readBlock(fileNumber, first * recordLength, records * recordLength);
        const int64_t whole = static_cast<int64_t>(block.size()) / recordLength;
        for (int64_t k = 0; k < whole; ++k) {
            const std::string_view record(block.data() + k * recordLength, static_cast<size_t>(recordLength));
            if (!visit(static_cast<int32_t>(first + k + 1), record)) return;
        }
        if (whole < records) return;  // the file got shorter while it was read
    }
}

// Where a field stands in a record that a screen reads past its form.
struct RecordSlot {
    size_t offset, width;
    std::string_view of(std::string_view record) const { return record.substr(offset, width); }
};

// The text of a record's bytes with blanks and NUL bytes trimmed at both ends, as the screens
// compare identifiers and numbers.
std::string_view TrimmedField(std::string_view bytes);
// The text with the blanks at its end removed, as the screens copy a name or identifier.
std::string_view WithoutTrailingBlanks(std::string_view text);

}  // namespace records
