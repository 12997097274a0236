/*
 * Orders index entries by name with a gapped exchange sort and compares two entry lists field by
 * field, so that tests can hold another sort to exactly this result.
 */
#pragma once
// The office's index sort as it was written down, the reference every faster route must match.
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "records/nameindex.h"

namespace records {

inline void ReferenceIndexSort(std::vector<IndexEntry>& entry) {
    const auto n = static_cast<int32_t>(entry.size());
    auto at = [&entry](int32_t i) -> IndexEntry& { return entry[static_cast<size_t>(i - 1)]; };
    int32_t gap = n / 2;
    while (gap > 0) {
        int32_t limit = n - gap;
        int32_t last;
        do {
            last = 0;
            for (int32_t row = 1; row <= limit; ++row) {
                // Equal names are not swapped with each other, yet a swap across a wide gap can
                // carry one past its equal. The order among equals therefore depends on the gaps
                // and passes, and changing either changes the result.
                if (std::memcmp(at(row).name.data(), at(row + gap).name.data(), kIndexNameLength) > 0) {
                    std::swap(at(row), at(row + gap));
                    last = row;
                }
            }
            limit = last;
        } while (last != 0);
        gap /= 2;
    }
}

inline bool SameEntries(const std::vector<IndexEntry>& a, std::span<const IndexEntry> b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].recordNumber != b[i].recordNumber || a[i].code != b[i].code || a[i].name != b[i].name) return false;
    }
    return true;
}

}  // namespace records
