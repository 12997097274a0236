#pragma once
// The time-sheet screen: work done on a return by an employee under a work code, priced at the
// employee's rate for that code, in TIMESH.DB (131-byte records). TIMESH.NDX lists the records
// in record order for the report program; the invoice entry bills the amounts.
#include <cstddef>

#include "forms/formscreen.h"
#include "records/nameindex.h"

namespace records {

inline constexpr const char* kTimeSheetFile = "TIMESH.DB";
inline constexpr const char* kTimeSheetIndexFileName = "TIMESH.NDX";
constexpr int kTimeSheetRecordLength = 131;
inline constexpr size_t kTimeSheetAmountAt = 122;  // 8-byte real
inline constexpr size_t kTimeSheetBilledAt = 130;  // "B" once invoiced

// TIMESH.NDX: record number, employee identifier, return number, 12 bytes an entry.
inline constexpr IndexSource kTimeSheetIndexSource{1, 31, 4};
inline constexpr IndexFileFormat kTimeSheetIndexFile{12, 4, 8, 4};

// Runs on the TIMESH form with TIMESH.DB bound, as the shell's action frame opened it; returns
// when the user leaves with Esc, or at once when there are no returns to book time on.
void TimeSheetScreen(forms::FormScreen& screen);

}  // namespace records
