#pragma once
// STATUS.DB, the status codes a return goes through: 37-byte records of the form STATUS, a code
// and its text.
#include "datafiles/record.h"

namespace datafiles {

inline constexpr const char* kStatusForm = "STATUS";
inline constexpr const char* kStatusFile = "STATUS.DB";
inline constexpr int kStatusRecordLength = 37;
inline constexpr RecordSlot kStatusCodeSlot{1, 1};
inline constexpr RecordSlot kStatusTextSlot{2, 35};

}  // namespace datafiles
