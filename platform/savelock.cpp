#include "platform/savelock.h"

#include <fcntl.h>
#include <pthread.h>

#include <cerrno>
#include <stdexcept>

#include "platform/changecount.h"
#include "platform/diskio.h"
#include "platform/dirlock.h"
#include "platform/errors.h"
#include "platform/lockfile.h"

namespace platform {
namespace {

int depth = 0;
SaveLock::Use outermost = SaveLock::Use::Save;

}  // namespace

SaveLock::SaveLock(Use use) {
    const int fd = lockfile::Descriptor();
    if (fd < 0) return;
    if (depth > 0) {
        if (use == Use::Save && outermost == Use::Read) throw std::logic_error("a save inside a read of the office");
        nested_ = true;
        ++depth;
        return;
    }
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    pthread_sigmask(SIG_BLOCK, &stop, &signals_);
    int error;
    do {
        error = lockfile::SetLock(fd, lockfile::kSaveByte, 1, use == Use::Save ? F_WRLCK : F_RDLCK, true);
    } while (error == EINTR);
    if (error != 0) {
        pthread_sigmask(SIG_SETMASK, &signals_, nullptr);
        throw RuntimeError(DosErrorFromErrno(error), std::string(kLockFileName));
    }
    locked_ = true;
    outermost = use;
    depth = 1;
}

SaveLock::~SaveLock() {
    if (nested_) {
        --depth;
        return;
    }
    if (!locked_) return;
    depth = 0;
    lockfile::SetLock(lockfile::Descriptor(), lockfile::kSaveByte, 1, F_UNLCK, false);
    pthread_sigmask(SIG_SETMASK, &signals_, nullptr);
}

bool SaveLock::holds() const { return nested_ || locked_; }

namespace {

std::string CountsBetweenSaves() {
    SaveLock read(SaveLock::Use::Read);
    return ChangeCounts();
}

}  // namespace

void ReadBetweenSaves(const std::function<void()>& read) {
    if (lockfile::Descriptor() >= 0) {
        for (int attempt = 0; attempt < kOptimisticReads; ++attempt) {
            const std::string before = CountsBetweenSaves();
            read();
            if (CountsBetweenSaves() == before) return;
        }
    }
    SaveLock hold(SaveLock::Use::Read);
    read();
}

}  // namespace platform
