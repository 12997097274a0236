#include "platform/diskio.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <map>
#include <utility>

#include "platform/errors.h"
#include "platform/runstate.h"

namespace platform {
namespace {

struct Plan {
    int countdown = 0;  // 0: not armed
    faults::Kind kind = faults::Kind::DiskFull;
    bool sticky = false;
    bool fired = false;
};
// The run's fault plans, its call log and the names of the descriptors opened here, for the
// log's lines.
struct DiskState {
    std::array<Plan, 7> plans;
    bool anyFired = false;
    bool logging = false;
    std::vector<std::string> logLines;
    std::map<int, std::string> names;
};

DiskState& State() { return run().part<DiskState>(); }

void (*changeHook)() = nullptr;
void Changing() {
    if (changeHook) changeHook();
}

Plan& PlanOf(faults::Call call) { return State().plans[static_cast<size_t>(call)]; }

// Counts one call against its plan; true when this call is to fail.
bool Trips(faults::Call call) {
    Plan& plan = PlanOf(call);
    if (plan.fired) return plan.sticky;
    if (plan.countdown == 0 || --plan.countdown > 0) return false;
    plan.fired = State().anyFired = true;
    return true;
}

int FaultError(faults::Call call) {
    return PlanOf(call).kind == faults::Kind::IoError ? kDeviceIoError : kDiskFull;
}

void Log(std::string_view call, std::string_view name, std::string_view second = {}) {
    DiskState& state = State();
    if (!state.logging) return;
    const int saved = errno;
    std::string line(call);
    if (!name.empty()) line.append(" ").append(name);
    if (!second.empty()) line.append(" ").append(second);
    state.logLines.push_back(std::move(line));
    errno = saved;
}

std::string NameOf(int fd) {
    const auto& names = State().names;
    const auto it = names.find(fd);
    return it == names.end() ? "#" + std::to_string(fd) : it->second;
}

template <typename Call>
int WriteLoop(std::string_view bytes, Call call) {
    if (Trips(faults::Call::Write)) {
        if (PlanOf(faults::Call::Write).kind == faults::Kind::ShortWrite && bytes.size() > 1) {
            bytes = bytes.substr(0, bytes.size() / 2);
            while (!bytes.empty()) {
                const ssize_t n = call(bytes);
                if (n <= 0) break;
                bytes.remove_prefix(static_cast<size_t>(n));
            }
            return kDiskFull;
        }
        return FaultError(faults::Call::Write);
    }
    while (!bytes.empty()) {
        const ssize_t n = call(bytes);
        if (n < 0) {
            if (errno == EINTR) continue;
            return DosErrorFromErrno(errno);
        }
        if (n == 0) return kDiskFull;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return 0;
}

int SyncDescriptor(int fd, bool metadata) {
    if (Trips(faults::Call::Sync)) return FaultError(faults::Call::Sync);
    while ((metadata ? ::fsync(fd) : ::fdatasync(fd)) != 0) {
        if (errno == EINTR) continue;
        // Directories and some file systems cannot be flushed; that loses nothing.
        if (errno == EINVAL || errno == EROFS) return 0;
        return DosErrorFromErrno(errno);
    }
    return 0;
}

int Opened(int fd, const std::string& name) {
    if (fd < 0) return DosErrorFromErrno(errno);
    State().names[fd] = name;
    Log("open", name);
    return 0;
}


// ---- power cuts ----

// A file changed since it was last flushed: its changes, each with the bytes it overwrote and
// the length before it, so that putting them back newest first gives the flushed file. The
// descriptor is our own, open until the cut, so that the file can be reached after its name
// has gone to another one.
struct Unflushed {
    struct Change {
        int64_t offset;
        std::string bytes;
        int64_t length;
    };
    int fd = -1;
    std::vector<Change> changes;
};

// A directory change since the directory was last flushed.
struct DirectoryChange {
    std::string name;  // the new file, or the rename's target
    std::string from;  // the rename's source (empty: a new file)
    int replaced = -1;  // our descriptor of the file the rename put out of the way (-1: none)
};

struct PowerCuts {
    bool on = false;
    std::map<std::pair<dev_t, ino_t>, Unflushed> files;
    std::vector<DirectoryChange> directory;
};

// Kept for the process: a machine scope's fresh run must not forget what a cut takes back.
PowerCuts& Cuts() {
    static PowerCuts cuts;
    return cuts;
}

// The test mode cannot go on with a picture of the disk it cannot keep.
[[noreturn]] void CutFails(const char* what) {
    std::perror(what);
    std::abort();
}

// The file behind fd as the power cuts keep it; null when they are off or fd is not a file.
Unflushed* Tracked(int fd) {
    PowerCuts& cuts = Cuts();
    struct stat st {};
    if (!cuts.on || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    const auto [it, added] = cuts.files.try_emplace({st.st_dev, st.st_ino});
    if (added) {
        const std::string path = "/proc/self/fd/" + std::to_string(fd);
        it->second.fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (it->second.fd < 0) it->second.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (it->second.fd < 0) CutFails("power cut: reopening a file");
    }
    return &it->second;
}

int64_t LengthOf(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) CutFails("power cut: the length of a file");
    return static_cast<int64_t>(st.st_size);
}

std::string ReadFully(int fd, int64_t offset, int64_t size) {
    std::string bytes(static_cast<size_t>(size), '\0');
    for (size_t got = 0; got < bytes.size();) {
        const ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, offset + static_cast<int64_t>(got));
        if (n <= 0) CutFails("power cut: reading a file");
        got += static_cast<size_t>(n);
    }
    return bytes;
}

void WriteFully(int fd, int64_t offset, const std::string& bytes) {
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, offset + static_cast<int64_t>(done));
        if (n <= 0) CutFails("power cut: writing a file back");
        done += static_cast<size_t>(n);
    }
}

