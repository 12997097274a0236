#pragma once
// STATUSCH.DB, the changes of status made with Change Status: 12-byte records of the form STATUSCH.
#include "datafiles/record.h"

namespace datafiles {

inline constexpr const char* kStatusChangeForm = "STATUSCH";
inline constexpr const char* kStatusChangeFile = "STATUSCH.DB";
inline constexpr int kStatusChangeRecordLength = 12;

}  // namespace datafiles
