#pragma once
// The office's company record and its code tables (invoice terms, status codes, return types),
// each kept on its form over its record file.
#include "forms/formscreen.h"

namespace records {

// Record 1 of COMPINF.DBF on the form "COMPINF", whose file the action frame has opened.
void CompanyScreen(forms::FormScreen& screen);

// A code table on its form, whose file the action frame has opened: F2 new, F3 save, F4 update
// the record F6 brought onto the form, F6 browse back, F7 delete that one, Esc end. The table's
// file is read a second time for the deletion marks.
void CodeTableScreen(forms::FormScreen& screen);

}  // namespace records
