#pragma once
// The returns screen: the tax returns in work in RETINP.DB with their notes in RETINP.NOT, each
// numbered from the counter RETNUM.DB and tied to a client of CLIENT.DB; RETINP.NDX lists the
// clients by name for the report program.
#include "forms/formscreen.h"

namespace records {

inline constexpr const char* kReturnIndexFileName = "RETINP.NDX";

// Runs on the RETINP form with RETINP.DB bound, as the shell's action frame opened it; returns
// when the user leaves with Esc.
void ReturnsScreen(forms::FormScreen& screen);

}  // namespace records
