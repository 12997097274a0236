#pragma once
// Sums of time-sheet lines by employee and work code. A million lines go to some ten thousand
// keys at random: an open-addressing table of packed keys, with the sums in the slot, makes each
// line one look-up in one place instead of a walk along a chain of nodes.
#include <cstdint>
#include <string_view>
#include <vector>

namespace reports {

struct LineSums {
    double hours = 0, amount = 0, billed = 0;
    void add(const LineSums& other) { hours += other.hours, amount += other.amount, billed += other.billed; }
};

class LineTable {
public:
    LineTable();
    // The sums of the key, and whether it is new (its number is then size() - 1). Keys of up to
    // 7 bytes each are told apart exactly; longer ones by their 64-bit hash.
    LineSums& find(std::string_view employee, std::string_view code, bool& fresh);
    size_t size() const { return count_; }
    // The sums of the key numbered n, in the order the keys came.
    const LineSums& sums(size_t n) const { return slots_[order_[n]].sums; }

private:
    struct Slot {
        uint64_t employee = 0, code = 0;  // 0: empty
        LineSums sums;
    };
    void grow();
    size_t place(uint64_t employee, uint64_t code) const;

    std::vector<Slot> slots_;
    std::vector<uint32_t> order_;  // slot of key n
    size_t count_ = 0;
};

}  // namespace reports
