// The DOS handle calls: a handle table of their own, numbered above the standard devices as
// DOS numbered them, so that no handle a caller holds is ever a descriptor of this process.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/diskio.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/runstate.h"

namespace platform::dos {
namespace {

// Handles run from 5 to 24: 0 to 4 are the standard devices DOS opens for a program.
constexpr int kFirstHandle = 5;
constexpr int kMaxHandles = 20;

struct Handle {
    int fd = -1;
    int64_t position = 0;
};
// The run's handles; those still open are closed when the run ends.
struct HandleTable {
    std::array<Handle, kMaxHandles> handles;
    ~HandleTable() {
        for (const Handle& h : handles)
            if (h.fd >= 0) diskio::Close(h.fd);
    }
};

std::array<Handle, kMaxHandles>& Handles() { return run().part<HandleTable>().handles; }

// The open slot behind a handle, or null when the number is out of range or its slot is free.
// Handle 7 is slot 2.
Handle* Find(int handle) {
    const int index = handle - kFirstHandle;
    auto& handles = Handles();
    if (index < 0 || index >= kMaxHandles || handles[index].fd < 0) return nullptr;
    return &handles[index];
}

bool NameOk(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// The lowest free slot is taken, so the number of a closed handle comes back with the next open.
// The slot is filled only at the end, so a failure leaves it free and `handle` at -1.
int OpenWith(std::string_view name, int flags, int& handle) {
    handle = -1;
    // ResolveDataPath throws for these same names; refusing them first keeps the failure a
    // returned code.
    if (!NameOk(name)) return kBadFileName;
    auto& handles = Handles();
    int index = 0;
    while (index < kMaxHandles && handles[index].fd >= 0) ++index;
    if (index == kMaxHandles) return kTooManyFiles;
    const std::string path = ResolveDataPath(name);
    // Anything but a plain file is refused unopened: a FIFO would hold the program up.
    struct stat entry {};
    // A missing file passes this test and is reported by the open below, which never creates one.
    if (::stat(path.c_str(), &entry) == 0 && !S_ISREG(entry.st_mode)) return kPathFileAccess;
    int fd = -1;
    if (const int code = diskio::Open(path, flags, 0, fd); code != 0) return code;
    struct stat st {};
    // Checked again on the descriptor, since the name may have come to mean something else between
    // the stat and the open.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        diskio::Close(fd);
        return kPathFileAccess;
    }
    handles[index] = Handle{fd, 0};
    handle = kFirstHandle + index;
    return 0;
}

}  // namespace

int Open(std::string_view name, int& handle) { return OpenWith(name, O_RDWR, handle); }

int OpenReadOnly(std::string_view name, int& handle) { return OpenWith(name, O_RDONLY, handle); }

int Close(int handle) {
    Handle* h = Find(handle);
    if (!h) return kBadFileNumber;
    diskio::Close(h->fd);
    *h = Handle{};
    return 0;
}

int Read(int handle, void* buffer, int64_t count, int64_t& got) {
    got = 0;
    Handle* h = Find(handle);
    if (!h) return kBadFileNumber;
    if (count < 0) return kBadRecordNumber;
    const int code = diskio::ReadAt(h->fd, h->position, static_cast<char*>(buffer), count, got);
    // The position moves by what was read, even when the read falls short. With 100 bytes in the
    // file, a read of 20 at 90 gets 10, leaves the position at 100 and returns kInputPastEnd.
    h->position += got;
    if (code != 0) return code;
    return got < count ? kInputPastEnd : 0;
}

// Only the position is set, without asking the file. One past the end is accepted, and a Read of
// one or more bytes there gets nothing and returns kInputPastEnd.
int Seek(int handle, int64_t offset) {
    Handle* h = Find(handle);
    if (!h) return kBadFileNumber;
    if (offset < 0) return kBadRecordNumber;
    h->position = offset;
    return 0;
}

int Tell(int handle, int64_t& position) {
    position = -1;
    Handle* h = Find(handle);
    if (!h) return kBadFileNumber;
    position = h->position;
    return 0;
}

int Size(int handle, int64_t& size) {
    size = -1;
    Handle* h = Find(handle);
    if (!h) return kBadFileNumber;
    struct stat st {};
    if (::fstat(h->fd, &st) != 0) return DosErrorFromErrno(errno);
    size = static_cast<int64_t>(st.st_size);
    return 0;
}

int FindFirst(std::string_view name, int64_t& size) {
    size = -1;
    if (!NameOk(name)) return kBadFileName;
    struct stat st {};
    if (::stat(ResolveDataPath(name).c_str(), &st) != 0) return errno == ENOENT ? kFileNotFound : DosErrorFromErrno(errno);
    if (!S_ISREG(st.st_mode)) return kFileNotFound;  // find-first with attributes 27h skips directories
    size = static_cast<int64_t>(st.st_size);
    return 0;
}

}  // namespace platform::dos
