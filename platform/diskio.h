#pragma once
// The one path by which the data files reach the disk: opens, reads, writes, length changes,
// flushes, renames, removals and directory flushes. Every call returns 0 or a DOS error number. Tests can make
// the Nth call of a kind fail (after SQLite's test file layer) and can log the calls in order.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The error number of a failed system call, as the runtime would have reported it.
int DosErrorFromErrno(int error);

namespace diskio {

// open(2) with O_CLOEXEC, retried when interrupted.
int Open(const std::string& path, int flags, mode_t mode, int& fd);
// A new file from a mkstemp pattern (mode 0600); the pattern becomes its name.
int OpenTemporary(std::string& pattern, int& fd);
int Close(int fd);
// Up to size bytes at offset into out; got is the count read, short only at the end.
int ReadAt(int fd, int64_t offset, char* out, int64_t size, int64_t& got);
int WriteAt(int fd, int64_t offset, std::string_view bytes);
int Append(int fd, std::string_view bytes);
int Truncate(int fd, int64_t length);  // the file cut back (or grown with NUL bytes) to length
int Sync(int fd, bool metadata);  // fdatasync, or fsync with metadata
int Rename(const std::string& from, const std::string& to);
int Unlink(const std::string& path);
// The current directory's entries reach the disk (after a create, rename or removal).
int SyncDirectory();

// Called before every call that may change the disk (an open that may create or truncate, a
// write, a length change, a flush, a rename, a removal), so that a test can stop the program dead between any
// two of them. None by default.
void SetChangeHook(void (*hook)());

// The calls from StartLog on, one line each: "open NAME", "read NAME", "write NAME",
// "truncate NAME", "sync NAME", "close NAME", "rename FROM TO", "unlink NAME", "syncdir".
void StartLog();
std::vector<std::string> StopLog();

// Power cuts, after SQLite's crash test. From StartPowerCuts on, every change is remembered
// until it reaches the disk: a file's writes and length changes until the file is flushed, a
// new file or a rename until the directory is flushed. PowerCut then takes back every change
// that has not, so the files are what the disk would hold had the power failed at that moment,
// and ends the mode. A removal counts as done at once, as a journaling file system may well
// have committed it: a save that removes its journal must have flushed what the journal
// guarded. The mode holds for the process, across runs.
void StartPowerCuts();
void PowerCut();

}  // namespace diskio

// The fault hook: makes the Nth call of a kind from now fail as a full or failing disk would,
// so that tests can check that every failure point leaves whole files.
namespace faults {
enum class Call { Open, Read, Write, Sync, Rename, Unlink, Truncate };
enum class Kind { DiskFull, IoError, ShortWrite };
// nth = 1 is the next such call. A short write stores the first half of the bytes, then reports
// a full disk (for other calls it is a full disk). With `sticky` every later call of the kind
// fails too, as a disk that stays full. Directory flushes count as syncs.
void Fail(Call call, int nth, Kind kind, bool sticky = false);
inline void FailWrite(int nth, Kind kind, bool sticky = false) { Fail(Call::Write, nth, kind, sticky); }
inline void FailSync(int nth, Kind kind, bool sticky = false) { Fail(Call::Sync, nth, kind, sticky); }
void Clear();
bool Fired();  // whether an armed fault has gone off since it was armed
}  // namespace faults

}  // namespace platform
