#pragma once
// The block scan of a whole record file, and the fields the screens read past their forms. The
// records layer speaks the data files' own terms: their names, lengths and places (datafiles/).
#include <string_view>

#include "datafiles/record.h"
#include "platform/files.h"

namespace records {

using namespace datafiles;
using platform::kScanBlockBytes;
using platform::ScanRecords;

// The text of a record's bytes with blanks and NUL bytes trimmed at both ends, as the screens
// compare identifiers and numbers.
std::string_view TrimmedField(std::string_view bytes);
// The text with the blanks at its end removed, as the screens copy a name or identifier.
std::string_view WithoutTrailingBlanks(std::string_view text);

}  // namespace records