// Before size bytes go to offset of fd (offset -1: its end), or before its length changes to
// `length` (size -1).
void RememberChange(int fd, int64_t offset, int64_t size, int64_t length = -1) {
    Unflushed* file = Tracked(fd);
    if (!file) return;
    const int64_t before = LengthOf(file->fd);
    if (size < 0) {
        offset = std::min(length, before);
        size = before - offset;
    } else if (offset < 0) {
        offset = before;
    }
    file->changes.push_back({offset, ReadFully(file->fd, offset, std::clamp<int64_t>(before - offset, 0, size)), before});
}

void Flushed(int fd) {
    if (Unflushed* file = Tracked(fd)) file->changes.clear();
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Before a rename over `to`: our descriptor of the file it puts out of the way.
int Replaced(const std::string& to) {
    if (!Cuts().on) return -1;
    const int fd = ::open(to.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return -1;
    const Unflushed* file = Tracked(fd);
    ::close(fd);
    return file ? file->fd : -1;
}

void DirectoryChanged(DirectoryChange change) {
    if (Cuts().on) Cuts().directory.push_back(std::move(change));
}

void Forget() {
    for (auto& [key, file] : Cuts().files) ::close(file.fd);
    Cuts() = PowerCuts{};
}

void PutBack(int fd, const Unflushed::Change& change) {
    WriteFully(fd, change.offset, change.bytes);
    if (::ftruncate(fd, change.length) != 0) CutFails("power cut: putting back a length");
}

// A file put out of the way by a rename comes back under its name, with its flushed bytes.
void Recreate(const std::string& name, int from) {
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    struct stat st {};
    if (fd < 0 || ::fstat(from, &st) != 0 || ::fchmod(fd, st.st_mode & 07777) != 0)
        CutFails("power cut: bringing back a replaced file");
    WriteFully(fd, 0, ReadFully(from, 0, static_cast<int64_t>(st.st_size)));
    ::close(fd);
}

}  // namespace

int DosErrorFromErrno(int error) {
    switch (error) {
        case ENOENT: return kFileNotFound;
        case ENOTDIR: return kPathNotFound;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EEXIST:
        case ETXTBSY: return kPathFileAccess;
        case EROFS: return kPermissionDenied;
        case EMFILE:
        case ENFILE: return kTooManyFiles;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return kDiskFull;
        case ENAMETOOLONG:
        case EINVAL: return kBadFileName;
        case ENOMEM: return kOutOfMemory;
        case EBADF: return kBadFileNumber;
        case ENXIO:
        case ENODEV: return kDeviceUnavailable;
        default: return kDeviceIoError;
    }
}

namespace faults {
void Fail(Call call, int nth, Kind kind, bool sticky) {
    PlanOf(call) = Plan{nth > 0 ? nth : 0, kind, sticky, false};
    State().anyFired = false;
}
void Clear() {
    State().plans.fill(Plan{});
    State().anyFired = false;
}
bool Fired() { return State().anyFired; }
}  // namespace faults

namespace diskio {

int Open(const std::string& path, int flags, mode_t mode, int& fd) {
    fd = -1;
    if ((flags & (O_CREAT | O_TRUNC)) != 0) Changing();
    if (Trips(faults::Call::Open)) return FaultError(faults::Call::Open);
    // Under power cuts the emptying is a length change of its own, so that a cut can take it back.
    const bool remembered = Cuts().on;
    const bool created = remembered && (flags & O_CREAT) != 0 && !Exists(path);
    const int asked = remembered ? flags & ~O_TRUNC : flags;
    do fd = ::open(path.c_str(), asked | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    if (fd >= 0 && created) DirectoryChanged({path, {}});
    if (fd >= 0 && asked != flags) {
        RememberChange(fd, 0, -1, 0);
        if (::ftruncate(fd, 0) != 0) {
            const int error = errno;
            ::close(fd);
            fd = -1;
            errno = error;
        }
    }
    return Opened(fd, path);
}

int OpenTemporary(std::string& pattern, int& fd) {
    fd = -1;
    Changing();
    if (Trips(faults::Call::Open)) return FaultError(faults::Call::Open);
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0) DirectoryChanged({pattern, {}});
    return Opened(fd, pattern);
}

int Close(int fd) {
    Log("close", NameOf(fd));
    State().names.erase(fd);
    return ::close(fd) == 0 ? 0 : DosErrorFromErrno(errno);
}

int ReadAt(int fd, int64_t offset, char* out, int64_t size, int64_t& got) {
    got = 0;
    Log("read", NameOf(fd));
    if (Trips(faults::Call::Read)) return FaultError(faults::Call::Read);
    while (got < size) {
        const ssize_t n = ::pread(fd, out + got, static_cast<size_t>(size - got), offset + got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return DosErrorFromErrno(errno);
        }
        if (n == 0) break;
        got += n;
    }
    return 0;
}

int WriteAt(int fd, int64_t offset, std::string_view bytes) {
    Changing();
    Log("write", NameOf(fd));
    RememberChange(fd, offset, static_cast<int64_t>(bytes.size()));
    return WriteLoop(bytes, [&](std::string_view rest) {
        const ssize_t n = ::pwrite(fd, rest.data(), rest.size(), offset);
        if (n > 0) offset += n;
        return n;
    });
}

int Append(int fd, std::string_view bytes) {
    Changing();
    Log("write", NameOf(fd));
    RememberChange(fd, -1, static_cast<int64_t>(bytes.size()));
    return WriteLoop(bytes, [&](std::string_view rest) { return ::write(fd, rest.data(), rest.size()); });
}

int Truncate(int fd, int64_t length) {
    Changing();
    Log("truncate", NameOf(fd));
    if (Trips(faults::Call::Truncate)) return FaultError(faults::Call::Truncate);
    RememberChange(fd, 0, -1, length);
    int result;
    do result = ::ftruncate(fd, length);
    while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : DosErrorFromErrno(errno);
}

int Sync(int fd, bool metadata) {
    Changing();
    Log("sync", NameOf(fd));
    const int code = SyncDescriptor(fd, metadata);
    if (code == 0) Flushed(fd);
    return code;
}

int Rename(const std::string& from, const std::string& to) {
    Changing();
    Log("rename", from, to);
    if (Trips(faults::Call::Rename)) return FaultError(faults::Call::Rename);
    const int replaced = Replaced(to);
    if (::rename(from.c_str(), to.c_str()) != 0) return DosErrorFromErrno(errno);
    DirectoryChanged({to, from, replaced});
    return 0;
}

int Unlink(const std::string& path) {
    Changing();
    Log("unlink", path);
    if (Trips(faults::Call::Unlink)) return FaultError(faults::Call::Unlink);
    return ::unlink(path.c_str()) == 0 ? 0 : DosErrorFromErrno(errno);
}

int SyncDirectory() {
    Changing();
    Log("syncdir", {});
    int fd;
    do fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return DosErrorFromErrno(errno);
    const int code = SyncDescriptor(fd, true);
    ::close(fd);
    if (code == 0) Cuts().directory.clear();
    return code;
}

void SetChangeHook(void (*hook)()) { changeHook = hook; }

void StartLog() {
    State().logLines.clear();
    State().logging = true;
}

std::vector<std::string> StopLog() {
    State().logging = false;
    return std::move(State().logLines);
}

void StartPowerCuts() {
    Forget();
    Cuts().on = true;
}

void PowerCut() {
    PowerCuts& cuts = Cuts();
    for (auto& [key, file] : cuts.files)
        for (auto change = file.changes.rbegin(); change != file.changes.rend(); ++change) PutBack(file.fd, *change);
    // Newest first; a name a later removal took is left gone.
    for (auto change = cuts.directory.rbegin(); change != cuts.directory.rend(); ++change) {
        if (change->from.empty()) ::unlink(change->name.c_str());
        else if (::rename(change->name.c_str(), change->from.c_str()) == 0 && change->replaced >= 0)
            Recreate(change->name, change->replaced);
    }
    Forget();
}

}  // namespace diskio
}  // namespace platform
