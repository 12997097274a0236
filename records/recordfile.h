#pragma once
// A record file past the form: a second look at it, whole records read as bytes; the block scan
// of the whole file; and the fields the screens read past their forms, trimmed as they compare
// them. The records layer speaks the data files' own terms: their names, lengths and places
// (datafiles/).
#include <cstdint>
#include <string>
#include <string_view>

#include "datafiles/record.h"
#include "platform/files.h"

namespace records {

using namespace datafiles;
using platform::kScanBlockBytes;
using platform::ScanRecords;

// A record file opened a second time, with its own file number, for the records themselves.
class DirectFile {
public:
    DirectFile(std::string_view fileName, int recordLength);
    ~DirectFile();
    DirectFile(const DirectFile&) = delete;
    DirectFile& operator=(const DirectFile&) = delete;

    int number() const { return number_; }  // the file number, for whole-file scans and saves
    int recordLength() const { return recordLength_; }
    int32_t recordCount() const;
    // Record numbers from 1; a bad number is the runtime's error 63.
    std::string read(int32_t record) const;

private:
    int number_;
    int recordLength_;
};

}  // namespace records
