#include "records/recordfile.h"

namespace records {

DirectFile::DirectFile(std::string_view fileName, int recordLength) : recordLength_(recordLength) {
    platform::FileTable& files = platform::files();
    number_ = files.freeFile();
    files.open(number_, fileName, platform::FileMode::Random, recordLength);
}

DirectFile::~DirectFile() { platform::files().close(number_); }

int32_t DirectFile::recordCount() const {
    return static_cast<int32_t>(platform::files().length(number_) / recordLength_);
}

std::string DirectFile::read(int32_t record) const {
    std::string bytes;
    platform::files().getRecord(number_, record, bytes);
    return bytes;
}

std::string_view TrimmedField(std::string_view bytes) {
    const auto blank = [](char c) { return c == ' ' || c == '\0'; };
    while (!bytes.empty() && blank(bytes.front())) bytes.remove_prefix(1);
    while (!bytes.empty() && blank(bytes.back())) bytes.remove_suffix(1);
    return bytes;
}

std::string_view WithoutTrailingBlanks(std::string_view text) {
    const size_t end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

}  // namespace records
