#pragma once
// The eight work codes of WORKCO.DB: record j is meant for code 0j, whose billing rate is slot j
// of every employee. The employee and time-sheet screens read the same file.
#include <cstdint>
#include <string>

#include "forms/formscreen.h"

namespace records {

inline constexpr const char* kWorkCodeFile = "WORKCO.DB";
inline constexpr int kWorkCodeRecordLength = 26;
inline constexpr int kWorkCodeCount = 8;
inline constexpr size_t kWorkCodeAt = 1, kWorkCodeWidth = 2;
inline constexpr size_t kWorkDescriptionAt = 3, kWorkDescriptionWidth = 23;

// Runs on the WORKCO form with WORKCO.DB bound, as the shell's action frame opened it: F6 steps
// back through records 8 .. 1 and round again, F4 rewrites the one shown; returns on Esc.
void WorkCodeScreen(forms::FormScreen& screen);

}  // namespace records
