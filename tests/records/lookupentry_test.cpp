#include "records/lookupentry.h"

#include <gtest/gtest.h>

namespace records {
namespace {

// A fresh entry is what a list slot holds before anything is looked up: a blank code and name
// of the widths the lookup files keep.
TEST(LookupEntryTest, AFreshEntryIsBlankAtTheFileWidths) {
    const LookupEntry entry;
    EXPECT_EQ(entry.recordNumber, 0);
    EXPECT_EQ(entry.code, std::string(4, ' '));
    EXPECT_EQ(entry.name, std::string(26, ' '));
}

}  // namespace
}  // namespace records
