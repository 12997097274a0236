#include "platform/savelock.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <stdexcept>

#include "platform/changecount.h"
#include "platform/diskio.h"
#include "platform/dirlock.h"
#include "platform/errors.h"
#include "platform/lockfile.h"

namespace platform {
namespace {

// This program's hold: how many SaveLocks are alive, what the first took, and the signal mask
// from before it.
int depth = 0;
SaveLock::Use outermost = SaveLock::Use::Save;
sigset_t signalsBefore;

}  // namespace

SaveLock::SaveLock(Use use) {
    const int fd = lockfile::Descriptor();
    if (fd < 0) return;
    if (depth > 0) {
        if (use == Use::Save && outermost == Use::Read) throw std::logic_error("a save inside a read of the office");
        ++depth;
        held_ = true;
        return;
    }
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    pthread_sigmask(SIG_BLOCK, &stop, &signalsBefore);
    int error;
    do {
        error = lockfile::SetLock(fd, lockfile::kSaveByte, 1, use == Use::Save ? F_WRLCK : F_RDLCK, true);
    } while (error == EINTR);
    if (error != 0) {
        pthread_sigmask(SIG_SETMASK, &signalsBefore, nullptr);
        throw RuntimeError(DosErrorFromErrno(error), std::string(kLockFileName));
    }
    outermost = use;
    depth = 1;
    held_ = true;
}

// The last of them to go lets the lock go, in whatever order they go.
SaveLock::~SaveLock() {
    if (!held_ || --depth > 0) return;
    lockfile::SetLock(lockfile::Descriptor(), lockfile::kSaveByte, 1, F_UNLCK, false);
    pthread_sigmask(SIG_SETMASK, &signalsBefore, nullptr);
}

bool SaveLock::holds() const { return held_; }

namespace {

std::string CountsBetweenSaves() {
    SaveLock read(SaveLock::Use::Read);
    return ChangeCounts();
}

}  // namespace

void ReadBetweenSaves(const std::function<void()>& read) {
    if (lockfile::Descriptor() < 0) {
        read();
        // No lock file when the read began, so no clerk at work; one who started meanwhile made
        // it, and may have saved: read again, between the saves.
        if (!WatchDataDirectory()) return;
    }
    for (int attempt = 0; attempt < kOptimisticReads; ++attempt) {
        const std::string before = CountsBetweenSaves();
        read();
        if (CountsBetweenSaves() == before) return;
    }
    SaveLock hold(SaveLock::Use::Read);
    read();
}

}  // namespace platform
