// An index file and a record file of any content, as a screen finds them at opening: the index
// as it stands is read, the one built from the records is sorted and written over it, and the
// file then holds those entries first and whatever it held past them.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/scratch.h"
#include "platform/files.h"
#include "records/clients.h"
#include "records/employees.h"
#include "records/nameindex.h"
#include "records/timesheets.h"

namespace {

struct Kind {
    const char* records;
    int recordLength;
    records::IndexSource source;
    const char* index;
    records::IndexFileFormat format;
};

const Kind kKinds[] = {
    {"CLIENT.DB", records::kClientRecordLength, records::kClientIndexSource, "CLIENT.NDX", records::kNameIndexFile},
    {"EMPLOY.DB", records::kEmployeeRecordLength, records::kEmployeeIndexSource, "EMPLOY.NDX", records::kNameIndexFile},
    {"CLIENT.DB", records::kClientRecordLength, records::kClientIndexSource, "RETINP.NDX", records::kReturnIndexFile},
    {"TIMESH.DB", records::kTimeSheetRecordLength, records::kTimeSheetIndexSource, "TIMESH.NDX",
     records::kTimeSheetIndexFile},
};

bool Same(const records::IndexEntry& a, const records::IndexEntry& b, int nameWidth) {
    return a.recordNumber == b.recordNumber && a.code == b.code &&
           std::memcmp(a.name.data(), b.name.data(), static_cast<size_t>(nameWidth)) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::InScratchDirectory("index_fuzz") || size < 3) return 0;
    // The first byte picks the index, the next two say how much of the rest is the index file.
    const Kind& kind = kKinds[data[0] % std::size(kKinds)];
    const std::string rest(reinterpret_cast<const char*>(data) + 3, size - 3);
    const size_t split = std::min<size_t>(data[1] | data[2] << 8, rest.size());
    const std::string before = rest.substr(0, split);
    fuzz::ClearScratchDirectory();
    fuzz::WriteScratchFile(kind.index, before);
    fuzz::WriteScratchFile(kind.records, rest.substr(split));

    auto& files = platform::files();
    const std::vector<records::IndexEntry> found = records::ReadIndexFile(kind.index, kind.format);
    fuzz::Check(found.size() == before.size() / static_cast<size_t>(kind.format.entryLength));

    const int number = files.freeFile();
    files.open(number, kind.records, platform::FileMode::Random, kind.recordLength);
    const auto count = static_cast<int32_t>(files.length(number) / kind.recordLength);
    records::NameIndex index(records::ReadIndexEntries(number, kind.recordLength, count, kind.source));
    files.close(number);
    fuzz::Check(index.count() == count);
    index.sort();
    index.rebuildNames();
    for (int32_t i = 2; i <= index.count(); ++i)
        fuzz::Check(std::memcmp(index.entry(i - 1).name.data(), index.entry(i).name.data(), records::kIndexNameLength) <= 0);

    records::WriteIndexFile(kind.index, index.entries(), kind.format);
    const std::vector<records::IndexEntry> after = records::ReadIndexFile(kind.index, kind.format);
    const auto n = static_cast<size_t>(index.count());
    fuzz::Check(after.size() == std::max(n, found.size()));
    for (size_t i = 0; i < after.size(); ++i)
        fuzz::Check(Same(after[i], i < n ? index.entries()[i] : found[i], kind.format.nameWidth));
    files.closeAll();
    return 0;
}
