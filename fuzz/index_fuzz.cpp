// An index file and a record file of any content, as a screen finds them at opening: the
// opening takes what the index file holds rightly and sorts the rest, and must end where a sort
// of every record from scratch ends. The file then holds those entries first and whatever it
// held past them, and is not written when it held just that already.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/scratch.h"
#include "platform/diskio.h"
#include "platform/files.h"
#include "records/conventions.h"
#include "records/indexfiles.h"
#include "records/nameindex.h"

namespace {

bool Same(const records::IndexEntry& a, const records::IndexEntry& b) {
    return a.recordNumber == b.recordNumber && a.code == b.code && a.name == b.name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::InScratchDirectory("index_fuzz") || size < 3) return 0;
    // The first byte picks the index, the next two say how much of the rest is the index file.
    const records::OfficeIndex& index = *records::kOfficeIndexes[data[0] % std::size(records::kOfficeIndexes)];
    const std::string rest(reinterpret_cast<const char*>(data) + 3, size - 3);
    const size_t split = std::min<size_t>(data[1] | data[2] << 8, rest.size());
    const std::string before = rest.substr(0, split);
    fuzz::ClearScratchDirectory();
    fuzz::WriteScratchFile(index.name, before);
    fuzz::WriteScratchFile(index.recordFile, rest.substr(split));

    const std::vector<records::IndexEntry> found = records::ReadIndexFile(index.name, index.format);
    fuzz::Check(found.size() == before.size() / static_cast<size_t>(index.format.entryLength));

    std::vector<records::IndexEntry> wanted;
    records::NameIndex opened;
    platform::diskio::StartLog();
    {
        const records::DirectFile file(index.recordFile, index.recordLength);
        wanted = records::ReadIndexEntries(file.number(), index.recordLength, file.recordCount(), index.source);
        if (index.byName) records::IndexSort(wanted);
        opened = records::WriteOpeningIndex(index, file.number(), file.recordCount());
    }
    bool wrote = false;
    for (const std::string& line : platform::diskio::StopLog()) wrote = wrote || line.starts_with("rename");

    const std::string after = records::WrittenIndexFile(before, wanted, index.format);
    fuzz::Check(fuzz::ReadScratchFile(index.name) == after);
    fuzz::Check(wrote == (after != before));
    fuzz::Check(static_cast<size_t>(opened.count()) == (index.byName ? wanted.size() : 0));
    for (int32_t i = 1; i <= opened.count(); ++i)
        fuzz::Check(Same(opened.entry(i), wanted[static_cast<size_t>(i - 1)]));
    platform::files().closeAll();
    return 0;
}
