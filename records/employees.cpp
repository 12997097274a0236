#include "records/employees.h"

#include "formmodel/lebytes.h"

namespace records {

std::array<double, kRateSlotCount> EmployeeRates(std::string_view record) {
    std::array<double, kRateSlotCount> rates{};
    for (int slot = 1; slot <= kRateSlotCount; ++slot) {
        const size_t at = RateSlotAt(slot) + kSlotRateAt;
        if (at + kSlotRateWidth > record.size()) break;
        rates[static_cast<size_t>(slot - 1)] = forms::GetDouble(reinterpret_cast<const uint8_t*>(record.data() + at));
    }
    return rates;
}

}  // namespace records
