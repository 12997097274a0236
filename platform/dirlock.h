#pragma once
// The data directory lock: TALY15 holds an flock on TALY15.LCK in its data directory (the
// current directory) for as long as it runs, so that a second TALY15, or a TALY15-2 started on
// its own, is refused. The TALY15-2 that TALY15 starts is handed the held lock instead: the
// descriptor is inherited and its number named in VERDIMO_LOCK_FD.
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::string_view kLockFileName = "TALY15.LCK";
inline constexpr const char* kLockHandoverVariable = "VERDIMO_LOCK_FD";

enum class LockResult {
    Taken,   // this program holds the lock now
    Handed,  // the program that started this one handed its lock on
    InUse,     // another program holds it
    ReadOnly,  // the directory cannot be written, so it holds no lock file to lock
    Failed,    // the lock file cannot be opened or locked
};

// Takes the lock until the program ends (or UnlockDataDirectory). A handed-on descriptor is
// used only when it is the directory's lock file and already holds the lock. `problem` says
// what failed for Failed, and why the directory cannot be written for ReadOnly.
LockResult LockDataDirectory(std::string& problem);
void UnlockDataDirectory();

// For the time a program that works on the data directory runs: the held lock's descriptor is
// inherited by programs started and named in the environment. Nothing when no lock is held.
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
