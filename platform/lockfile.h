#pragma once
// The data directory's lock file, TALY15.LCK, as the directory lock, the save lock and the change
// counts share it. Every lock is an fcntl lock of an open file (an "OFD" lock): it belongs to the
// open file, not to the process, so a program started with the descriptor shares it, a second
// open in the same process is another holder, and closing another descriptor of the file loses
// nothing. NFSv4 and SMB3 carry these locks to their server. A lock goes when the last
// descriptor of its open file closes, so a killed program leaves nothing locked.
//
//   byte 0              the directory: shared by every TALY15, exclusive for the rebuild, the
//                       restore and a program run by hand that needs the office to itself
//   byte 1              the saves: exclusive for one save, shared by a reader between saves
//   64 + 8 n            change count n (n < kChangeCounts), little-endian, written under the
//                       save lock
//   4096 + 128 n        holder slot n (n < kHolderSlots): its first byte is locked exclusive by a
//                       holder of the directory for as long as it holds it, and its text says
//                       who that is, for messages only
#include <sys/types.h>

namespace platform::lockfile {

inline constexpr off_t kDirectoryByte = 0;
inline constexpr off_t kSaveByte = 1;
inline constexpr off_t kChangeCountsAt = 64;
inline constexpr int kChangeCounts = 256;
inline constexpr off_t kHolderSlotsAt = 4096;
inline constexpr int kHolderSlots = 64;
inline constexpr int kHolderSlotBytes = 128;

inline constexpr off_t HolderSlotAt(int slot) { return kHolderSlotsAt + static_cast<off_t>(slot) * kHolderSlotBytes; }

// The lock file's descriptor of this program: the one the directory lock holds, else one opened
// to read between saves; -1 when there is none.
int Descriptor();

// Locks `length` bytes at `at` (F_RDLCK, F_WRLCK) or lets them go (F_UNLCK); with `wait` until
// another holder lets go. 0, or the errno of the failure (EAGAIN: another holds them).
int SetLock(int fd, off_t at, off_t length, short type, bool wait);
// Whether another open file holds a lock on the byte at `at` that a lock of `type` would
// conflict with. Locks of this open file never count.
bool LockedByOther(int fd, off_t at, short type);

}  // namespace platform::lockfile
