#pragma once
// The housekeeping screens of the "File Maintance" and "Enter" menus: the invoice layout, the
// next return number, and a return's change of status across the return and time-sheet files.
#include "forms/formscreen.h"

namespace records {

// FORMSEL.DB record 1: the letters P, Q and S, each clearing the other two when its field is left.
void SetUpFormsScreen(forms::FormScreen& screen);
// RETNUM.DB record 1, the last return number issued.
void NextReturnNumberScreen(forms::FormScreen& screen);
// A status code given to a client's return and to every time sheet of it; each saved change is
// a record of STATUSCH.DB.
void ChangeStatusScreen(forms::FormScreen& screen);

}  // namespace records
