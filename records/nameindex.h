#pragma once
// The name index that the record screens keep in memory and in their .NDX files.
//
//   IndexEntry        one entry: record number, 4-byte code (identifier), 26-byte name, both
//                     blank-padded; MakeEntry pads or cuts the texts it is given.
//   IndexSort         sorts entries by the 26 name bytes (unsigned byte order) exactly as the
//                     office's diminishing-gap exchange sort leaves them, equal names included.
//   IndexSource       where code and name stand in a record; ReadIndexEntries builds entry i
//                     from record i of an open record file, reading the file in blocks.
//   NameIndex         the in-memory index of a screen: entries 1..count, room that starts at
//                     the records found plus 50 and grows when it has to; add() reports false
//                     only when memory runs out. names() is the lookup name list, one
//                     26-character text per entry in index order, for menus::LookupList.
//   IndexFileFormat   the byte layout of an index file entry: kNameIndexFile (34 bytes: record,
//                     code, name) or kReturnIndexFile (38 bytes: record, four zero bytes, code,
//                     name); nameWidth may be shorter than 26 for files that keep only a prefix.
//   WriteIndexFile    writes entries 1..n to a file from its first entry on, never shortening
//                     it: entries past n that the file already holds are kept. The file is
//                     replaced through a flushed temporary file, so a crash leaves the old index
//                     or the new one, never a torn one. PutIndexFile puts that replacement into
//                     a save's change-set instead; WrittenIndexFile gives the bytes it leaves.
//   ReadIndexFile     the entries an index file holds, in file order, for the screens that look
//                     things up in another screen's index.
//   SortedIndexOf     a record file's index, sorted, with its names; SortAndPut sorts an index,
//                     puts its file into a save's change-set and rebuilds its names.
//
// Record numbers are 1-based; entry(i) and the names list are 1-based and 0-based respectively,
// as their users index them.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "forms/changeset.h"

namespace records {

constexpr int kIndexCodeLength = 4;
constexpr int kIndexNameLength = 26;
constexpr int kIndexRoomMargin = 50;

struct IndexEntry {
    int32_t recordNumber = 0;
    std::array<char, kIndexCodeLength> code{};
    std::array<char, kIndexNameLength> name{};

    std::string_view codeText() const { return {code.data(), code.size()}; }
    std::string_view nameText() const { return {name.data(), name.size()}; }
};

IndexEntry MakeEntry(int32_t recordNumber, std::string_view code, std::string_view name);

// Sorts entries[0..n) in place by name.
void IndexSort(std::span<IndexEntry> entries);

struct IndexSource {
    int codeOffset = 0;  // 0-based offsets into the record
    int nameOffset = 0;
    int nameWidth = kIndexNameLength;
};

// The entry of a record (whole, and long enough for the source) under its number.
IndexEntry EntryOfRecord(int32_t recordNumber, std::string_view record, const IndexSource& source);
// Entries for the whole records 1..count of the open record file `fileNumber` (a random file of
// recordLength bytes), read in blocks.
std::vector<IndexEntry> ReadIndexEntries(int fileNumber, int recordLength, int32_t count,
                                         const IndexSource& source);

class NameIndex {
public:
    // The index of the records found at opening, in record order; room is their count + 50.
    explicit NameIndex(std::vector<IndexEntry> entries = {});

    int32_t count() const { return static_cast<int32_t>(entries_.size()); }
    int64_t room() const { return static_cast<int64_t>(entries_.capacity()); }
    const IndexEntry& entry(int32_t i) const { return entries_[static_cast<size_t>(i - 1)]; }
    std::span<const IndexEntry> entries() const { return entries_; }

    // Appends an entry after the last one; false, with the index unchanged, when no memory is
    // left for it.
    bool add(const IndexEntry& entry);
    // Gives the entry that carries recordNumber a new code and name; false when none does.
    bool replace(int32_t recordNumber, std::string_view code, std::string_view name);
    void sort();
    // Rebuilds the lookup name list from the entries.
    void rebuildNames();
    const std::vector<std::string>& names() const { return names_; }

private:
    std::vector<IndexEntry> entries_;
    std::vector<std::string> names_;
};

struct IndexFileFormat {
    int entryLength;
    int codeOffset;
    int nameOffset;
    int nameWidth;
};

inline constexpr IndexFileFormat kNameIndexFile{34, 4, 8, kIndexNameLength};
inline constexpr IndexFileFormat kReturnIndexFile{38, 8, 12, kIndexNameLength};

// The bytes an index file holding `current` holds once WriteIndexFile has written the entries.
std::string WrittenIndexFile(std::string current, std::span<const IndexEntry> entries, const IndexFileFormat& format);
// An index that already holds these entries is left alone. Failures throw platform::RuntimeError.
void PutIndexFile(forms::ChangeSet& save, std::string_view fileName, std::span<const IndexEntry> entries,
                  const IndexFileFormat& format);
void WriteIndexFile(std::string_view fileName, std::span<const IndexEntry> entries, const IndexFileFormat& format);

// The index of records 1..count of an open record file, sorted, with its lookup names.
NameIndex SortedIndexOf(int fileNumber, int recordLength, int32_t count, const IndexSource& source);
// The index sorted, its file put into the change-set whole, and its lookup names rebuilt.
void SortAndPut(forms::ChangeSet& save, NameIndex& index, std::string_view fileName, const IndexFileFormat& format);
// Every whole entry of the file (a missing file has none), read in blocks; a piece of an entry
// at the end is left out.
std::vector<IndexEntry> ReadIndexFile(std::string_view fileName, const IndexFileFormat& format);

}  // namespace records
