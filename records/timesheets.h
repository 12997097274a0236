#pragma once
// The time-sheet screen: work done on a return by an employee under a work code, priced at the
// employee's rate for that code, in TIMESH.DB. TIMESH.NDX lists the records in record order for
// the report program; the invoice entry bills the amounts.
#include "datafiles/timesheetfile.h"
#include "forms/formscreen.h"
#include "records/nameindex.h"
#include "records/recordfile.h"

namespace records {

inline constexpr const char* kTimeSheetIndexFileName = "TIMESH.NDX";

// TIMESH.NDX: record number, employee identifier, return number, 12 bytes an entry.
inline constexpr IndexSource kTimeSheetIndexSource{static_cast<int>(kTimeSheetEmployeeSlot.offset),
                                                   static_cast<int>(kTimeSheetReturnSlot.offset),
                                                   static_cast<int>(kTimeSheetReturnSlot.width)};
inline constexpr IndexFileFormat kTimeSheetIndexFile{12, 4, 8, 4};

// Runs on the TIMESH form with TIMESH.DB bound, as the shell's action frame opened it; returns
// when the user leaves with Esc, or at once when there are no returns to book time on.
void TimeSheetScreen(forms::FormScreen& screen);

}  // namespace records
