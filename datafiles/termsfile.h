#pragma once
// INVTERM.DB, the invoice terms: 37-byte records of the form INVTERM, a code and its text.
#include "datafiles/record.h"

namespace datafiles {

inline constexpr const char* kTermsForm = "INVTERM";
inline constexpr const char* kTermsFile = "INVTERM.DB";
inline constexpr int kTermsRecordLength = 37;
inline constexpr RecordSlot kTermsCodeSlot{1, 1};
inline constexpr RecordSlot kTermsTextSlot{2, 35};

}  // namespace datafiles
