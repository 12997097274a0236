#include "platform/dirlock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "platform/errors.h"
#include "platform/files.h"

namespace platform {
namespace {

int heldFd = -1;

bool SameFile(int fd, const std::string& path) {
    struct stat open {}, named {};
    return ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 && S_ISREG(open.st_mode) &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

void SetInherited(int fd, bool inherited) {
    const int flags = ::fcntl(fd, F_GETFD);
    if (flags >= 0) ::fcntl(fd, F_SETFD, inherited ? flags & ~FD_CLOEXEC : flags | FD_CLOEXEC);
}

// The descriptor a parent handed on, when it is this directory's lock file and its lock is held
// (asking again for a lock this open file already holds succeeds at once); -1 otherwise.
int HandedDescriptor(const std::string& path) {
    const char* value = std::getenv(kLockHandoverVariable);
    if (!value) return -1;
    const std::string_view text(value);
    ::unsetenv(kLockHandoverVariable);  // not for programs this one starts
    int fd = -1;
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), fd);
    if (parsed.ec != std::errc() || parsed.ptr != text.data() + text.size() || fd < 3) return -1;
    if (!SameFile(fd, path)) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return -1;
    SetInherited(fd, false);
    return fd;
}

}  // namespace

LockResult LockDataDirectory(std::string& problem) {
    if (heldFd >= 0) return LockResult::Taken;
    std::string path;
    try {
        path = ResolveDataPath(kLockFileName);
    } catch (const RuntimeError& error) {
        problem = error.what();
        return LockResult::Failed;
    }
    if (const int fd = HandedDescriptor(path); fd >= 0) {
        heldFd = fd;
        return LockResult::Handed;
    }
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EACCES || errno == EROFS)) {
        const int writeError = errno;
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) {
            problem = std::strerror(writeError);
            return LockResult::ReadOnly;
        }
    }
    if (fd < 0) {
        problem = path + ": " + std::strerror(errno);
        return LockResult::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) return LockResult::InUse;
        problem = path + ": " + std::strerror(error);
        return LockResult::Failed;
    }
    heldFd = fd;
    return LockResult::Taken;
}

void UnlockDataDirectory() {
    if (heldFd < 0) return;
    ::close(heldFd);
    heldFd = -1;
}

LockHandover::LockHandover() {
    if (heldFd < 0) return;
    SetInherited(heldFd, true);
    ::setenv(kLockHandoverVariable, std::to_string(heldFd).c_str(), 1);
    active_ = true;
}

LockHandover::~LockHandover() {
    if (!active_) return;
    ::unsetenv(kLockHandoverVariable);
    if (heldFd >= 0) SetInherited(heldFd, false);
}

}  // namespace platform
