#include "records/indexfiles.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "formmodel/lebytes.h"
#include "platform/files.h"
#include "platform/savelock.h"
#include "records/clients.h"
#include "records/conventions.h"
#include "records/employees.h"
#include "records/returns.h"
#include "records/timesheets.h"

namespace records {

const OfficeIndex kClientIndex{kClientIndexFile, kClientFile, kClientRecordLength, kNameIndexFile,
                               kClientIndexSource, true, "Clients"};
// The returns screen's list of the clients by name.
const OfficeIndex kReturnIndex{kReturnIndexFileName, kClientFile, kClientRecordLength, kReturnIndexFile,
                               kClientIndexSource, true, "Returns"};
const OfficeIndex kTimeSheetIndex{kTimeSheetIndexFileName, kTimeSheetFile, kTimeSheetRecordLength, kTimeSheetIndexFile,
                                  kTimeSheetIndexSource, false, "Time Sheet"};
const OfficeIndex kEmployeeIndex{kEmployeeIndexFile, kEmployeeFile, kEmployeeRecordLength, kNameIndexFile,
                                 kEmployeeIndexSource, true, "Employees or Time Sheet"};

namespace {

constexpr uint32_t kNoEntry = UINT32_MAX;

// Where the bytes of a slot come from: its record's number, code and name, and zeros between.
class SlotLayout {
public:
    explicit SlotLayout(const OfficeIndex& index) : index_(index) {
        const IndexFileFormat& format = index.format;
        std::vector<bool> zero(static_cast<size_t>(format.entryLength), true);
        const auto claim = [&](int from, int width) {
            for (int k = from; k < from + width; ++k) {
                if (!zero.at(static_cast<size_t>(k))) throw std::logic_error("index file fields overlap");
                zero[static_cast<size_t>(k)] = false;
            }
        };
        claim(0, 4);
        claim(format.codeOffset, kIndexCodeLength);
        claim(format.nameOffset, format.nameWidth);
        for (size_t k = 0; k < zero.size(); ++k)
            if (zero[k]) zeros_.push_back(static_cast<int>(k));
    }

    // Whether a slot is in the form the programs write: nothing but zeros between its fields.
    bool wellFormed(std::string_view slot) const {
        return std::all_of(zeros_.begin(), zeros_.end(), [&](int k) { return slot[static_cast<size_t>(k)] == '\0'; });
    }

