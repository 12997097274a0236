#pragma once
// The employee screen: the office's staff in EMPLOY.DB, each with eight billing-rate slots, and
// their name index EMPLOY.NDX, which the time-sheet screen and the invoice entry read.
#include <array>
#include <cstdint>
#include <string_view>

#include "datafiles/employeefile.h"
#include "forms/formscreen.h"
#include "records/nameindex.h"
#include "records/recordfile.h"

namespace records {

inline constexpr const char* kEmployeeIndexFile = "EMPLOY.NDX";
// Identifier and name as the employee index takes them; the name is padded to 26 there.
inline constexpr IndexSource kEmployeeIndexSource{static_cast<int>(kEmployeeIdAt), static_cast<int>(kEmployeeNameAt),
                                                  static_cast<int>(kEmployeeNameWidth)};

// The eight stored rates of an employee record, slot 1 first, as the bytes hold them: the
// blank value, 0, NaN or infinity included (a caller shows only a rate above 0 that is finite).
// A slot whose bytes lie past the end of a short record reads as 0.
std::array<double, kRateSlotCount> EmployeeRates(std::string_view record);

// Runs on the EMPLOY form with EMPLOY.DB bound, as the shell's action frame opened it; returns
// when the user leaves with Esc.
void EmployeeScreen(forms::FormScreen& screen);

}  // namespace records
