#pragma once
// REBUILD, the program TALY15-2: compacts the time-sheet, invoice, return and employee files
// of the data directory (the current directory), dropping deleted records, and converts them to
// a new layout when one has been supplied as BASE.NEW. A file's base name is its form's.
#include <string_view>

#include "datafiles/employeefile.h"
#include "datafiles/invoicefile.h"
#include "datafiles/returnfile.h"
#include "datafiles/timesheetfile.h"

namespace rebuild {

struct RebuiltFile {
    std::string_view base;    // BASE.DB, BASE.AFF, ...
    std::string_view label;  // shown in the name box, 8 characters
};
inline constexpr RebuiltFile kRebuiltFiles[] = {
    {datafiles::kTimeSheetForm, "TIMEFILL"},
    {datafiles::kInvoiceForm, "INVOICE "},
    {datafiles::kReturnForm, "RETURN  "},
    {datafiles::kEmployeeForm, "EMPLOYEE"}};

inline constexpr std::string_view kScreenFile = "TALY15-2.SCR";
inline constexpr std::string_view kTerminated = "REBUILD Terminated!  File Not Changed.";

// The whole run on the installed machine: the screen, the four files in turn, then a cleared
// screen. 0 when every file was rebuilt; 1 when the run was stopped or a file left as it was.
int RunRebuild();

// A swap that a run stopped in the middle of (BASE.SWP present) is finished: the rebuilt records
// become BASE.DB and BASE.NEW becomes BASE.AFF. Every run does this first. False when a swap is
// still pending because a rename failed.
bool FinishSwap(std::string_view base);

}  // namespace rebuild
