#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "formmodel/lebytes.h"
#include "formmodel/recordslot.h"
#include "records/employees.h"

namespace records {
namespace {

void PutRate(std::string& record, int slot, double rate) {
    forms::PutDouble(reinterpret_cast<uint8_t*>(record.data() + RateSlotAt(slot) + kSlotRateAt), rate);
}

TEST(EmployeeRates, EachSlotsRateAsStoredAndNothingReadPastTheRecord) {
    std::string record(kEmployeeRecordLength, ' ');
    static_assert(RateSlotAt(kRateSlotCount) + kSlotCodeAt + kSlotCodeWidth == kEmployeeRecordLength);
    for (int slot = 1; slot <= kRateSlotCount; ++slot) PutRate(record, slot, 10.5 * slot);
    PutRate(record, 2, std::bit_cast<double>(forms::kBlankDoubleBits));
    PutRate(record, 4, std::nan(""));
    const auto rates = EmployeeRates(record);
    EXPECT_EQ(rates[0], 10.5);
    EXPECT_EQ(std::bit_cast<uint64_t>(rates[1]), forms::kBlankDoubleBits);
    EXPECT_TRUE(std::isnan(rates[3]));
    EXPECT_EQ(rates[7], 84.0);

    const auto shortRecord = EmployeeRates(std::string_view(record).substr(0, RateSlotAt(3) + 4));
    EXPECT_EQ(shortRecord[0], 10.5);
    EXPECT_EQ(shortRecord[2], 0.0);  // its 8 bytes are not all there
    EXPECT_EQ(shortRecord[7], 0.0);
}

}  // namespace
}  // namespace records
