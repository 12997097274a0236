#include "reports/linesums.h"

#include <cstring>
#include <functional>

namespace reports {
namespace {

constexpr size_t kFirstSlots = 1 << 12;

// A text of up to 7 bytes as its bytes and its length; a longer one as its hash with the top bit
// set, which no short text has.
uint64_t Word(std::string_view text) {
    if (text.size() > 7) return std::hash<std::string_view>{}(text) | (uint64_t{1} << 63);
    uint64_t word = 0;
    std::memcpy(&word, text.data(), text.size());
    return word | (uint64_t{text.size() + 1} << 56);
}

uint64_t Mix(uint64_t a, uint64_t b) {
    uint64_t h = a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull);
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 32);
}

}  // namespace

LineTable::LineTable() : slots_(kFirstSlots) {}

size_t LineTable::place(const Key& key) const {
    const size_t mask = slots_.size() - 1;
    size_t k = Mix(key.employee, key.code) & mask;
    while (slots_[k] != 0 && !(keys_[slots_[k] - 1] == key)) k = (k + 1) & mask;
    return k;
}

LineSums& LineTable::find(std::string_view employee, std::string_view code, bool& fresh) {
    const Key key{Word(employee), Word(code)};
    size_t k = place(key);
    fresh = slots_[k] == 0;
    if (!fresh) return sums_[slots_[k] - 1];
    // At most half full, so that a look-up ends after a probe or two.
    if (2 * (keys_.size() + 1) > slots_.size()) {
        grow();
        k = place(key);
    }
    keys_.push_back(key);
    sums_.emplace_back();
    slots_[k] = static_cast<uint32_t>(keys_.size());
    return sums_.back();
}

const LineSums* LineTable::sums(std::string_view employee, std::string_view code) const {
    const uint32_t slot = slots_[place({Word(employee), Word(code)})];
    return slot == 0 ? nullptr : &sums_[slot - 1];
}

void LineTable::grow() {
    slots_.assign(slots_.size() * 2, 0);
    for (size_t n = 0; n < keys_.size(); ++n) slots_[place(keys_[n])] = static_cast<uint32_t>(n + 1);
}

}  // namespace reports
