#pragma once
// The returns screen: the tax returns in work in RETINP.DB with their notes in RETINP.NOT, each
// numbered from the counter RETNUM.DB and tied to a client of CLIENT.DB; RETINP.NDX lists the
// clients by name for the report program.
#include <cstdint>
#include <string_view>
#include <vector>

#include "datafiles/returnfile.h"
#include "forms/formscreen.h"
#include "records/conventions.h"

namespace records {

inline constexpr const char* kReturnIndexFileName = "RETINP.NDX";

// The live returns (not marked deleted) among records 1..count whose number is `number` (its 4
// bytes as stored), in record order. The file is read in blocks.
std::vector<int32_t> LiveReturnsNumbered(const DirectFile& returns, int32_t count, std::string_view number);

// Runs on the RETINP form with RETINP.DB bound, as the shell's action frame opened it; returns
// when the user leaves with Esc.
void ReturnScreen(forms::FormScreen& screen);

}  // namespace records
