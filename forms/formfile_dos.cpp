/*
 * Serves reads from an open handle through one 64 KB window that restarts at the offset of each
 * miss, so small reads that follow each other mostly come from memory. The handle is borrowed and
 * not closed here.
 */
#include "forms/formfile.h"

#include <algorithm>

#include "console/dosfiles.h"

namespace forms {

LibraryFile::LibraryFile(int handle) : handle_(handle), size_(std::max<int64_t>(console::OpenFileSize(handle), 0)) {}

std::string LibraryFile::read(int64_t offset, int64_t count) {
    if (offset < 0 || offset >= size_ || count <= 0) return {};
    count = std::min(count, size_ - offset);
    const auto readAt = [&](int64_t at, int64_t bytes) {
        std::string buffer(static_cast<size_t>(bytes), '\0');
        console::SeekFile(handle_, at);
        console::ReadIntoString(handle_, buffer);
        // An empty result also empties the window, so the next small read tries the file again.
        if (console::FileErrorOccurred()) buffer.clear();
        return buffer;
    };
    // Large requests bypass the window and leave its contents usable.
    if (count > kBlock) return readAt(offset, count);
    if (blockStart_ < 0 || offset < blockStart_ || offset + count > blockStart_ + static_cast<int64_t>(block_.size())) {
        blockStart_ = offset;
        block_ = readAt(offset, std::min(kBlock, size_ - offset));
    }
    const int64_t from = offset - blockStart_;
    if (from + count > static_cast<int64_t>(block_.size())) return {};
    return block_.substr(static_cast<size_t>(from), static_cast<size_t>(count));
}

}  // namespace forms
