#pragma once
// RETTYPE.DB, the kinds of return: 18-byte records of the form RETTYPE, a code and its text.
#include "datafiles/record.h"

namespace datafiles {

inline constexpr const char* kReturnTypeForm = "RETTYPE";
inline constexpr const char* kReturnTypeFile = "RETTYPE.DB";
inline constexpr int kReturnTypeRecordLength = 18;
inline constexpr RecordSlot kReturnTypeCodeSlot{1, 5};
inline constexpr RecordSlot kReturnTypeTextSlot{6, 12};

}  // namespace datafiles
