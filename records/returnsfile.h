#pragma once
// The return file RETINP.DB as the screens that look returns up read it: 113-byte records
// holding the return number, the client, the status code and the description at fixed places.
#include <cstdint>
#include <string_view>
#include <vector>

#include "records/conventions.h"
#include "records/recordscan.h"

namespace records {

inline constexpr const char* kReturnFile = "RETINP.DB";
constexpr int kReturnRecordLength = 113;

inline constexpr RecordSlot kReturnNumberSlot{1, 4};
inline constexpr RecordSlot kReturnClientSlot{5, 4};
inline constexpr RecordSlot kReturnClientNameSlot{9, 26};
inline constexpr RecordSlot kReturnStatusSlot{40, 1};
inline constexpr RecordSlot kReturnDescriptionSlot{41, 48};

// The live returns (not marked deleted) among records 1..count whose number is `number` (its 4
// bytes as stored), in record order. The file is read in blocks.
std::vector<int32_t> LiveReturnsNumbered(const DirectFile& returns, int32_t count, std::string_view number);

}  // namespace records
