// The index sort: the order of the office's diminishing-gap exchange sort, found without
// exchanging entries.
#include <algorithm>
#include <cstring>
#include <numeric>
#include <stdexcept>
#include <utility>

#include "records/nameindex.h"

namespace records {
namespace {

// Eight name bytes from `at` as one number that compares as the bytes do (unsigned); past the
// name, zeros.
uint64_t NameChunk(const IndexEntry& entry, int at) {
    uint64_t chunk = 0;
    for (int k = at; k < at + 8; ++k)
        chunk = chunk << 8 | (k < kIndexNameLength ? static_cast<uint8_t>(entry.name[static_cast<size_t>(k)]) : 0u);
    return chunk;
}

uint64_t BigEndian64(const char* bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return __builtin_bswap64(word);
}

// Names compared byte by byte as unsigned numbers, eight bytes at a step.
inline int CompareNames(const IndexEntry& a, const IndexEntry& b) {
    static_assert(kIndexNameLength == 26);
    for (size_t at = 0; at < 24; at += 8) {
        const uint64_t x = BigEndian64(a.name.data() + at), y = BigEndian64(b.name.data() + at);
        if (x != y) return x < y ? -1 : 1;
    }
    const auto tail = [](const IndexEntry& e) {
        return static_cast<uint8_t>(e.name[24]) << 8 | static_cast<uint8_t>(e.name[25]);
    };
    return tail(a) - tail(b);
}

bool NameLess(const IndexEntry& a, const IndexEntry& b) { return CompareNames(a, b) < 0; }
bool SameName(const IndexEntry& a, const IndexEntry& b) { return a.name == b.name; }

// ---- sorting positions by name ----------------------------------------------------------

// Twelve bytes, not sixteen: a large index has two of them for every entry while it is sorted.
struct Key {
    uint32_t high, low;  // the chunk
    uint32_t position;
    uint64_t chunk() const { return uint64_t{high} << 32 | low; }
    void setChunk(uint64_t chunk) {
        high = static_cast<uint32_t>(chunk >> 32);
        low = static_cast<uint32_t>(chunk);
    }
};

// Long runs go through four counting passes of 16 bits each, short ones through std::sort.
constexpr size_t kRadixFrom = 4096;

void SortByChunk(std::span<Key> keys, std::span<Key> spare) {
    if (keys.size() < kRadixFrom) {
        std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.chunk() < b.chunk(); });
        return;
    }
    std::vector<uint32_t> start(size_t{1} << 16);
    for (int shift = 0; shift < 64; shift += 16) {
        std::fill(start.begin(), start.end(), 0u);
        for (const Key& key : keys) ++start[key.chunk() >> shift & 0xffff];
        if (start[keys.front().chunk() >> shift & 0xffff] == keys.size()) continue;  // one digit for all
        uint32_t sum = 0;
        for (uint32_t& s : start) sum += std::exchange(s, sum);
        for (const Key& key : keys) spare[start[key.chunk() >> shift & 0xffff]++] = key;
        std::copy(spare.begin(), spare.begin() + static_cast<ptrdiff_t>(keys.size()), keys.begin());
    }
}

// Sorts keys whose names agree before `at` by the rest of the name, eight bytes at a time.
void SortKeys(std::span<const IndexEntry> entries, std::span<Key> keys, std::span<Key> spare, int at) {
    SortByChunk(keys, spare);
    if (at + 8 >= kIndexNameLength) return;
    for (size_t first = 0; first < keys.size();) {
        size_t end = first + 1;
        while (end < keys.size() && keys[end].chunk() == keys[first].chunk()) ++end;
        if (end - first > 1) {
            for (size_t k = first; k < end; ++k) keys[k].setChunk(NameChunk(entries[keys[k].position], at + 8));
            SortKeys(entries, keys.subspan(first, end - first),
                     spare.empty() ? spare : spare.subspan(first, end - first), at + 8);
        }
        first = end;
    }
}

// The positions in name order; equal names in no particular order.
void SortByName(std::span<const IndexEntry> entries, std::vector<uint32_t>& positions) {
    // Only the counting passes need the spare keys.
    std::vector<Key> keys(positions.size()), spare(positions.size() >= kRadixFrom ? positions.size() : 0);
    for (size_t k = 0; k < positions.size(); ++k) {
        keys[k].setChunk(NameChunk(entries[positions[k]], 0));
        keys[k].position = positions[k];
    }
    SortKeys(entries, keys, spare, 0);
    for (size_t k = 0; k < positions.size(); ++k) positions[k] = keys[k].position;
}

// ---- the order of equal names -----------------------------------------------------------

