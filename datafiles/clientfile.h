#pragma once
// CLIENT.DB, the office's clients: 215-byte records of the form CLIENT.
#include "datafiles/record.h"

namespace datafiles {

inline constexpr const char* kClientForm = "CLIENT";
inline constexpr const char* kClientFile = "CLIENT.DB";
inline constexpr int kClientRecordLength = 215;

inline constexpr RecordSlot kClientIdSlot{3, 4};
inline constexpr RecordSlot kClientNameSlot{8, 26};
inline constexpr RecordSlot kClientStreetSlot{82, 28};
inline constexpr RecordSlot kClientCitySlot{110, 13};
inline constexpr RecordSlot kClientStateSlot{123, 2};
inline constexpr RecordSlot kClientZipSlot{125, 5};

}  // namespace datafiles
