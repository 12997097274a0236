#pragma once
// ERCODE.DBF, the error log: a 25-byte record for each failure the program met.
#include "datafiles/record.h"

namespace datafiles {

inline constexpr const char* kErrorLogFile = "ERCODE.DBF";
inline constexpr int kErrorLogRecordLength = 25;

}  // namespace datafiles
