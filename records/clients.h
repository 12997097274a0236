#pragma once
// The client screen: the office's clients in CLIENT.DB and their name index CLIENT.NDX, which
// the returns screen and the report program read.
#include "datafiles/clientfile.h"
#include "forms/formscreen.h"
#include "records/nameindex.h"
#include "records/recordfile.h"

namespace records {

inline constexpr const char* kClientIndexFile = "CLIENT.NDX";
// Identifier and name as the client index takes them from a client record.
inline constexpr IndexSource kClientIndexSource{static_cast<int>(kClientIdSlot.offset),
                                                static_cast<int>(kClientNameSlot.offset), kIndexNameLength};

// Runs on the CLIENT form with CLIENT.DB bound, as the shell's action frame opened it; returns
// when the user leaves with Esc.
void ClientScreen(forms::FormScreen& screen);

}  // namespace records
