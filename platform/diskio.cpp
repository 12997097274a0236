/*
 * Pushes bytes and flushes out to descriptors, retrying interrupted calls, carrying on after
 * partial writes, and returning failures as DOS error numbers. WriteAt and Append share one write
 * loop and differ in the system call they hand it. Before touching the descriptor, the loop and
 * Sync each consult their own static plan, armed through the faults functions, which can make that
 * call fail on purpose.
 */
#include "platform/diskio.h"

#include <unistd.h>

#include <cerrno>

#include "platform/errors.h"
#include "platform/files.h"

namespace platform {
namespace {

struct Plan {
    int countdown = 0;  // 0: not armed
    faults::Kind kind = faults::Kind::DiskFull;
    bool sticky = false;
    bool fired = false;
};
Plan writePlan, syncPlan;
bool anyFired = false;

// Counts one call against the plan; true when this call is to fail.
bool Trips(Plan& plan) {
    if (plan.fired) return plan.sticky;
    // Armed with 2, the first call lowers the countdown to 1 and passes; the second reaches 0 and
    // trips. An unarmed plan returns before the decrement, so it stays at 0.
    if (plan.countdown == 0 || --plan.countdown > 0) return false;
    plan.fired = anyFired = true;
    return true;
}

int FaultError(faults::Kind kind) { return kind == faults::Kind::IoError ? kDeviceIoError : kDiskFull; }

template <typename Call>
int WriteLoop(std::string_view bytes, Call call) {
    if (Trips(writePlan)) {
        if (writePlan.kind == faults::Kind::ShortWrite && bytes.size() > 1) {
            // Nine bytes are cut to 4, which are really written before the failure is returned. A
            // real error here just ends the loop, as the call reports the planned fault anyway.
            bytes = bytes.substr(0, bytes.size() / 2);
            while (!bytes.empty()) {
                const ssize_t n = call(bytes);
                if (n <= 0) break;
                bytes.remove_prefix(static_cast<size_t>(n));
            }
        }
        return FaultError(writePlan.kind);
    }
    while (!bytes.empty()) {
        const ssize_t n = call(bytes);
        if (n < 0) {
            if (errno == EINTR) continue;
            return DosErrorFromErrno(errno);
        }
        // Without this, a call that accepts nothing would repeat forever.
        if (n == 0) return kDiskFull;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return 0;
}

}  // namespace

namespace faults {
// Arming restarts this plan and clears the shared fired flag, but leaves a sync plan as it was. A
// number below 1 disarms it.
void FailWrite(int nth, Kind kind, bool sticky) { writePlan = Plan{nth > 0 ? nth : 0, kind, sticky, false}; anyFired = false; }
void FailSync(int nth, Kind kind, bool sticky) { syncPlan = Plan{nth > 0 ? nth : 0, kind, sticky, false}; anyFired = false; }
void Clear() {
    writePlan = syncPlan = Plan{};
    anyFired = false;
}
bool Fired() { return anyFired; }
}  // namespace faults

namespace diskio {

int WriteAt(int fd, int64_t offset, std::string_view bytes) {
    return WriteLoop(bytes, [&](std::string_view rest) {
        const ssize_t n = ::pwrite(fd, rest.data(), rest.size(), offset);
        // The loop passes only the remaining bytes, so the offset must advance with them.
        if (n > 0) offset += n;
        return n;
    });
}

int Append(int fd, std::string_view bytes) {
    return WriteLoop(bytes, [&](std::string_view rest) { return ::write(fd, rest.data(), rest.size()); });
}

int Sync(int fd, bool metadata) {
    if (Trips(syncPlan)) return FaultError(syncPlan.kind == faults::Kind::ShortWrite ? faults::Kind::DiskFull : syncPlan.kind);
    while ((metadata ? ::fsync(fd) : ::fdatasync(fd)) != 0) {
        if (errno == EINTR) continue;
        // Directories and some file systems cannot be flushed; that loses nothing.
        if (errno == EINVAL || errno == EROFS) return 0;
        return DosErrorFromErrno(errno);
    }
    return 0;
}

}  // namespace diskio
}  // namespace platform
