#pragma once
// The eight work codes of WORKCO.DB. The employee and time-sheet screens read the same file.
#include "datafiles/workcodefile.h"
#include "forms/formscreen.h"
#include "records/recordfile.h"

namespace records {

// Runs on the WORKCO form with WORKCO.DB bound, as the shell's action frame opened it: F6 steps
// back through records 8 .. 1 and round again, F4 rewrites the one shown; returns on Esc.
void WorkCodeScreen(forms::FormScreen& screen);

}  // namespace records
