#include "platform/diskio.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <map>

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
    std::array<Plan, 6> plans;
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
    do fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return Opened(fd, path);
}

int OpenTemporary(std::string& pattern, int& fd) {
    fd = -1;
    Changing();
    if (Trips(faults::Call::Open)) return FaultError(faults::Call::Open);
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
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
    return WriteLoop(bytes, [&](std::string_view rest) {
        const ssize_t n = ::pwrite(fd, rest.data(), rest.size(), offset);
        if (n > 0) offset += n;
        return n;
    });
}

int Append(int fd, std::string_view bytes) {
    Changing();
    Log("write", NameOf(fd));
    return WriteLoop(bytes, [&](std::string_view rest) { return ::write(fd, rest.data(), rest.size()); });
}

int Sync(int fd, bool metadata) {
    Changing();
    Log("sync", NameOf(fd));
    return SyncDescriptor(fd, metadata);
}

int Rename(const std::string& from, const std::string& to) {
    Changing();
    Log("rename", from, to);
    if (Trips(faults::Call::Rename)) return FaultError(faults::Call::Rename);
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : DosErrorFromErrno(errno);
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

}  // namespace diskio
}  // namespace platform
