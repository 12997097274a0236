#pragma once
// EMPLOY.DB, the office's staff: 374-byte records of the form EMPLOY, each with eight
// billing-rate slots; slot j is meant for work code 0j.
#include <cstddef>

#include "datafiles/record.h"

namespace datafiles {

inline constexpr const char* kEmployeeForm = "EMPLOY";
inline constexpr const char* kEmployeeFile = "EMPLOY.DB";
inline constexpr int kEmployeeRecordLength = 374;
inline constexpr size_t kEmployeeIdAt = 1, kEmployeeIdWidth = 4;
inline constexpr size_t kEmployeeNameAt = 7, kEmployeeNameWidth = 24;
inline constexpr RecordSlot kEmployeeIdSlot{kEmployeeIdAt, kEmployeeIdWidth};
inline constexpr RecordSlot kEmployeeNameSlot{kEmployeeNameAt, kEmployeeNameWidth};

// The rate slots follow one another to the end of the record; within slot j (1..8), which
// starts at RateSlotAt(j): the rate (8-byte little-endian real), the work description, the
// work code.
inline constexpr int kRateSlotCount = 8;
inline constexpr size_t kRateSlotsAt = 94, kRateSlotLength = 35;
inline constexpr size_t kSlotRateAt = 0, kSlotRateWidth = 8;
inline constexpr size_t kSlotDescriptionAt = 8, kSlotDescriptionWidth = 25;
inline constexpr size_t kSlotCodeAt = 33, kSlotCodeWidth = 2;

constexpr size_t RateSlotAt(int slot) { return kRateSlotsAt + kRateSlotLength * static_cast<size_t>(slot - 1); }

}  // namespace datafiles
