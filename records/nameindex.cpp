#include "records/nameindex.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <numeric>
#include <stdexcept>

#include "formmodel/lebytes.h"
#include "platform/files.h"
#include "records/recordfile.h"

namespace records {

namespace {

int CompareNames(const IndexEntry& a, const IndexEntry& b) {
    return std::memcmp(a.name.data(), b.name.data(), kIndexNameLength);  // unsigned bytes
}

template <size_t N>
void PutPadded(std::array<char, N>& field, std::string_view text) {
    field.fill(' ');
    std::copy_n(text.begin(), std::min(text.size(), N), field.begin());
}

void Permute(std::span<IndexEntry> entries, const std::vector<uint32_t>& order) {
    std::vector<IndexEntry> sorted;
    sorted.reserve(entries.size());
    for (const uint32_t from : order) sorted.push_back(entries[from]);
    std::copy(sorted.begin(), sorted.end(), entries.begin());
}

// The exchange sort with gap g swaps only entries g apart, and only when the first name is
// greater, until no pair is out of order: each chain of entries g apart ends sorted, and two
// equal names in one chain are never swapped, so they keep their order. Each gap therefore
// leaves exactly a stable sort of every chain, which this does in n log n steps per gap.
constexpr size_t kShortChain = 24;

void SortChainsLikeTheExchangeSort(std::vector<uint32_t>& order, const std::vector<uint32_t>& rankOf) {
    const size_t n = order.size();
    std::vector<uint32_t> chain;
    chain.reserve(n);
    const auto byRank = [&rankOf](uint32_t a, uint32_t b) { return rankOf[a] < rankOf[b]; };
    for (size_t gap = n / 2; gap > 0; gap /= 2) {
        for (size_t start = 0; start < gap; ++start) {
            chain.clear();
            for (size_t at = start; at < n; at += gap) chain.push_back(order[at]);
            if (chain.size() <= kShortChain) {
                // Insertion moves an entry only past greater ones: as stable as stable_sort.
                for (size_t i = 1; i < chain.size(); ++i) {
                    const uint32_t item = chain[i];
                    size_t at = i;
                    for (; at > 0 && byRank(item, chain[at - 1]); --at) chain[at] = chain[at - 1];
                    chain[at] = item;
                }
            } else {
                std::stable_sort(chain.begin(), chain.end(), byRank);
            }
            size_t at = start;
            for (const uint32_t item : chain) {
                order[at] = item;
                at += gap;
            }
        }
    }
}

void CheckLayout(const IndexFileFormat& format) {
    if (format.codeOffset < 4 || format.nameOffset < 4 || format.nameWidth < 0 ||
        format.nameWidth > kIndexNameLength || format.codeOffset + kIndexCodeLength > format.entryLength ||
        format.nameOffset + format.nameWidth > format.entryLength) {
        throw std::logic_error("index file entry layout");
    }
}

}  // namespace

IndexEntry MakeEntry(int32_t recordNumber, std::string_view code, std::string_view name) {
    IndexEntry entry;
    entry.recordNumber = recordNumber;
    PutPadded(entry.code, code);
    PutPadded(entry.name, name);
    return entry;
}

void IndexSort(std::span<IndexEntry> entries) {
    const size_t n = entries.size();
    if (n < 2) return;
    // The first eight name bytes as one number decide most comparisons.
    std::vector<uint64_t> prefix(n);
    for (size_t i = 0; i < n; ++i) {
        uint64_t key = 0;
        for (int k = 0; k < 8; ++k) key = key << 8 | static_cast<uint8_t>(entries[i].name[static_cast<size_t>(k)]);
        prefix[i] = key;
    }
    std::vector<uint32_t> byName(n);
    std::iota(byName.begin(), byName.end(), 0u);
    std::sort(byName.begin(), byName.end(), [&](uint32_t a, uint32_t b) {
        if (prefix[a] != prefix[b]) return prefix[a] < prefix[b];
        return std::memcmp(entries[a].name.data() + 8, entries[b].name.data() + 8, kIndexNameLength - 8) < 0;
    });
    std::vector<uint32_t> rankOf(n);
    bool equalNames = false;
    uint32_t rank = 0;
    for (size_t k = 0; k < n; ++k) {
        if (k > 0) {
            if (CompareNames(entries[byName[k - 1]], entries[byName[k]]) != 0) {
                ++rank;
            } else {
                equalNames = true;
            }
        }
        rankOf[byName[k]] = rank;
    }
    // With no two names equal there is only one order by name, whatever the sort.
    if (!equalNames) return Permute(entries, byName);
    std::vector<uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    SortChainsLikeTheExchangeSort(order, rankOf);
    Permute(entries, order);
}

IndexEntry EntryOfRecord(int32_t recordNumber, std::string_view record, const IndexSource& source) {
    return MakeEntry(recordNumber, record.substr(static_cast<size_t>(source.codeOffset), kIndexCodeLength),
                     record.substr(static_cast<size_t>(source.nameOffset), static_cast<size_t>(source.nameWidth)));
}

std::vector<IndexEntry> ReadIndexEntries(int fileNumber, int recordLength, int32_t count,
                                         const IndexSource& source) {
    if (recordLength < 1 || source.codeOffset < 0 || source.nameOffset < 0 || source.nameWidth < 0 ||
        source.nameWidth > kIndexNameLength || source.codeOffset + kIndexCodeLength > recordLength ||
        source.nameOffset + source.nameWidth > recordLength) {
        throw std::logic_error("index source outside the record");
    }
    std::vector<IndexEntry> entries;
    if (count <= 0) return entries;
    entries.reserve(static_cast<size_t>(count));
    ScanRecords(fileNumber, recordLength, count, [&](int32_t number, std::string_view record) {
        entries.push_back(EntryOfRecord(number, record, source));
        return true;
    });
    return entries;
}

NameIndex::NameIndex(std::vector<IndexEntry> entries) : entries_(std::move(entries)) {
    entries_.reserve(entries_.size() + kIndexRoomMargin);
}

bool NameIndex::add(const IndexEntry& entry) {
    try {
        entries_.push_back(entry);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool NameIndex::replace(int32_t recordNumber, std::string_view code, std::string_view name) {
    for (IndexEntry& entry : entries_) {
        if (entry.recordNumber != recordNumber) continue;
        entry = MakeEntry(recordNumber, code, name);
        return true;
    }
    return false;
}

void NameIndex::sort() { IndexSort(entries_); }

void NameIndex::rebuildNames() {
    names_.resize(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i) names_[i].assign(entries_[i].name.data(), kIndexNameLength);
}

std::string WrittenIndexFile(std::string contents, std::span<const IndexEntry> entries, const IndexFileFormat& format) {
    CheckLayout(format);
    const size_t length = static_cast<size_t>(format.entryLength);
    if (contents.size() < entries.size() * length) contents.resize(entries.size() * length);
    const size_t nameWidth = static_cast<size_t>(std::min(format.nameWidth, kIndexNameLength));
    std::string slot(length, '\0');
    for (size_t i = 0; i < entries.size(); ++i) {
        std::fill(slot.begin(), slot.end(), '\0');
        forms::PutInt32(reinterpret_cast<uint8_t*>(slot.data()), entries[i].recordNumber);
        std::copy_n(entries[i].code.begin(), kIndexCodeLength, slot.begin() + format.codeOffset);
        std::copy_n(entries[i].name.begin(), nameWidth, slot.begin() + format.nameOffset);
        contents.replace(i * length, length, slot);
    }
    return contents;
}

void PutIndexFile(forms::ChangeSet& save, std::string_view fileName, std::span<const IndexEntry> entries,
                  const IndexFileFormat& format) {
    // A missing index is not created here: only the replacement below brings it, whole.
    const bool exists = platform::DataFileExists(fileName);
    const std::string contents = exists ? platform::ReadDataFile(fileName) : std::string();
    std::string written = WrittenIndexFile(contents, entries, format);
    // An index that already holds these entries is left alone rather than written again.
    if (!exists || written != contents) save.replaceFile(std::string(fileName), std::move(written));
}

void WriteIndexFile(std::string_view fileName, std::span<const IndexEntry> entries, const IndexFileFormat& format) {
    forms::ChangeSet save;
    PutIndexFile(save, fileName, entries, format);
    save.commit();
}

std::vector<IndexEntry> ReadIndexFile(std::string_view fileName, const IndexFileFormat& format) {
    CheckLayout(format);
    std::vector<IndexEntry> entries;
    if (!platform::DataFileExists(fileName)) return entries;
    platform::FileTable& files = platform::files();
    const int number = files.freeFile();
    files.open(number, fileName, platform::FileMode::Binary);
    try {
        const int32_t count = static_cast<int32_t>(files.length(number) / format.entryLength);
        entries.reserve(static_cast<size_t>(count));
        ScanRecords(number, format.entryLength, count, [&](int32_t, std::string_view slot) {
            entries.push_back(MakeEntry(forms::GetInt32(reinterpret_cast<const uint8_t*>(slot.data())),
                                        slot.substr(static_cast<size_t>(format.codeOffset), kIndexCodeLength),
                                        slot.substr(static_cast<size_t>(format.nameOffset),
                                                    static_cast<size_t>(format.nameWidth))));
            return true;
        });
    } catch (...) {
        files.close(number);
        throw;
    }
    files.close(number);
    return entries;
}

NameIndex SortedIndexOf(int fileNumber, int recordLength, int32_t count, const IndexSource& source) {
    NameIndex index(ReadIndexEntries(fileNumber, recordLength, count, source));
    index.sort();
    index.rebuildNames();
    return index;
}

void SortAndPut(forms::ChangeSet& save, NameIndex& index, std::string_view fileName, const IndexFileFormat& format) {
    index.sort();
    PutIndexFile(save, fileName, index.entries(), format);
    index.rebuildNames();
}

}  // namespace records
