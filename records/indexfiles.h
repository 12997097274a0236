#pragma once
// The office's index files. Each is written from its record file by the screens that keep it,
// every time one of them opens (entry i made from record i, then sorted by name unless the index
// keeps record order), so an index that lags its records (records added since, a name changed
// with F4, records renumbered by a rebuild) is put right at the next opening. The rebuild puts
// the indexes of the files it renumbers right the same way.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/changecount.h"
#include "records/nameindex.h"

namespace records {

struct OfficeIndex {
    const char* name;  // "TIMESH.NDX"
    const char* recordFile;
    int recordLength;
    IndexFileFormat format;
    IndexSource source;
    bool byName;             // sorted by name; else in record order
    const char* writtenBy;   // the screens that write it when they open, as the menu names them
};

extern const OfficeIndex kClientIndex, kReturnIndex, kTimeSheetIndex, kEmployeeIndex;
inline const OfficeIndex* const kOfficeIndexes[] = {&kClientIndex, &kReturnIndex, &kTimeSheetIndex, &kEmployeeIndex};

// The entries an opening writes, from the whole records of the record file's bytes. The index
// file's bytes as they stand, if there is one, say where to look first; the entries do not
// depend on them.
std::vector<IndexEntry> OpeningEntries(const OfficeIndex& index, std::string_view records,
                                       std::string_view indexFile = {});
// The same from records 1..count as eachRecord(visit) gives them, visit(number, bytes) in
// record order, and the index file's slots up to the count-th as eachSlot(visit) gives them,
// visit(bytes) in file order (either visit returning false ends its scan), for a caller that
// reads the files in blocks.
using RecordVisit = std::function<bool(int32_t, std::string_view)>;
using SlotVisit = std::function<bool(std::string_view)>;
std::vector<IndexEntry> OpeningEntries(const OfficeIndex& index, int32_t count,
                                       const std::function<void(const RecordVisit&)>& eachRecord,
                                       const std::function<void(const SlotVisit&)>& eachSlot);

// What a screen does when it opens: the index of records 1..count of the open record file
// `fileNumber` written to the index file, which is not written at all when it already holds it.
// Read and written between the clerks' saves, with the records others added since the screen
// counted `count` taken in too.
// An index by name comes back with its lookup names, sorted only where the file had it wrong;
// an index in record order is written as the records are read, and nothing of it is kept.
NameIndex WriteOpeningIndex(const OfficeIndex& index, int fileNumber, int32_t count);

// A screen's index kept up with the other clerks' saves: taken in afresh from the open record
// file (as the opening reads it, without writing the index file) when a save changed the file
// since `watch` last took it; before the screen looks anything up in it, and at its saves. False
// when nothing changed.
bool TakeInChanges(NameIndex& entries, platform::ChangeWatch& watch, const OfficeIndex& index, int fileNumber);

// The indexes made from that record file written as an opening writes them, where both the
// index and the record file exist (an index not there yet lags nothing). Failures throw
// platform::RuntimeError.
void RewriteIndexesOf(std::string_view recordFile);

}  // namespace records
