#pragma once
// The employee screen: the office's staff in EMPLOY.DB (374-byte records), each with eight
// billing-rate slots, and their name index EMPLOY.NDX, which the time-sheet screen and the
// invoice entry read. Slot j is meant for work code 0j.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "forms/formscreen.h"
#include "records/nameindex.h"

namespace records {

inline constexpr const char* kEmployeeFile = "EMPLOY.DB";
inline constexpr const char* kEmployeeIndexFile = "EMPLOY.NDX";
constexpr int kEmployeeRecordLength = 374;
inline constexpr size_t kEmployeeIdAt = 1, kEmployeeIdWidth = 4;
inline constexpr size_t kEmployeeNameAt = 7, kEmployeeNameWidth = 24;
// Identifier and name as the employee index takes them; the name is padded to 26 there.
inline constexpr IndexSource kEmployeeIndexSource{static_cast<int>(kEmployeeIdAt), static_cast<int>(kEmployeeNameAt),
                                                  static_cast<int>(kEmployeeNameWidth)};

// The rate slots follow one another to the end of the record; within slot j (1..8), which
// starts at kRateSlotsAt + kRateSlotLength * (j - 1): the rate (8-byte little-endian real),
// the work description, the work code.
constexpr int kRateSlotCount = 8;
inline constexpr size_t kRateSlotsAt = 94, kRateSlotLength = 35;
inline constexpr size_t kSlotRateAt = 0, kSlotRateWidth = 8;
inline constexpr size_t kSlotDescriptionAt = 8, kSlotDescriptionWidth = 25;
inline constexpr size_t kSlotCodeAt = 33, kSlotCodeWidth = 2;

constexpr size_t RateSlotAt(int slot) { return kRateSlotsAt + kRateSlotLength * static_cast<size_t>(slot - 1); }

// The eight stored rates of an employee record, slot 1 first, as the bytes hold them: the
// blank value, 0, NaN or infinity included (a caller shows only a rate above 0 that is finite).
// A slot whose bytes lie past the end of a short record reads as 0.
std::array<double, kRateSlotCount> EmployeeRates(std::string_view record);

// Runs on the EMPLOY form with EMPLOY.DB bound, as the shell's action frame opened it; returns
// when the user leaves with Esc.
void EmployeeScreen(forms::FormScreen& screen);

}  // namespace records
