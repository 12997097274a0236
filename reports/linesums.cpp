#include "reports/linesums.h"

#include <cstring>
#include <functional>

namespace reports {
namespace {

constexpr size_t kFirstSlots = 1 << 12;

// A text of up to 7 bytes as its bytes and its length (never 0); a longer one as its hash with
// the top bit set, which no short text has.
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

size_t LineTable::place(uint64_t employee, uint64_t code) const {
    const size_t mask = slots_.size() - 1;
    size_t k = Mix(employee, code) & mask;
    while (slots_[k].employee != 0 && (slots_[k].employee != employee || slots_[k].code != code)) k = (k + 1) & mask;
    return k;
}

LineSums& LineTable::find(std::string_view employee, std::string_view code, bool& fresh) {
    const uint64_t e = Word(employee), c = Word(code);
    size_t k = place(e, c);
    fresh = slots_[k].employee == 0;
    if (fresh) {
        // At most half full, so that a look-up ends after a probe or two.
        if (2 * (count_ + 1) > slots_.size()) {
            grow();
            k = place(e, c);
        }
        slots_[k].employee = e;
        slots_[k].code = c;
        order_.push_back(static_cast<uint32_t>(k));
        ++count_;
    }
    return slots_[k].sums;
}

void LineTable::grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    for (uint32_t& k : order_) {
        const Slot& slot = old[k];
        k = static_cast<uint32_t>(place(slot.employee, slot.code));
        slots_[k] = slot;
    }
}

}  // namespace reports
