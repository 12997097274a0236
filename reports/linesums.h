#pragma once
// Sums of time-sheet lines by employee and work code. A million lines go to some ten thousand
// keys at random: an open-addressing table of packed keys makes each line one look-up in one
// place instead of a walk along a chain of nodes. The table holds only the number of each key,
// whose key and sums lie in arrays of their own, so that a slot left empty costs four bytes.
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
    // The sums of the key, and whether it is new. Keys of up to 7 bytes each are told apart
    // exactly; longer ones by their 64-bit hash.
    LineSums& find(std::string_view employee, std::string_view code, bool& fresh);
    size_t size() const { return sums_.size(); }
    // The sums of a key found before; nothing for another.
    const LineSums* sums(std::string_view employee, std::string_view code) const;

private:
    struct Key {
        uint64_t employee, code;
        bool operator==(const Key&) const = default;
    };
    void grow();
    // The slot of the key, or the empty one where it would go.
    size_t place(const Key& key) const;

    std::vector<uint32_t> slots_;  // 0: empty; else the key's number + 1
    std::vector<Key> keys_;
    std::vector<LineSums> sums_;
};

}  // namespace reports
