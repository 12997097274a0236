#pragma once
// The client screen: the office's clients in CLIENT.DB (215-byte records) and their name index
// CLIENT.NDX, which the returns screen and the report program read.
#include "forms/formscreen.h"
#include "records/nameindex.h"
#include "records/recordscan.h"

namespace records {

constexpr int kClientRecordLength = 215;
inline constexpr const char* kClientIndexFile = "CLIENT.NDX";
// Identifier and name as the client index takes them from a client record.
inline constexpr IndexSource kClientIndexSource{3, 8, kIndexNameLength};

// What other screens read of a client record.
inline constexpr RecordSlot kClientIdSlot{3, 4};
inline constexpr RecordSlot kClientStreetSlot{82, 28};
inline constexpr RecordSlot kClientCitySlot{110, 13};
inline constexpr RecordSlot kClientStateSlot{123, 2};
inline constexpr RecordSlot kClientZipSlot{125, 5};

// Runs on the CLIENT form with CLIENT.DB bound, as the shell's action frame opened it; returns
// when the user leaves with Esc.
void ClientScreen(forms::FormScreen& screen);

}  // namespace records
