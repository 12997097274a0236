/*
 * Opens a record file under a file number of its own, held from constructor to destructor, and
 * reads whole records through it by number.
 */
#include "records/recordfile.h"

namespace records {

DirectFile::DirectFile(std::string_view fileName, int recordLength) : recordLength_(recordLength) {
    platform::FileTable& files = platform::files();
    number_ = files.freeFile();
    files.open(number_, fileName, platform::FileMode::Random, recordLength);
}

DirectFile::~DirectFile() { platform::files().close(number_); }

int32_t DirectFile::recordCount() const {
    // The division drops an incomplete last record: a length of 250 at 113 per record gives 2.
    return static_cast<int32_t>(platform::files().length(number_) / recordLength_);
}

std::string DirectFile::read(int32_t record) const {
    std::string bytes;
    platform::files().getRecord(number_, record, bytes);
    return bytes;
}

}  // namespace records
