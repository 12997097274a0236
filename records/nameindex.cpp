/*
 * Builds name index entries from records or index files, changes and sorts them in memory, and
 * streams them back into an index file. Slots have a fixed width and are compared as raw bytes, so
 * leading entries that the file already holds are copied rather than built again. The look-up
 * names live in a second list, which lags behind the entries until a rebuild is asked for. A
 * replacement reads the entries through a view when it is written, so the index must neither
 * change nor go away between SortAndPut and the commit.
 */
#include "records/nameindex.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

#include "formmodel/lebytes.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "records/recordfile.h"

namespace records {

namespace {

template <size_t N>
void PutPadded(std::array<char, N>& field, std::string_view text) {
    field.fill(' ');
    std::copy_n(text.begin(), std::min(text.size(), N), field.begin());
}

// The first four bytes of a slot belong to the record number, so code and name start at 4 or
// later. The return layout just fits: name at 12 plus 26 gives 38.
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
    // The margin is reserved here because the vector's room moves with it into a NameIndex, whose
    // own reserve then has nothing to do.
    entries.reserve(static_cast<size_t>(count) + kIndexRoomMargin);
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
        // A list still owed is made from the old entries first. Running out of memory there or in
        // push_back leaves the entries as they were.
        keepNames();
        entries_.push_back(entry);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Only the first entry with the number changes, and it keeps its place, so name order may be
// broken until sort() runs.
bool NameIndex::replace(int32_t recordNumber, std::string_view code, std::string_view name) {
    keepNames();
    for (IndexEntry& entry : entries_) {
        if (entry.recordNumber != recordNumber) continue;
        entry = MakeEntry(recordNumber, code, name);
        return true;
    }
    return false;
}

void NameIndex::sort() {
    keepNames();
    IndexSort(entries_);
}

void NameIndex::rebuildNames() {
    names_ = {};
    namesDue_ = true;
}

// Fills the list inside a const call, hence the mutable members. The due flag drops only after the
// last text is made, so a call that fails part-way is done over by the next.
const std::vector<std::string>& NameIndex::names() const {
    if (namesDue_) {
        names_.resize(entries_.size());
        for (size_t i = 0; i < entries_.size(); ++i) names_[i].assign(entries_[i].name.data(), kIndexNameLength);
        namesDue_ = false;
    }
    return names_;
}

// Without this, rebuildNames() followed by replace() and then names() would show the new name,
// though the list belongs to the moment of the rebuild.
void NameIndex::keepNames() { names(); }

void PutIndexSlot(char* slot, const IndexEntry& entry, const IndexFileFormat& format) {
    // Where the fields follow one another to the end of the slot, there is nothing between them
    // to clear.
    const bool filled = format.codeOffset == 4 && format.nameOffset == 4 + kIndexCodeLength &&
                        format.entryLength == format.nameOffset + format.nameWidth;
    // The name layout (code at 4, name at 8, 8 + 26 = 34) has no gap; the return layout has one at
    // bytes 4 to 7. Slots are written into reused buffers, so stale bytes in a gap would reach the
    // file and upset the comparison in EntriesHeld.
    if (!filled) std::fill_n(slot, format.entryLength, '\0');
    forms::PutInt32(reinterpret_cast<uint8_t*>(slot), entry.recordNumber);
    std::copy_n(entry.code.begin(), kIndexCodeLength, slot + format.codeOffset);
    std::copy_n(entry.name.begin(), format.nameWidth, slot + format.nameOffset);
}

void ReadIndexSlot(const char* slot, const IndexFileFormat& format, IndexEntry& entry) {
    entry.recordNumber = forms::GetInt32(reinterpret_cast<const uint8_t*>(slot));
    std::memcpy(entry.code.data(), slot + format.codeOffset, kIndexCodeLength);
    if (format.nameWidth == kIndexNameLength) {
        std::memcpy(entry.name.data(), slot + format.nameOffset, kIndexNameLength);
    } else {
        // A newly made entry holds NULs, so the blanks go in before the shorter prefix.
        entry.name.fill(' ');
        std::memcpy(entry.name.data(), slot + format.nameOffset, static_cast<size_t>(format.nameWidth));
    }
}

std::string WrittenIndexFile(std::string contents, std::span<const IndexEntry> entries, const IndexFileFormat& format) {
    CheckLayout(format);
    const size_t length = static_cast<size_t>(format.entryLength);
    if (contents.size() < entries.size() * length) contents.resize(entries.size() * length);
    for (size_t i = 0; i < entries.size(); ++i) PutIndexSlot(contents.data() + i * length, entries[i], format);
    return contents;
}

namespace {

constexpr int64_t kWriteBlockBytes = int64_t{1} << 18;

// How many of the entries, from the first, the index file holds as they are written.
int64_t EntriesHeld(std::string_view fileName, std::span<const IndexEntry> entries, const IndexFileFormat& format) {
    const IndexFileInput file(fileName);
    const int64_t whole = std::min<int64_t>(file.length() / format.entryLength, static_cast<int64_t>(entries.size()));
    int64_t held = 0;
    std::string slot(static_cast<size_t>(format.entryLength), '\0');
    ScanRecords(file.number(), format.entryLength, whole, [&](int32_t, std::string_view bytes) {
        PutIndexSlot(slot.data(), entries[static_cast<size_t>(held)], format);
        // The first mismatch ends the scan, so the count is of an unbroken run from the start,
        // which the writer can copy.
        if (bytes != slot) return false;
        ++held;
        return true;
    });
    return held;
}

}  // namespace

void PutIndexFile(forms::ChangeSet& save, std::string_view fileName, std::span<const IndexEntry> entries,
                  const IndexFileFormat& format) {
    CheckLayout(format);
    // An index that already holds these entries is left alone rather than written again; else
    // the entries it holds right up to the first that differs are copied as they stand. A
    // missing index is not created here: only the replacement brings it, whole.
    const bool exists = platform::DataFileExists(fileName);
    const int64_t held = exists ? EntriesHeld(fileName, entries, format) : 0;
    // A file longer than the entries also passes, as its extra entries would be kept anyway. A
    // missing file does not, even when there are no entries.
    if (exists && held == static_cast<int64_t>(entries.size())) return;
    // The count is taken now but the old file is opened again when the function runs, so its first
    // held entries must not change in between.
    save.replaceFile(std::string(fileName),
                     [name = std::string(fileName), entries, format, held](const forms::ChangeSet::Pieces& put) {
                         IndexFileWriter writer(name, format, held, put);
                         for (const IndexEntry& entry : entries.subspan(static_cast<size_t>(held))) writer.add(entry);
                         writer.finish();
                     });
}

void WriteIndexFile(std::string_view fileName, std::span<const IndexEntry> entries, const IndexFileFormat& format) {
    forms::ChangeSet save;
    PutIndexFile(save, fileName, entries, format);
    save.commit();
}

IndexFileWriter::IndexFileWriter(std::string_view fileName, const IndexFileFormat& format, int64_t kept,
                                 forms::ChangeSet::Pieces put)
    : format_(format), entries_(kept), put_(std::move(put)) {
    CheckLayout(format);
    if (platform::DataFileExists(fileName)) {
        old_.emplace(fileName);
        oldLength_ = old_->length();
    }
    if (kept < 0 || kept * format.entryLength > oldLength_)
        throw std::logic_error("more entries kept than the index file holds");
    copyOld(0, kept * format.entryLength);
}

void IndexFileWriter::add(const IndexEntry& entry) {
    const auto length = static_cast<size_t>(format_.entryLength);
    // Room for one entry more than a block, so the entry that crosses the limit still fits: at 34
    // bytes each, 7,711 entries make 262,174, past 262,144, and are flushed together.
    if (pending_.size() < filled_ + length) pending_.resize(static_cast<size_t>(kWriteBlockBytes) + length);
    PutIndexSlot(pending_.data() + filled_, entry, format_);
    filled_ += length;
    ++entries_;
    if (filled_ >= static_cast<size_t>(kWriteBlockBytes)) flush();
}

void IndexFileWriter::flush() {
    put_(std::string_view(pending_).substr(0, filled_));
    filled_ = 0;
}

void IndexFileWriter::copyOld(int64_t from, int64_t to) {
    // Steps by what was really read, so a short block is carried on from its end; an empty one
    // would never advance and therefore throws. Nothing is copied when from is not below to, as
    // when the new entries outgrow the old file.
    for (int64_t at = from; at < to; at += static_cast<int64_t>(block_.size())) {
        platform::files().readBlock(old_->number(), at, std::min(to - at, kWriteBlockBytes), block_);
        if (block_.empty()) throw platform::RuntimeError(platform::kInputPastEnd, "index file");
        put_(block_);
    }
}

void IndexFileWriter::finish() {
    // Pending entries must go out before the old tail. With two 34-byte entries over 102 old
    // bytes, the tail is bytes 68 to 101.
    flush();
    // Whatever the file held past the entries stays, a torn entry too.
    copyOld(entries_ * format_.entryLength, oldLength_);
    old_.reset();
}

std::vector<IndexEntry> ReadIndexFile(std::string_view fileName, const IndexFileFormat& format) {
    CheckLayout(format);
    std::vector<IndexEntry> entries;
    if (!platform::DataFileExists(fileName)) return entries;
    const IndexFileInput file(fileName);
    const int32_t count = static_cast<int32_t>(file.length() / format.entryLength);
    entries.reserve(static_cast<size_t>(count));
    ScanRecords(file.number(), format.entryLength, count, [&](int32_t, std::string_view slot) {
        ReadIndexSlot(slot.data(), format, entries.emplace_back());
        return true;
    });
    return entries;
}

void SortAndPut(forms::ChangeSet& save, NameIndex& index, std::string_view fileName, const IndexFileFormat& format) {
    // Sorting comes first because PutIndexFile compares the entries at once. The rebuild touches
    // only the names, so the view held by the change-set stays good.
    index.sort();
    PutIndexFile(save, fileName, index.entries(), format);
    index.rebuildNames();
}

}  // namespace records
