#pragma once
// The office's save lock, a byte of the data directory's lock file (platform/lockfile.h): held
// exclusive by one save at a time, for as long as the save takes (milliseconds, never across a
// key), and shared by a reader that must see no save half made. Taken when made, waiting for
// the save under way; let go when it ends, on every way out; a killed holder's lock goes with its
// process. A program that holds no lock file (a tool, a test) saves alone and takes nothing.
//
// Locks of one program nest: the first takes it, the last to go lets it go, and one for saving
// inside one for reading is refused (std::logic_error). While it is held, a stop signal
// (SIGTSTP) waits, so that a clerk's stopped program never holds up the others' saves.
#include <functional>

namespace platform {

class SaveLock {
public:
    enum class Use { Save, Read };
    // Failures to lock (a lock manager out of reach) throw RuntimeError.
    explicit SaveLock(Use use = Use::Save);
    ~SaveLock();
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    // Whether the office's saves wait for this one (false where there is no lock file).
    bool holds() const;

private:
    bool held_ = false;  // counted in this program's hold
};

// Runs `read` so that what it reads holds no save half made, without holding the office's saves up
// for longer than one save: the change counts are noted between saves (under a read lock), `read`
// runs, and the counts are looked at again between saves; when a save landed meanwhile, `read`
// runs again. After kOptimisticReads such tries it runs once under a read lock, which holds the
// saves up for that one read. So `read` must be one that can run again (it sets its result
// afresh). Where there is no lock file it simply runs, and runs again as above when one was made
// while it ran (a clerk started meanwhile).
inline constexpr int kOptimisticReads = 3;
void ReadBetweenSaves(const std::function<void()>& read);

}  // namespace platform