// x mod d by multiplication (d from 1 to 2^32 - 1, x below 2^32), as the counting below does
// it for every entry at every gap: the fraction x / d in 64 bits, times d.
class Divisor {
public:
    explicit Divisor(uint32_t d) : d_(d), inverse_(UINT64_MAX / d + 1) {}
    uint32_t remainder(uint32_t x) const {
        __extension__ using Wide = unsigned __int128;
        return static_cast<uint32_t>(static_cast<Wide>(inverse_ * x) * d_ >> 64);
    }

private:
    uint64_t d_, inverse_;
};

struct Run {
    uint32_t first, end;  // [first, end) in name order
};

// The runs of equal names of entries in name order, nameAt(k) being the k-th.
template <typename NameAt>
std::vector<Run> RunsOfEqualNames(size_t n, NameAt nameAt) {
    std::vector<Run> runs;
    for (size_t first = 0; first < n;) {
        size_t end = first + 1;
        while (end < n && SameName(nameAt(first), nameAt(end))) ++end;
        if (end - first > 1) runs.push_back({static_cast<uint32_t>(first), static_cast<uint32_t>(end)});
        first = end;
    }
    return runs;
}

// The entries that take the first ahead[c] slots of each chain c of gap g, counted by the
// chains of the next gap h = g / 2 instead. They stand at c + g * s for s < ahead[c]: with g = 2h
// all of them fall in chain c mod h of the next gap, with g = 2h + 1 one in each chain from
// c mod h on, going round. `next` is room for h + 1 differences, which may wrap below zero as
// unsigned numbers and come right again in their sums.
void AheadInNextGap(std::vector<uint32_t>& ahead, std::vector<uint32_t>& next, uint32_t g) {
    const uint32_t h = g / 2;
    if (h < 2) return;
    std::fill_n(next.begin(), h + 1, 0u);
    uint32_t everywhere = 0;  // slots each chain of the next gap gets from full rounds
    for (uint32_t c = 0; c < g; ++c) {
        const uint32_t count = ahead[c];
        if (count == 0) continue;
        uint32_t start = c;
        while (start >= h) start -= h;
        if (g % 2 == 0) {
            next[start] += count;
            next[start + 1] -= count;
            continue;
        }
        const uint32_t rounds = count < h ? 0 : count / h, rest = count - rounds * h;
        everywhere += rounds;
        // +1 on the chains start .. start + rest - 1, going round past h - 1 to 0.
        next[start] += 1;
        if (start + rest <= h) {
            next[start + rest] -= 1;
        } else {
            next[h] -= 1;
            next[0] += 1;
            next[start + rest - h] -= 1;
        }
    }
    uint32_t running = everywhere;
    for (uint32_t c = 0; c < h; ++c) {
        running += next[c];
        ahead[c] = running;
    }
}

