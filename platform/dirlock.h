#pragma once
// The data directory lock, on TALY15.LCK in the data directory (the current directory; its
// layout in platform/lockfile.h). Every TALY15 holds it shared, so that several clerks work on
// one office at once; the rebuild, the restore and a program run by hand that needs the office to
// itself hold it exclusive, and are refused while anyone else works. A program that TALY15 starts
// for them is handed TALY15's lock instead: the descriptor is inherited and its number named in
// VERDIMO_LOCK_FD, and the program takes the lock it needs on that open file.
//
// Each holder also writes who it is into a slot of the lock file (program, process, user, host,
// terminal, since when), so that a program refused can say who holds the directory.
#include <sys/types.h>

#include <string>
#include <string_view>

namespace platform {

inline constexpr std::string_view kLockFileName = "TALY15.LCK";
inline constexpr const char* kLockHandoverVariable = "VERDIMO_LOCK_FD";

enum class DirectoryUse {
    Shared,     // TALY15, and a program handed its lock that only reads (the backup)
    Exclusive,  // the rebuild, the restore, a program run by hand that must work alone
};

enum class LockResult {
    Taken,   // this program holds the lock now
    Handed,  // the program that started this one handed its lock on
    InUse,     // another program holds it
    ReadOnly,  // the directory cannot be written, so it holds no lock file to lock
    Failed,    // the lock file cannot be opened or locked
};

// Takes the lock until the program ends (or UnlockDataDirectory), in the name of `program`. A
// handed-on descriptor is used only when it is the directory's lock file. `problem` says who
// holds the directory for InUse ("TALY15 (ann on office-pc, pts/3, process 4242, since
// 2027-01-05 09:12:07)", several joined by "; ", empty when the lock file cannot tell), what
// failed for Failed, and why the directory cannot be written for ReadOnly.
LockResult LockDataDirectory(DirectoryUse use, std::string_view program, std::string& problem);
void UnlockDataDirectory();

// The same for a shell script (BUA, REA), in the name of the script's process `pid`: handed
// TALY15's lock, the script needs it as `handedUse`; run by hand, it needs the directory alone,
// and the lock is taken on `fd`, the script's own open descriptor of the lock file. The lock
// lasts as long as the script keeps the descriptor open.
LockResult LockDataDirectoryOn(int fd, DirectoryUse handedUse, std::string_view program, pid_t pid,
                               std::string& problem);

// For a program that reads the data files while clerks may be saving, without holding the
// directory (the data check, the reports): the lock file opened for reading, so that a
// SaveLock for reading waits for the save under way. False when there is no lock file yet, so
// no program is working here.
bool WatchDataDirectory();

// For the time a program that works on the data directory runs: the held lock's descriptor is
// inherited by programs started and named in the environment. Afterwards the lock is this
// program's as before, whatever the program started left of it (killed while exclusive, say).
// Nothing when no lock is held.
class LockHandover {
public:
    LockHandover();
    ~LockHandover();
    LockHandover(const LockHandover&) = delete;
    LockHandover& operator=(const LockHandover&) = delete;

private:
    bool active_ = false;
};

}  // namespace platform
