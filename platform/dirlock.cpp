#include "platform/dirlock.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/lockfile.h"

namespace platform {
namespace lockfile {
namespace {

struct Held {
    int fd = -1;
    bool handed = false;     // the descriptor came from the program that started this one
    bool watching = false;   // opened for reading only, the directory not held
    DirectoryUse use = DirectoryUse::Shared;
    int slot = -1;  // the holder slot claimed, -1 for none
};

Held held;

}  // namespace

int Descriptor() { return held.fd; }

int SetLock(int fd, off_t at, off_t length, short type, bool wait) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = at;
    lock.l_len = length;
    return ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0 ? 0 : errno;
}

bool LockedByOther(int fd, off_t at, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = at;
    lock.l_len = 1;
    return ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

}  // namespace lockfile

namespace {

using namespace lockfile;

bool SameFile(int fd, const std::string& path) {
    struct stat open {}, named {};
    return ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 && S_ISREG(open.st_mode) &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

void SetInherited(int fd, bool inherited) {
    const int flags = ::fcntl(fd, F_GETFD);
    if (flags >= 0) ::fcntl(fd, F_SETFD, inherited ? flags & ~FD_CLOEXEC : flags | FD_CLOEXEC);
}

// The descriptor a parent handed on, when it is this directory's lock file; -1 otherwise.
int HandedDescriptor(const std::string& path) {
    const char* value = std::getenv(kLockHandoverVariable);
    if (!value) return -1;
    const std::string_view text(value);
    ::unsetenv(kLockHandoverVariable);  // not for programs this one starts
    int fd = -1;
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), fd);
    if (parsed.ec != std::errc() || parsed.ptr != text.data() + text.size() || fd < 3) return -1;
    if (!SameFile(fd, path)) return -1;
    return fd;
}

// ---- holder slots ----

// Printable ASCII only, tabs and line ends excluded, at most `most` characters: what another
// machine wrote reaches a terminal only as plain text.
std::string Plain(std::string_view text, size_t most) {
    std::string plain;
    for (const char c : text) {
        if (plain.size() == most) break;
        if (c >= 0x20 && c < 0x7f) plain += c;
    }
    return plain;
}

std::string TerminalName() {
    for (const int fd : {STDIN_FILENO, STDERR_FILENO}) {
        if (const char* name = ::ttyname(fd)) {
            const std::string_view path(name);
            return std::string(path.substr(path.rfind("/dev/", 0) == 0 ? 5 : 0));
        }
    }
    return {};
}

// The slot's text: program, process, user, host, terminal and start, separated by tabs.
std::string HolderText(std::string_view program, pid_t pid) {
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
    const passwd* user = ::getpwuid(::geteuid());
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    char since[32] = {};
    if (::localtime_r(&now, &local)) std::strftime(since, sizeof since, "%Y-%m-%d %H:%M:%S", &local);
    const std::string fields[] = {Plain(program, 16), std::to_string(pid), Plain(user ? user->pw_name : "", 32),
                                  Plain(host, 48), Plain(TerminalName(), 12), since};
    std::string text;
    for (const std::string& field : fields) text += field + '\t';
    text.back() = '\n';
    text.resize(kHolderSlotBytes, '\0');
    return text;
}

// "TALY15 (ann on office-pc, pts/3, process 4242, since 2027-01-05 09:12:07)" for a slot's text.
std::string DescribeHolder(std::string_view text) {
    text = text.substr(0, std::min(text.find('\n'), text.find('\0')));
    std::vector<std::string> fields;
    for (size_t at = 0; at <= text.size() && fields.size() < 6;) {
        const size_t tab = std::min(text.find('\t', at), text.size());
        fields.push_back(Plain(text.substr(at, tab - at), 48));
        at = tab + 1;
    }
    fields.resize(6);
    const std::string& program = fields[0];
    std::vector<std::string> parts;
    if (!fields[2].empty()) parts.push_back(fields[2] + (fields[3].empty() ? "" : " on " + fields[3]));
    else if (!fields[3].empty()) parts.push_back("on " + fields[3]);
    if (!fields[4].empty()) parts.push_back(fields[4]);
    if (!fields[1].empty() && std::all_of(fields[1].begin(), fields[1].end(), [](char c) { return c >= '0' && c <= '9'; }))
        parts.push_back("process " + fields[1]);
    if (!fields[5].empty()) parts.push_back("since " + fields[5]);
    std::string described = program.empty() ? "a program" : program;
    for (size_t i = 0; i < parts.size(); ++i) described += (i == 0 ? " (" : ", ") + parts[i];
    return parts.empty() ? described : described + ")";
}

// Who else holds the directory, as far as their slots tell: a slot counts while its first byte
// is locked by another open file of the lock file.
std::string OtherHolders(int fd) {
    std::string holders;
    for (int slot = 0; slot < kHolderSlots; ++slot) {
        if (!LockedByOther(fd, HolderSlotAt(slot), F_WRLCK)) continue;
        char text[kHolderSlotBytes] = {};
        const ssize_t got = ::pread(fd, text, sizeof text, HolderSlotAt(slot));
        if (got <= 0 || text[0] == '\0') continue;  // claimed, not yet written
        holders += (holders.empty() ? "" : "; ") + DescribeHolder({text, static_cast<size_t>(got)});
    }
    return holders;
}

// Whether the file lies on a file system that other machines share through a server, whose
// clients see what this one wrote only once it reached the server. On a local disk every
// program reads the slot from the same cache at once.
bool SharedThroughServer(int fd) {
    constexpr long kServed[] = {
        0x6969,      // NFS
        0xFF534D42,  // CIFS
        0xFE534D42,  // SMB2
        0x517B,      // SMB
        0x65735546,  // FUSE (sshfs and the like)
        0x00C36400,  // Ceph
        0x5346414F,  // AFS
        0x01021997,  // 9P
        0x01161970,  // GFS2
        0x7461636F,  // OCFS2
    };
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0) return true;
    return std::find(std::begin(kServed), std::end(kServed), static_cast<long>(fs.f_type)) != std::end(kServed);
}

