#pragma once
// RETINP.DB, the tax returns in work: 113-byte records of the form RETINP, each numbered from
// the counter RETNUM.DB and tied to a client by its identifier; the notes are in RETINP.NOT.
#include "datafiles/record.h"

namespace datafiles {

inline constexpr const char* kReturnForm = "RETINP";
inline constexpr const char* kReturnFile = "RETINP.DB";
inline constexpr int kReturnRecordLength = 113;

inline constexpr RecordSlot kReturnNumberSlot{1, 4};
inline constexpr RecordSlot kReturnClientSlot{5, 4};
inline constexpr RecordSlot kReturnClientNameSlot{9, 26};
inline constexpr RecordSlot kReturnStatusSlot{40, 1};
inline constexpr RecordSlot kReturnDescriptionSlot{41, 48};

}  // namespace datafiles
