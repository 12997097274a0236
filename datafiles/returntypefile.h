#pragma once
// RETTYPE.DB, the kinds of return: 18-byte records of the form RETTYPE.
#include "datafiles/record.h"

namespace datafiles {

inline constexpr const char* kReturnTypeForm = "RETTYPE";
inline constexpr const char* kReturnTypeFile = "RETTYPE.DB";
inline constexpr int kReturnTypeRecordLength = 18;

}  // namespace datafiles