// A free slot locked and written with who holds the directory; -1 when none is free (the
// holder then goes unnamed) or the file cannot be written. A handed-on open file holds the
// slot of the program that handed it, which a lock of the same open file would not see: the
// slots are then looked at through a descriptor of its own (`probe`).
int ClaimSlot(int fd, int probe, std::string_view program, pid_t pid) {
    for (int slot = 0; slot < kHolderSlots; ++slot) {
        if (probe >= 0 && LockedByOther(probe, HolderSlotAt(slot), F_WRLCK)) continue;
        if (SetLock(fd, HolderSlotAt(slot), 1, F_WRLCK, false) != 0) continue;
        const std::string text = HolderText(program, pid);
        if (::pwrite(fd, text.data(), text.size(), HolderSlotAt(slot)) == static_cast<ssize_t>(text.size()) &&
            SharedThroughServer(fd))
            ::fdatasync(fd);
        return slot;
    }
    return -1;
}

// The lock of `use` taken on the open lock file `fd` (at `path`). A handed-on open file already
// holds what the program that handed it holds: one that only shares the directory leaves that as
// it is.
LockResult LockOn(int fd, const std::string& path, bool handed, DirectoryUse use, std::string_view program, pid_t pid,
                  std::string& problem, int& slot) {
    int error = 0;
    if (handed && use == DirectoryUse::Shared) {
        if (LockedByOther(fd, kDirectoryByte, F_RDLCK)) error = EAGAIN;
    } else {
        error = SetLock(fd, kDirectoryByte, 1, use == DirectoryUse::Exclusive ? F_WRLCK : F_RDLCK, false);
        // A lock file this program may only read takes no exclusive lock; alone it may go on.
        if (error == EBADF && use == DirectoryUse::Exclusive)
            error = LockedByOther(fd, kDirectoryByte, F_WRLCK) ? EAGAIN : SetLock(fd, kDirectoryByte, 1, F_RDLCK, false);
    }
    if (error == EAGAIN || error == EACCES) {
        problem = OtherHolders(fd);
        return LockResult::InUse;
    }
    if (error != 0) {
        problem = std::string(kLockFileName) + ": " + std::strerror(error);
        return LockResult::Failed;
    }
    const int probe = handed ? ::open(path.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    slot = ClaimSlot(fd, probe, program, pid);
    if (probe >= 0) ::close(probe);
    return handed ? LockResult::Handed : LockResult::Taken;
}

bool Holds(LockResult result) { return result == LockResult::Taken || result == LockResult::Handed; }

}  // namespace

