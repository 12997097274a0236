#pragma once
// Return numbers: the rule that gives the number after the last one issued, and the counter
// file RETNUM.DB whose record 1 holds that last number.
#include <optional>
#include <string>
#include <string_view>

namespace records {

inline constexpr int kReturnNumberLength = 4;
inline constexpr std::string_view kReturnNumberFile = "RETNUM.DB";

// The number after `last`, counted like an odometer from the last character: digits run 0-9,
// capitals A-Z and small letters a-z, each carrying into the character before it when it wraps;
// any other character stays as it is and hands the carry on. A carry out of the first character
// is lost (9999 -> 0000). Trailing blanks are removed from the result.
std::string NextReturnNumber(std::string_view last);

// Record 1 of RETNUM.DB; "0000" when the file is missing or holds no whole record yet, so that
// the first number offered is 0001.
std::string ReadLastReturnNumber();
// Record 1 of RETNUM.DB as stored, when it has one; and the counter put back to that (emptied
// when it had none), for a return that could not be saved after its number was counted.
std::optional<std::string> StoredReturnCounter();
void RestoreReturnCounter(const std::optional<std::string>& stored);
// Writes the number (blank-padded to 4 characters) as record 1 of RETNUM.DB and flushes it.
void StoreLastReturnNumber(std::string_view number);

}  // namespace records
