#pragma once
// RETNUM.DB, the return-number counter: record 1 holds the last number issued.
#include "datafiles/record.h"

namespace datafiles {

inline constexpr const char* kReturnNumberForm = "RETNUM";
inline constexpr const char* kReturnNumberFile = "RETNUM.DB";
inline constexpr int kReturnNumberLength = 4;

}  // namespace datafiles