LockResult LockDataDirectory(DirectoryUse use, std::string_view program, std::string& problem) {
    if (held.fd >= 0 && !held.watching) return LockResult::Taken;
    UnlockDataDirectory();
    std::string path;
    try {
        path = ResolveDataPath(kLockFileName);
    } catch (const RuntimeError& error) {
        problem = error.what();
        return LockResult::Failed;
    }
    int slot = -1;
    if (const int fd = HandedDescriptor(path); fd >= 0) {
        const LockResult result = LockOn(fd, path, true, use, program, ::getpid(), problem, slot);
        if (!Holds(result)) return result;  // the descriptor stays the parent's
        SetInherited(fd, false);
        held = {fd, true, false, use, slot};
        return result;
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
    const LockResult result = LockOn(fd, path, false, use, program, ::getpid(), problem, slot);
    if (!Holds(result)) {
        ::close(fd);
        return result;
    }
    held = {fd, false, false, use, slot};
    return result;
}

LockResult LockDataDirectoryOn(int fd, DirectoryUse handedUse, std::string_view program, pid_t pid,
                               std::string& problem) {
    std::string path;
    try {
        path = ResolveDataPath(kLockFileName);
    } catch (const RuntimeError& error) {
        problem = error.what();
        return LockResult::Failed;
    }
    int slot = -1;
    if (const int handed = HandedDescriptor(path); handed >= 0)
        return LockOn(handed, path, true, handedUse, program, pid, problem, slot);
    if (!SameFile(fd, path)) {
        problem = "descriptor " + std::to_string(fd) + " is not the lock file " + path;
        return LockResult::Failed;
    }
    return LockOn(fd, path, false, DirectoryUse::Exclusive, program, pid, problem, slot);
}

bool WatchDataDirectory() {
    if (held.fd >= 0) return true;
    try {
        const int fd = ::open(ResolveDataPath(kLockFileName).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        held = {fd, false, true, DirectoryUse::Shared, -1};
        return true;
    } catch (const RuntimeError&) {
        return false;
    }
}

void UnlockDataDirectory() {
    if (held.fd < 0) return;
    // A handed-on open file stays the parent's, with the locks it holds; only this program's
    // slot goes.
    if (held.handed && held.slot >= 0) SetLock(held.fd, HolderSlotAt(held.slot), 1, F_UNLCK, false);
    ::close(held.fd);
    held = {};
}

LockHandover::LockHandover() {
    if (held.fd < 0 || held.watching) return;
    SetInherited(held.fd, true);
    ::setenv(kLockHandoverVariable, std::to_string(held.fd).c_str(), 1);
    active_ = true;
}

LockHandover::~LockHandover() {
    if (!active_) return;
    ::unsetenv(kLockHandoverVariable);
    if (held.fd < 0) return;
    SetInherited(held.fd, false);
    // The program started shares this open file, and its locks: a rebuild killed while it held
    // the directory alone, or a backup while it read between saves, must leave nothing of that.
    SetLock(held.fd, kDirectoryByte, 1, held.use == DirectoryUse::Exclusive ? F_WRLCK : F_RDLCK, false);
    SetLock(held.fd, kSaveByte, 1, F_UNLCK, false);
    const off_t slotsEnd = HolderSlotAt(kHolderSlots);
    if (held.slot < 0) {
        SetLock(held.fd, kHolderSlotsAt, slotsEnd - kHolderSlotsAt, F_UNLCK, false);
    } else {
        const off_t own = HolderSlotAt(held.slot);
        if (own > kHolderSlotsAt) SetLock(held.fd, kHolderSlotsAt, own - kHolderSlotsAt, F_UNLCK, false);
        SetLock(held.fd, own + 1, slotsEnd - own - 1, F_UNLCK, false);
    }
}

}  // namespace platform
