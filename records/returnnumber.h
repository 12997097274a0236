#pragma once
// Return numbers: the rule that gives the number after the last one issued, and the counter
// file RETNUM.DB whose record 1 holds that last number.
#include <string>
#include <string_view>

#include "datafiles/returnnumberfile.h"
#include "forms/changeset.h"
#include "records/conventions.h"

namespace records {

// The number after `last`, counted like an odometer from the last character: digits run 0-9,
// capitals A-Z and small letters a-z, each carrying into the character before it when it wraps;
// any other character stays as it is and hands the carry on. A carry out of the first character
// is lost (9999 -> 0000). Trailing blanks are removed from the result.
std::string NextReturnNumber(std::string_view last);

// RETNUM.DB, open while the counter is.
class ReturnCounter {
public:
    ReturnCounter();
    // Record 1; "0000" when the file is missing or holds no whole record yet, so that the first
    // number offered is 0001.
    std::string last() const;
    // The number (blank-padded to 4 characters) as record 1, in the save's change-set.
    void put(forms::ChangeSet& save, std::string_view number) const;

private:
    DirectFile file_;
};

// The counter read, and written as a save of its own.
std::string ReadLastReturnNumber();
void StoreLastReturnNumber(std::string_view number);

}  // namespace records
