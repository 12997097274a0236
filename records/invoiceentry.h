#pragma once
// Enter Invoices: a return billed from its unbilled time. The return is picked or typed, the
// client, service and the time total filled in, the client's address and the terms looked up;
// saving marks the return's time-sheet lines billed so that they are never billed twice.
#include "forms/formscreen.h"

namespace records {

// Runs on the INVINP form with INVINP.DB bound, as the shell's action frame opened it; returns
// on Esc, or goes back to the main screen when there are no returns or no time-sheet lines.
void InvoiceScreen(forms::FormScreen& screen);

}  // namespace records
