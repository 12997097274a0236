#include "records/indexfiles.h"

#include "forms/changeset.h"
#include "platform/files.h"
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

std::vector<IndexEntry> OpeningEntries(const OfficeIndex& index, std::string_view records) {
    const auto length = static_cast<size_t>(index.recordLength);
    std::vector<IndexEntry> entries;
    entries.reserve(records.size() / length);
    for (size_t at = 0; at + length <= records.size(); at += length)
        entries.push_back(EntryOfRecord(static_cast<int32_t>(at / length + 1), records.substr(at, length), index.source));
    if (index.byName) IndexSort(entries);
    return entries;
}

namespace {

NameIndex EntriesOfFile(const OfficeIndex& index, int fileNumber) {
    const auto count = static_cast<int32_t>(platform::files().length(fileNumber) / index.recordLength);
    NameIndex entries(ReadIndexEntries(fileNumber, index.recordLength, count, index.source));
    if (index.byName) entries.sort();
    return entries;
}

}  // namespace

NameIndex WriteOpeningIndex(const OfficeIndex& index, int fileNumber) {
    forms::ChangeSet save;
    NameIndex entries = EntriesOfFile(index, fileNumber);
    PutIndexFile(save, index.name, entries.entries(), index.format);
    save.commit();
    entries.rebuildNames();
    return entries;
}

bool TakeInChanges(NameIndex& entries, platform::ChangeWatch& watch, const OfficeIndex& index, int fileNumber) {
    if (!watch.changed()) return false;
    watch.take();
    entries = EntriesOfFile(index, fileNumber);
    entries.rebuildNames();
    return true;
}

void RewriteIndexesOf(std::string_view recordFile) {
    for (const OfficeIndex* index : kOfficeIndexes) {
        if (index->recordFile != recordFile || !platform::DataFileExists(index->name) ||
            !platform::DataFileExists(index->recordFile))
            continue;
        const DirectFile records(index->recordFile, index->recordLength);
        WriteOpeningIndex(*index, records.number());
    }
}

}  // namespace records