// With gap g the exchange sort swaps only entries g apart, and only when the first name is
// greater, until no such pair is out of order: each chain of places c, c + g, c + 2g ... ends
// sorted, and equal names in one chain are never swapped past each other. So after gap g an
// entry stands at c + g * s, where c is its place before, mod g, and s counts the entries of
// its chain with a smaller name, or an equal name at an earlier place. Taking the entries in
// name order, every entry's s at a gap is the count of those taken before it in its chain: one
// counter per chain, one pass over the entries per gap, no comparisons. Equal names may be
// taken in any order, except that those meeting in one chain must take its slots in the order
// of their places; that is put right after each pass. Equal names end in the order of their
// places after the last gap above 1, which gap 1 keeps.
//
// Entries after the last run of equal names cannot move one of them. Entries before the first
// run have smaller names than all the others, so in every chain they take the first slots:
// after the first gap, how many of them each chain holds is all there is to know of them, and
// those counts go from one gap to the next without looking at the entries (AheadInNextGap).
//
// `order` holds the n entries in name order, `runs` where equal names stand in it, and
// positionOf(entry) gives the entry's input position; each run is put in the order the exchange
// sort leaves it in.
template <typename PositionOf>
void SettleRuns(std::vector<uint32_t>& order, const std::vector<Run>& runs, PositionOf positionOf) {
    if (runs.empty()) return;
    const size_t n = order.size();
    const uint32_t first = runs.front().first;
    std::vector<uint32_t> place(runs.back().end - first);  // of the entries from the first run on
    for (size_t k = 0; k < place.size(); ++k) place[k] = positionOf(order[first + k]);
    size_t members = 0;
    for (const Run& run : runs) members += run.end - run.first;
    std::vector<uint32_t> before(members);  // the run members' places before a pass, run after run
    // The entries before the first run that each chain holds.
    std::vector<uint32_t> ahead(n / 2), next(n / 2 + 1);
    if (n / 2 > 1) {
        const Divisor divisor(static_cast<uint32_t>(n / 2));
        for (uint32_t k = 0; k < first; ++k) ++ahead[divisor.remainder(positionOf(order[k]))];
    }
    std::vector<uint32_t> chainCount(n / 2);
    // Chains a run's members were seen in on a visit of the run: 2 * visit once, 2 * visit + 1
    // when two or more of them met there.
    std::vector<uint64_t> seen(n / 2);
    uint64_t visit = 0;
    struct Meeting {
        uint64_t key;  // chain above, place before below
        uint32_t at;
    };
    std::vector<Meeting> met;
    std::vector<uint32_t> chains;  // of a run's members
    for (size_t gap = n / 2; gap > 1; gap /= 2) {
        auto saved = before.begin();
        for (const Run& run : runs)
            saved = std::copy(place.begin() + (run.first - first), place.begin() + (run.end - first), saved);
        std::copy_n(ahead.begin(), gap, chainCount.begin());
        const Divisor divisor(static_cast<uint32_t>(gap));
        const auto g = static_cast<uint32_t>(gap);
        for (uint32_t& at : place) {
            const uint32_t chain = divisor.remainder(at);
            at = chain + g * chainCount[chain]++;
        }
        const uint32_t* placeBefore = before.data();
        for (const Run& run : runs) {
            const uint32_t count = run.end - run.first;
            const auto member = [&](uint32_t k) -> uint32_t& { return place[k - first]; };
            chains.resize(count);
            for (uint32_t k = 0; k < count; ++k) chains[k] = divisor.remainder(member(run.first + k));
            // With fewer chains than twice the members, nearly all of them meet.
            const bool all = g < 2 * count;
            bool meet = all;
            if (!all) {
                ++visit;
                for (const uint32_t chain : chains) {
                    uint64_t& mark = seen[chain];
                    meet = meet || mark >= 2 * visit;
                    mark = mark >= 2 * visit ? 2 * visit + 1 : 2 * visit;
                }
            }
            if (meet) {
                met.clear();
                for (uint32_t k = 0; k < count; ++k)
                    if (all || seen[chains[k]] == 2 * visit + 1)
                        met.push_back({uint64_t{chains[k]} << 32 | placeBefore[k], run.first + k});
                std::sort(met.begin(), met.end(), [](const Meeting& a, const Meeting& b) { return a.key < b.key; });
                // Each chain gave its members slots one after another; the first of them goes to
                // the member whose place was first, and so on.
                for (size_t from = 0; from < met.size();) {
                    size_t to = from;
                    uint32_t lowest = UINT32_MAX;
                    for (; to < met.size() && met[to].key >> 32 == met[from].key >> 32; ++to)
                        lowest = std::min(lowest, member(met[to].at));
                    for (size_t k = from; k < to; ++k) member(met[k].at) = lowest + g * static_cast<uint32_t>(k - from);
                    from = to;
                }
            }
            placeBefore += count;
        }
        AheadInNextGap(ahead, next, g);
    }
    std::vector<uint64_t> byPlace;  // place above, entry below
    for (const Run& run : runs) {
        byPlace.clear();
        for (uint32_t k = run.first; k < run.end; ++k) byPlace.push_back(uint64_t{place[k - first]} << 32 | order[k]);
        std::sort(byPlace.begin(), byPlace.end());
        for (uint32_t k = run.first; k < run.end; ++k) order[k] = static_cast<uint32_t>(byPlace[k - run.first]);
    }
}

// The entries in IndexSort's order, positionOf(entry) being where each stands in its input.
// Those in name order as they stand (each no smaller than the one kept before it) are kept in
// that order, and only the rest are sorted and merged in: an index that was right, or that was
// right before an entry was added, is hardly sorted at all.
template <typename PositionOf>
std::vector<uint32_t> OrderByName(std::span<const IndexEntry> entries, PositionOf positionOf) {
    const size_t n = entries.size();
    if (n >= UINT32_MAX) throw std::length_error("index too large");
    std::vector<uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    // Entries in name order as they stand, as an index file that is right gives them, need
    // only their equal names put in order.
    std::vector<Run> runs;
    uint32_t inNameOrder = 1;  // entries [0, inNameOrder) are
    for (; inNameOrder < n; ++inNameOrder) {
        const uint32_t k = inNameOrder;
        const int compared = CompareNames(entries[k - 1], entries[k]);
        if (compared > 0) break;
        if (compared == 0 && !runs.empty() && runs.back().end == k) ++runs.back().end;
        else if (compared == 0) runs.push_back({k - 1, k + 1});
    }
    if (inNameOrder < n) {
        std::vector<uint32_t> rest;
        size_t kept = inNameOrder;
        for (uint32_t entry = inNameOrder; entry < n; ++entry) {
            if (kept == 0 || !NameLess(entries[entry], entries[order[kept - 1]])) order[kept++] = entry;
            else rest.push_back(entry);
        }
        SortByName(entries, rest);
        // Merged from the back, in place.
        for (size_t to = n, added = rest.size(); added > 0;) {
            if (kept > 0 && NameLess(entries[rest[added - 1]], entries[order[kept - 1]])) order[--to] = order[--kept];
            else order[--to] = rest[--added];
        }
        runs = RunsOfEqualNames(n, [&](size_t k) -> const IndexEntry& { return entries[order[k]]; });
    }
    SettleRuns(order, runs, positionOf);
    return order;
}

