#pragma once
// TIMESH.DB, the time sheets: 131-byte records of the form TIMESH, each a piece of work by an
// employee on a return under a work code, priced at the employee's rate for that code.
#include "datafiles/record.h"

namespace datafiles {

inline constexpr const char* kTimeSheetForm = "TIMESH";
inline constexpr const char* kTimeSheetFile = "TIMESH.DB";
inline constexpr int kTimeSheetRecordLength = 131;

inline constexpr RecordSlot kTimeSheetEmployeeSlot{1, 4};
inline constexpr RecordSlot kTimeSheetReturnSlot{31, 4};
inline constexpr RecordSlot kTimeSheetClientSlot{35, 4};
inline constexpr RecordSlot kTimeSheetWorkCodeSlot{66, 2};
inline constexpr RecordSlot kTimeSheetStatusSlot{91, 1};   // the return's status, given by Change Status
inline constexpr RecordSlot kTimeSheetAmountSlot{122, 8};  // 8-byte real
inline constexpr RecordSlot kTimeSheetBilledSlot{130, 1};
inline constexpr char kBilledMark = 'B';  // the line is on an invoice

}  // namespace datafiles
