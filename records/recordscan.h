#pragma once
// The block scan of a whole record file, and the fields the screens read past their forms.
#include <string_view>

#include "platform/files.h"

namespace records {

using platform::kScanBlockBytes;
using platform::ScanRecords;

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