// entries[i] becomes entries[order[i]] for every i; order, a permutation, is used up.
void ApplyOrder(std::span<IndexEntry> entries, std::vector<uint32_t>& order) {
    for (uint32_t first = 0; first < order.size(); ++first) {
        if (order[first] == first) continue;
        const IndexEntry held = entries[first];
        uint32_t at = first;
        while (order[at] != first) {
            const uint32_t from = order[at];
            entries[at] = entries[from];
            order[at] = at;
            at = from;
        }
        entries[at] = held;
        order[at] = at;
    }
}

}  // namespace

bool SortFromRecordOrder(std::span<IndexEntry> entries) {
    const size_t n = entries.size();
    if (n >= UINT32_MAX) throw std::length_error("index too large");
    const auto positionOf = [&](uint32_t entry) { return static_cast<uint32_t>(entries[entry].recordNumber - 1); };
    // The entries each no smaller than the last one kept before them stay in that order. When
    // the others are few, as when an index file lags its records, they are sorted aside and
    // merged in, the rest moving along once, rather than every entry going to a place of its own.
    size_t others = 0;
    std::vector<Run> runs;  // of equal names, found on the way while none is out of order
    for (uint32_t k = 1, last = 0; k < n; ++k) {
        const int compared = CompareNames(entries[k], entries[last]);
        if (compared < 0) {
            ++others;
            continue;
        }
        if (compared == 0 && others == 0 && !runs.empty() && runs.back().end == k) ++runs.back().end;
        else if (compared == 0 && others == 0) runs.push_back({k - 1, k + 1});
        last = k;
    }
    if (others > n / 4) {
        runs = {};
        std::vector<uint32_t> order = OrderByName(entries, positionOf);
        ApplyOrder(entries, order);
        return false;
    }
    if (others > 0) {
        std::vector<IndexEntry> aside;
        aside.reserve(others);
        size_t kept = 1;
        for (uint32_t k = 1; k < n; ++k) {
            if (NameLess(entries[k], entries[kept - 1])) aside.push_back(entries[k]);
            else entries[kept++] = entries[k];
        }
        std::vector<uint32_t> byName(aside.size());
        std::iota(byName.begin(), byName.end(), 0u);
        SortByName(aside, byName);
        std::vector<IndexEntry> sorted;
        sorted.reserve(aside.size());
        for (const uint32_t k : byName) sorted.push_back(aside[k]);
        for (size_t to = n, added = sorted.size(); added > 0;) {
            if (kept > 0 && NameLess(sorted[added - 1], entries[kept - 1])) entries[--to] = entries[--kept];
            else entries[--to] = sorted[--added];
        }
    }
    // Now in name order; equal names as the exchange sort leaves them.
    if (others > 0) runs = RunsOfEqualNames(n, [&](size_t k) -> const IndexEntry& { return entries[k]; });
    std::vector<uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    SettleRuns(order, runs, positionOf);
    bool moved = others > 0;
    std::vector<IndexEntry> run;
    for (const Run& equal : runs) {
        bool inPlace = true;
        for (uint32_t k = equal.first; k < equal.end && inPlace; ++k) inPlace = order[k] == k;
        if (inPlace) continue;
        run.clear();
        for (uint32_t k = equal.first; k < equal.end; ++k) run.push_back(entries[order[k]]);
        std::copy(run.begin(), run.end(), entries.begin() + equal.first);
        moved = true;
    }
    return !moved;
}

void IndexSort(std::span<IndexEntry> entries) {
    std::vector<uint32_t> order = OrderByName(entries, [](uint32_t entry) { return entry; });
    ApplyOrder(entries, order);
}

}  // namespace records
