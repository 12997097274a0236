#pragma once
// WORKCO.DB, the eight work codes: 26-byte records of the form WORKCO; record j is meant for
// code 0j, which bills at rate slot j of every employee.
#include <cstddef>
#include <optional>
#include <string_view>

#include "datafiles/record.h"

namespace datafiles {

inline constexpr const char* kWorkCodeForm = "WORKCO";
inline constexpr const char* kWorkCodeFile = "WORKCO.DB";
inline constexpr int kWorkCodeRecordLength = 26;
inline constexpr int kWorkCodeCount = 8;
inline constexpr size_t kWorkCodeAt = 1, kWorkCodeWidth = 2;
inline constexpr size_t kWorkDescriptionAt = 3, kWorkDescriptionWidth = 23;
inline constexpr RecordSlot kWorkCodeSlot{kWorkCodeAt, kWorkCodeWidth};
inline constexpr RecordSlot kWorkDescriptionSlot{kWorkDescriptionAt, kWorkDescriptionWidth};

// The rate slot a work code bills at, counted from 0: slot 1's for "01" ... slot 8's for "08";
// none for any other code, which bills nothing.
inline std::optional<size_t> RateSlotOf(std::string_view code) {
    if (code.size() != 2 || code[0] != '0' || code[1] < '1' || code[1] > '8') return std::nullopt;
    return static_cast<size_t>(code[1] - '1');
}

}  // namespace datafiles
