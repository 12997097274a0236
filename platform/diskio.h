#pragma once
// The one path by which data reaches the disk, so that the fault hook of files.h sees every
// write and every flush. Both return 0 or a DOS error number.
#include <cstdint>
#include <string_view>

namespace platform::diskio {

int WriteAt(int fd, int64_t offset, std::string_view bytes);
int Append(int fd, std::string_view bytes);
int Sync(int fd, bool metadata);  // fdatasync, or fsync with metadata

}  // namespace platform::diskio
