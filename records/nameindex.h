#pragma once
// The name index that the record screens keep in memory and in their .NDX files.
//
//   IndexEntry        one entry: record number, 4-byte code (identifier), 26-byte name, both
//                     blank-padded; MakeEntry pads or cuts the texts it is given.
//   IndexSort         sorts entries by the 26 name bytes (unsigned byte order) exactly as the
//                     office's diminishing-gap exchange sort leaves them, equal names included.
//   SortFromRecordOrder  entries that come in another order (an index file's, as it stands)
//                     sorted as IndexSort sorts them in record order; those already in name
//                     order are not sorted again.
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
//                     or the new one, never a torn one; a file that already holds the entries
//                     is not written. PutIndexFile puts that replacement into a save's
//                     change-set instead; WrittenIndexFile gives the bytes it leaves, without
//                     writing; IndexFileWriter writes them entry by entry. IndexFileInput opens
//                     an index file for reading.
//   ReadIndexFile     the entries an index file holds, in file order, for the screens that look
//                     things up in another screen's index.
//   SortAndPut        sorts an index, puts its file into a save's change-set and rebuilds its
//                     names.
//
// Record numbers are 1-based; entry(i) and the names list are 1-based and 0-based respectively,
// as their users index them.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "forms/changeset.h"
#include "platform/files.h"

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
// The entries of records 1..n (entry i made from record i, each once) in any order, sorted as
// IndexSort sorts them in record order. Those in name order as they stand are kept in it and
// only the others are sorted; true when none had to move.
bool SortFromRecordOrder(std::span<IndexEntry> entries);

struct IndexSource {
    int codeOffset = 0;  // 0-based offsets into the record
    int nameOffset = 0;
    int nameWidth = kIndexNameLength;
};

// The entry of a record (whole, and long enough for the source) under its number.
IndexEntry EntryOfRecord(int32_t recordNumber, std::string_view record, const IndexSource& source);
// Entries for the whole records 1..count of the open record file `fileNumber` (a random file of
// recordLength bytes), read in blocks, with room for a NameIndex made of them.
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
    // Rebuilds the lookup name list from the entries as they are now.
    void rebuildNames();
    // The list as of the last rebuildNames(), made when it is first wanted (most visits never
    // show it).
    const std::vector<std::string>& names() const;

private:
    // Makes the list still owed before the entries change under it.
    void keepNames();

    std::vector<IndexEntry> entries_;
    mutable std::vector<std::string> names_;
    mutable bool namesDue_ = false;
};

struct IndexFileFormat {
    int entryLength;
    int codeOffset;
    int nameOffset;
    int nameWidth;
};

inline constexpr IndexFileFormat kNameIndexFile{34, 4, 8, kIndexNameLength};
inline constexpr IndexFileFormat kReturnIndexFile{38, 8, 12, kIndexNameLength};

// The bytes of one entry in the file's layout (format.entryLength of them at slot), and the
// entry they hold read back into `entry`, its texts padded as MakeEntry pads them.
void PutIndexSlot(char* slot, const IndexEntry& entry, const IndexFileFormat& format);
void ReadIndexSlot(const char* slot, const IndexFileFormat& format, IndexEntry& entry);
// The bytes an index file holding `current` holds once WriteIndexFile has written the entries.
std::string WrittenIndexFile(std::string current, std::span<const IndexEntry> entries, const IndexFileFormat& format);
// An index that already holds these entries is left alone. The entries are written when the
// save commits, so they must stand as they are till then. Failures throw platform::RuntimeError.
void PutIndexFile(forms::ChangeSet& save, std::string_view fileName, std::span<const IndexEntry> entries,
                  const IndexFileFormat& format);
void WriteIndexFile(std::string_view fileName, std::span<const IndexEntry> entries, const IndexFileFormat& format);

// An index file opened for reading only (it must exist), closed with the object.
using IndexFileInput = platform::ReadOnlyFile;

// The new contents of an index file as WriteIndexFile leaves them, given to `put` piece by piece
// as a change-set's replacement of the file takes them: the file's first `kept` entries as they
// stand (the caller knows them to be right), then one entry for each add(), then at finish()
// what the file held past them.
class IndexFileWriter {
public:
    IndexFileWriter(std::string_view fileName, const IndexFileFormat& format, int64_t kept,
                    forms::ChangeSet::Pieces put);
    IndexFileWriter(const IndexFileWriter&) = delete;
    IndexFileWriter& operator=(const IndexFileWriter&) = delete;

    void add(const IndexEntry& entry);
    void finish();

private:
    void flush();
    // Copies the old file's bytes [from, to) into the new one.
    void copyOld(int64_t from, int64_t to);

    IndexFileFormat format_;
    std::optional<IndexFileInput> old_;
    int64_t oldLength_ = 0;
    int64_t entries_ = 0;
    std::string pending_, block_;  // pending_ holds filled_ bytes to write
    size_t filled_ = 0;
    forms::ChangeSet::Pieces put_;
};

// The index sorted, its file put into the change-set whole, and its lookup names rebuilt.
void SortAndPut(forms::ChangeSet& save, NameIndex& index, std::string_view fileName, const IndexFileFormat& format);
// Every whole entry of the file (a missing file has none), read in blocks; a piece of an entry
// at the end is left out.
std::vector<IndexEntry> ReadIndexFile(std::string_view fileName, const IndexFileFormat& format);

}  // namespace records
