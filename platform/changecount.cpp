/*
 * Maps a file name to one of a fixed number of eight-byte, low-byte-first counters in the lock
 * file, and reads or raises it through the shared descriptor. Raising is a read followed by a
 * separate write, so two writers at once could lose a step; the save lock keeps them apart.
 */
#include "platform/changecount.h"

#include <unistd.h>

#include "platform/lockfile.h"

namespace platform {
namespace {

off_t CountAt(std::string_view fileName) {
    uint32_t hash = 2166136261u;  // FNV-1a
    for (const char c : fileName) {
        // Only a to z are folded; any other byte has to match exactly to reach the same counter.
        hash ^= static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        hash *= 16777619u;
    }
    return lockfile::kChangeCountsAt + static_cast<off_t>(hash % lockfile::kChangeCounts) * 8;
}

}  // namespace

uint64_t ChangeCount(std::string_view fileName) {
    const int fd = lockfile::Descriptor();
    if (fd < 0) return 0;
    uint8_t bytes[8] = {};
    if (::pread(fd, bytes, sizeof bytes, CountAt(fileName)) != sizeof bytes) return 0;  // never counted
    uint64_t count = 0;
    for (int i = 7; i >= 0; --i) count = count << 8 | bytes[i];
    return count;
}

void CountChange(std::string_view fileName) {
    const int fd = lockfile::Descriptor();
    if (fd < 0) return;
    uint64_t count = ChangeCount(fileName) + 1;
    uint8_t bytes[8];
    for (uint8_t& byte : bytes) {
        byte = static_cast<uint8_t>(count);
        count >>= 8;
    }
    if (::pwrite(fd, bytes, sizeof bytes, CountAt(fileName)) != sizeof bytes) return;  // see the header
}

std::string ChangeCounts() {
    const int fd = lockfile::Descriptor();
    if (fd < 0) return {};
    std::string counts(lockfile::kChangeCounts * 8, '\0');
    const ssize_t got = ::pread(fd, counts.data(), counts.size(), lockfile::kChangeCountsAt);
    // A lock file that ends early gives a shorter or empty string, so a count first written past
    // its end shows as a difference too.
    counts.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return counts;
}

ChangeWatch::ChangeWatch(std::string_view fileName) : name_(fileName), seen_(ChangeCount(fileName)) {}

}  // namespace platform