    // Whether a slot holds just what the opening writes for record `number`, bytes `record`:
    // what PutIndexSlot(EntryOfRecord(...)) gives, checked without making either.
    bool holds(std::string_view slot, int32_t number, std::string_view record) const {
        const IndexFileFormat& format = index_.format;
        const IndexSource& source = index_.source;
        if (forms::GetInt32(reinterpret_cast<const uint8_t*>(slot.data())) != number) return false;
        if (std::memcmp(slot.data() + format.codeOffset, record.data() + source.codeOffset, kIndexCodeLength) != 0)
            return false;
        const int shared = std::min(format.nameWidth, source.nameWidth);
        for (int k = 0; k < format.nameWidth; ++k) {
            const char wanted = k < shared ? record[static_cast<size_t>(source.nameOffset + k)] : ' ';
            if (slot[static_cast<size_t>(format.nameOffset + k)] != wanted) return false;
        }
        return wellFormed(slot);
    }

private:
    const OfficeIndex& index_;
    std::vector<int> zeros_;  // offsets
};

// Whether the entry is the one EntryOfRecord makes of the record, compared without making it.
inline bool IsEntryOf(const IndexEntry& entry, std::string_view record, const IndexSource& source) {
    if (std::memcmp(entry.code.data(), record.data() + source.codeOffset, kIndexCodeLength) != 0) return false;
    const char* name = record.data() + source.nameOffset;
    if (source.nameWidth == kIndexNameLength) return std::memcmp(entry.name.data(), name, kIndexNameLength) == 0;
    for (int k = 0; k < kIndexNameLength; ++k)
        if (entry.name[static_cast<size_t>(k)] != (k < source.nameWidth ? name[k] : ' ')) return false;
    return true;
}

// The entries of records 1..count for an index by name: those the file holds rightly, in the
// file's order, then the records it lacks or holds wrongly, in record order. eachSlot(visit)
// calls visit(bytes) for the file's slots up to the count-th, eachRecord(visit) visit(number,
// bytes) for records 1..count. holdsAll: the file holds every one of them rightly, one a slot.
template <typename EachSlot, typename EachRecord>
std::vector<IndexEntry> FiledEntries(const OfficeIndex& index, int32_t count, EachSlot eachSlot, EachRecord eachRecord,
                                     bool& holdsAll) {
    const auto n = static_cast<size_t>(std::max(count, 0));
    std::vector<IndexEntry> entries;
    entries.reserve(n + kIndexRoomMargin);
    std::vector<uint32_t> slotOf(n, kNoEntry);  // by record
    const SlotLayout layout(index);
    eachSlot([&](std::string_view slot) {
        IndexEntry& entry = entries.emplace_back();  // record 0: none
        if (layout.wellFormed(slot)) ReadIndexSlot(slot.data(), index.format, entry);
        const int32_t number = entry.recordNumber;
        if (number >= 1 && number <= count && slotOf[static_cast<size_t>(number - 1)] == kNoEntry)
            slotOf[static_cast<size_t>(number - 1)] = static_cast<uint32_t>(entries.size() - 1);
        else entry.recordNumber = 0;
        return true;
    });
    holdsAll = entries.size() == n;
    // The records the file lacks go after its slots while there is room, so that an office
    // without an index does not hold its entries twice; only past the room the file's wrong
    // slots take up do they wait aside.
    std::vector<IndexEntry> unlisted;
    eachRecord([&](int32_t number, std::string_view record) {
        const uint32_t slot = slotOf[static_cast<size_t>(number - 1)];
        if (slot != kNoEntry && IsEntryOf(entries[slot], record, index.source)) return true;
        if (slot != kNoEntry) entries[slot].recordNumber = 0;
        (entries.size() < entries.capacity() ? entries : unlisted)
            .push_back(EntryOfRecord(number, record, index.source));
        holdsAll = false;
        return true;
    });
    std::erase_if(entries, [](const IndexEntry& entry) { return entry.recordNumber == 0; });
    holdsAll = holdsAll && entries.size() == n;
    entries.insert(entries.end(), unlisted.begin(), unlisted.end());
    return entries;
}

// Records 1..count in record order: the file's entries are left as they stand up to the first
// that differs from its record, and written from there on.
void WriteRecordOrderIndex(const OfficeIndex& index, int fileNumber, int32_t count) {
    const IndexFileFormat& format = index.format;
    const auto length = static_cast<size_t>(format.entryLength);
    int64_t same = 0;
    const bool exists = platform::DataFileExists(index.name);
    if (exists) {
        const SlotLayout layout(index);
        const IndexFileInput file(index.name);
        const int64_t slots = std::min<int64_t>(file.length() / format.entryLength, count);
        std::string block;
        int64_t blockFirst = 0;  // the slot that block starts with
        ScanRecords(fileNumber, index.recordLength, slots, [&](int32_t number, std::string_view record) {
            const int64_t slot = number - 1;
            if (slot >= blockFirst + static_cast<int64_t>(block.size() / length)) {
                blockFirst = slot;
                platform::files().readBlock(
                    file.number(), slot * format.entryLength,
                    std::min<int64_t>(slots - slot, kScanBlockBytes / format.entryLength) * format.entryLength, block);
                if (block.size() < length) return false;
            }
            if (!layout.holds(std::string_view(block).substr(static_cast<size_t>(slot - blockFirst) * length, length),
                              number, record))
                return false;
            ++same;
            return true;
        });
    }
    if (exists && same == count) return;
    forms::ChangeSet save;
    save.replaceFile(index.name, [&](const forms::ChangeSet::Pieces& put) {
        IndexFileWriter writer(index.name, format, same, put);
        ScanRecords(fileNumber, index.recordLength, same + 1, count, [&](int32_t number, std::string_view record) {
            writer.add(EntryOfRecord(number, record, index.source));
            return true;
        });
        writer.finish();
    });
    save.commit();
}

}  // namespace

std::vector<IndexEntry> OpeningEntries(const OfficeIndex& index, std::string_view records, std::string_view indexFile) {
    const auto length = static_cast<size_t>(index.recordLength);
    const auto count = static_cast<int32_t>(records.size() / length);
    const auto slotLength = static_cast<size_t>(index.format.entryLength);
    return OpeningEntries(
        index, count,
        [&](const RecordVisit& visit) {
            for (int32_t number = 1; number <= count; ++number)
                if (!visit(number, records.substr(static_cast<size_t>(number - 1) * length, length))) return;
        },
        [&](const SlotVisit& visit) {
            for (size_t at = 0; at + slotLength <= indexFile.size() && at / slotLength < static_cast<size_t>(count);
                 at += slotLength)
                if (!visit(indexFile.substr(at, slotLength))) return;
        });
}

std::vector<IndexEntry> OpeningEntries(const OfficeIndex& index, int32_t count,
                                       const std::function<void(const RecordVisit&)>& eachRecord,
                                       const std::function<void(const SlotVisit&)>& eachSlot) {
    if (!index.byName) {
        std::vector<IndexEntry> entries;
        entries.reserve(static_cast<size_t>(std::max(count, 0)));
        eachRecord([&](int32_t number, std::string_view record) {
            entries.push_back(EntryOfRecord(number, record, index.source));
            return true;
        });
        return entries;
    }
    bool holdsAll = false;
    std::vector<IndexEntry> entries = FiledEntries(index, count, eachSlot, eachRecord, holdsAll);
    SortFromRecordOrder(entries);
    return entries;
}

NameIndex WriteOpeningIndex(const OfficeIndex& index, int fileNumber, int32_t count) {
    const platform::SaveLock lock;  // what is read is what is written: no save between
    count = std::max(count, static_cast<int32_t>(platform::files().length(fileNumber) / index.recordLength));
    if (!index.byName) {
        WriteRecordOrderIndex(index, fileNumber, count);
        return NameIndex();
    }
    const bool exists = platform::DataFileExists(index.name);
    std::optional<IndexFileInput> file;
    if (exists) file.emplace(index.name);
    const auto eachSlot = [&](auto visit) {
        if (!file) return;
        ScanRecords(file->number(), index.format.entryLength,
                    std::min<int64_t>(file->length() / index.format.entryLength, count),
                    [&](int32_t, std::string_view slot) { return visit(slot); });
    };
    const auto eachRecord = [&](auto visit) { ScanRecords(fileNumber, index.recordLength, count, visit); };
    bool holdsAll = false;
    std::vector<IndexEntry> entries = FiledEntries(index, count, eachSlot, eachRecord, holdsAll);
    file.reset();
    // Only what the file does not hold rightly, in its place, is sorted.
    const bool inOrder = SortFromRecordOrder(entries);
    if (!exists || !holdsAll || !inOrder) WriteIndexFile(index.name, entries, index.format);
    NameIndex sorted(std::move(entries));
    sorted.rebuildNames();
    return sorted;
}

bool TakeInChanges(NameIndex& entries, platform::ChangeWatch& watch, const OfficeIndex& index, int fileNumber) {
    if (!watch.changed()) return false;
    watch.take();
    const auto count = static_cast<int32_t>(platform::files().length(fileNumber) / index.recordLength);
    entries = NameIndex(ReadIndexEntries(fileNumber, index.recordLength, count, index.source));
    if (index.byName) entries.sort();
    entries.rebuildNames();
    return true;
}

void RewriteIndexesOf(std::string_view recordFile) {
    for (const OfficeIndex* index : kOfficeIndexes) {
        if (index->recordFile != recordFile || !platform::DataFileExists(index->name) ||
            !platform::DataFileExists(index->recordFile))
            continue;
        const DirectFile records(index->recordFile, index->recordLength);
        WriteOpeningIndex(*index, records.number(), records.recordCount());
    }
}

}  // namespace records
