/*
 * Finds the live returns bearing a number in one pass over the file.
 */
#include "records/returnsfile.h"

#include "records/recordscan.h"

namespace records {

std::vector<int32_t> LiveReturnsNumbered(const DirectFile& returns, int32_t count, std::string_view number) {
    std::vector<int32_t> found;
    ScanRecords(returns.number(), kReturnRecordLength, count, [&](int32_t record, std::string_view bytes) {
        // All the slot's bytes are compared, so a shorter number must come blank-padded to 4 to
        // match.
        if (!IsDeleted(bytes) && kReturnNumberSlot.of(bytes) == number) found.push_back(record);
        return true;
    });
    return found;
}

}  // namespace records
