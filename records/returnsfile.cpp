#include "records/returnsfile.h"

#include <algorithm>
#include <string>

#include "platform/files.h"

namespace records {

std::vector<int32_t> LiveReturnsNumbered(const DirectFile& returns, int32_t count, std::string_view number) {
    std::vector<int32_t> found;
    constexpr int64_t kPerBlock = (int64_t{1} << 20) / kReturnRecordLength;
    for (int64_t first = 0; first < count; first += kPerBlock) {
        const std::string block = platform::files().readBlock(returns.number(), first * kReturnRecordLength,
                                                              std::min(kPerBlock, count - first) * kReturnRecordLength);
        const std::string_view bytes(block);
        for (size_t at = 0; at + kReturnRecordLength <= bytes.size(); at += kReturnRecordLength) {
            const std::string_view record = bytes.substr(at, kReturnRecordLength);
            if (!IsDeleted(record) && kReturnNumberSlot.of(record) == number)
                found.push_back(static_cast<int32_t>(first + static_cast<int64_t>(at / kReturnRecordLength) + 1));
        }
    }
    return found;
}

}  // namespace records
