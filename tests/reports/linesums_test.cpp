#include "reports/linesums.h"

#include <string>

#include <gtest/gtest.h>

namespace reports {
namespace {

// Through several growths, short keys and long ones (past the bytes a word holds) each keep
// their own sums.
TEST(LineTable, EachKeyKeepsItsSumsThroughGrowth) {
    LineTable table;
    constexpr int kKeys = 10000;
    const auto key = [](int n) {
        const std::string code = n < 5000 ? "0" + std::to_string(n / 1000) : "CODE-" + std::to_string(n / 1000) + "-LONG";
        return std::pair{std::to_string(n % 1000), code};
    };
    for (int round = 0; round < 2; ++round)
        for (int n = 0; n < kKeys; ++n) {
            const auto [employee, code] = key(n);
            bool fresh = false;
            table.find(employee, code, fresh).hours += n;
            EXPECT_EQ(fresh, round == 0) << employee << " " << code;
        }
    ASSERT_EQ(table.size(), static_cast<size_t>(kKeys));
    for (int n = 0; n < kKeys; ++n) {
        const auto [employee, code] = key(n);
        ASSERT_NE(table.sums(employee, code), nullptr) << n;
        EXPECT_EQ(table.sums(employee, code)->hours, 2.0 * n) << n;
    }
    EXPECT_EQ(table.sums("none", "00"), nullptr);
    // "1" and "1\0" are different texts of the same bytes.
    bool fresh = false;
    table.find(std::string_view("1\0", 2), "00", fresh);
    EXPECT_TRUE(fresh);
}

}  // namespace
}  // namespace reports
