/*
 * Maps DOS-style file names onto entries of the current directory and offers whole-file operations
 * and a table of numbered files on top. A name goes through ResolveDataPath before it is opened,
 * renamed or removed. FileTable then keeps the descriptor, mode and record length under the
 * number, and its methods check number, write access and mode before doing any transfer. Reads go
 * through ReadAt and writes through diskio; failed system calls become DOS error numbers, thrown
 * as RuntimeError. Creating, replacing or renaming a file also flushes the directory, since the
 * name is stored there and not in the file.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/diskio.h"
#include "platform/errors.h"

namespace platform {
namespace {

constexpr mode_t kNewFileMode = 0600;  // client data holds social security numbers

// Folds ASCII letters only, whatever the locale; bytes from 128 up are compared and stored
// unchanged.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != Upper(b[i])) return false;
    return true;
}

std::string UpperCase(std::string_view name) {
    std::string out(name);
    std::transform(out.begin(), out.end(), out.begin(), Upper);
    return out;
}

[[noreturn]] void Fail(int code, std::string_view name) { throw RuntimeError(code, std::string(name)); }

void Check(int code, std::string_view name) {
    if (code != 0) Fail(code, name);
}

// The mode matters only with O_CREAT, and the process umask can narrow it further. O_CLOEXEC keeps
// data files from being inherited by programs started later.
int OpenWithRetry(const std::string& path, int flags, mode_t mode = kNewFileMode) {
    int fd;
    do fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Returns -1 with errno set on failure.
int64_t FdLength(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

// Reads up to size bytes at offset; the count read, or -1 with errno set.
int64_t ReadAt(int fd, char* out, int64_t size, int64_t offset) {
    // Loops because pread may return fewer bytes than asked. A count below size therefore means
    // the end of the file was reached.
    int64_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, out + done, static_cast<size_t>(size - done), offset + done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        done += n;
    }
    return done;
}

void SyncDirectory() {
    // The data directory is the current directory, so "." is the one to flush.
    const int fd = OpenWithRetry(".", O_RDONLY | O_DIRECTORY);
    if (fd < 0) Fail(DosErrorFromErrno(errno), ".");
    const int code = diskio::Sync(fd, true);
    ::close(fd);
    Check(code, ".");
}

}  // namespace

// Errors not listed become 57, so a failure never maps to 0, which callers take as success.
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

std::string ResolveDataPath(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        Fail(kBadFileName, name);
    // Prefer the name as given, then its upper-case spelling, then any other spelling in a
    // fixed order, so that the choice never depends on the order of the directory.
    const std::string upper = UpperCase(name);
    // Copies are kept because the next readdir may overwrite the entry's name. Asked for
    // "Data.txt" with "DATA.TXT" and "data.txt" present, the result is "DATA.TXT"; with only
    // "dAta.txt" and "data.txt", it is "dAta.txt", which sorts first.
    std::string exact, upperHit, other;
    if (DIR* dir = ::opendir(".")) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string_view entryName(entry->d_name);
            if (!SameIgnoringCase(entryName, name)) continue;
            if (entryName == name) exact = entryName;
            else if (entryName == upper) upperHit = entryName;
            else if (other.empty() || entryName < other) other = entryName;
        }
        ::closedir(dir);
    }
    if (!exact.empty()) return exact;
    if (!upperHit.empty()) return upperHit;
    if (!other.empty()) return other;
    // Reached when nothing matches or the directory cannot be read. The name may not exist, so
    // callers learn of a missing file from their own system call.
    return upper;
}

// A refused name counts as absent instead of throwing, and so does a directory or other
// non-regular entry.
bool DataFileExists(std::string_view name) {
    try {
        struct stat st {};
        return ::stat(ResolveDataPath(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
    } catch (const RuntimeError&) {
        return false;
    }
}

void ReplaceFile(std::string_view name, std::string_view contents) {
    const std::string path = ResolveDataPath(name);
    // The temporary file sits in the same directory so that the rename stays within one file
    // system and can replace the old file in a single step. mkostemp overwrites the X's in place,
    // hence the modifiable string.
    std::string temporary = "." + path + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);  // mode 0600
    if (fd < 0) Fail(DosErrorFromErrno(errno), name);
    int code = diskio::WriteAt(fd, 0, contents);
    // The contents must be flushed before the rename; otherwise a crash could leave the name
    // pointing at data that never reached the disk.
    if (code == 0) code = diskio::Sync(fd, true);
    // The descriptor is closed whatever happened before, but a close error counts only when there
    // was no earlier one.
    if (::close(fd) != 0 && code == 0) code = DosErrorFromErrno(errno);
    if (code == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) code = DosErrorFromErrno(errno);
    if (code != 0) {
        ::unlink(temporary.c_str());
        Fail(code, name);
    }
    // An error thrown from here comes after the rename, so the new contents already stand under
    // the name.
    SyncDirectory();
}

// An existing target is replaced. Both names are resolved first, so the target keeps the spelling
// of an entry that already matches it.
void RenameDataFile(std::string_view from, std::string_view to) {
    const std::string source = ResolveDataPath(from);
    const std::string target = ResolveDataPath(to);
    if (::rename(source.c_str(), target.c_str()) != 0) Fail(DosErrorFromErrno(errno), from);
    SyncDirectory();
}

void RemoveDataFile(std::string_view name) {
    if (::unlink(ResolveDataPath(name).c_str()) != 0) Fail(DosErrorFromErrno(errno), name);
}

// ---- numbered files ----

FileTable::~FileTable() { closeAll(); }

int FileTable::freeFile() const {
    // Numbers start at 1; slot 0 of the array stays unused.
    for (int n = 1; n <= kMaxFiles; ++n)
        if (files_[n].fd < 0) return n;
    throw RuntimeError(kTooManyFiles);
}

// Number, slot and record length are checked before the file is touched, so a refused call neither
// creates nor empties it. The slot is filled only at the very end; until then each failure path
// has to close the descriptor itself.
void FileTable::open(int number, std::string_view name, FileMode mode, int recordLength) {
    if (number < 1 || number > kMaxFiles) Fail(kBadFileNumber, name);
    if (files_[number].fd >= 0) Fail(kFileAlreadyOpen, name);
    if (mode == FileMode::Random && (recordLength < 1 || recordLength > kMaxRecordLength))
        Fail(kBadRecordLength, name);
    const std::string path = ResolveDataPath(name);
    // Has to be asked before the open, because O_CREAT does not tell whether the file was already
    // there.
    const bool existed = ::access(path.c_str(), F_OK) == 0;
    int fd = -1;
    bool writable = true;
    switch (mode) {
        case FileMode::Random:
        case FileMode::Binary:
            fd = OpenWithRetry(path, O_RDWR | O_CREAT);
            // A file that may only be read still opens, without write access. getWritable later
            // turns attempts to write to it into error 75.
            if (fd < 0 && (errno == EACCES || errno == EROFS)) {
                fd = OpenWithRetry(path, O_RDONLY);
                writable = false;
            }
            break;
        case FileMode::Input:
            fd = OpenWithRetry(path, O_RDONLY);
            writable = false;
            break;
        case FileMode::Output: fd = OpenWithRetry(path, O_WRONLY | O_CREAT | O_TRUNC); break;
        case FileMode::Append: fd = OpenWithRetry(path, O_WRONLY | O_CREAT | O_APPEND); break;
    }
    if (fd < 0) Fail(DosErrorFromErrno(errno), name);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        Fail(kPathFileAccess, name);
    }
    // A file created here must still be there after a crash, with the records saved into it.
    if (!existed) {
        // The slot does not own the descriptor yet, so it would leak if the directory flush threw.
        try {
            SyncDirectory();
        } catch (...) {
            ::close(fd);
            throw;
        }
    }
    // Modes other than Random store a record length of 1, whatever the caller passed. The resolved
    // path is kept as the name used in error messages.
    files_[number] = Open{fd, mode, mode == FileMode::Random ? recordLength : 1, writable, 0, path};
}

void FileTable::close(int number) {
    if (number < 1 || number > kMaxFiles || files_[number].fd < 0) return;
    ::close(files_[number].fd);
    // The default fd of -1 marks the number as free again.
    files_[number] = Open{};
}

void FileTable::closeAll() {
    for (int n = 1; n <= kMaxFiles; ++n) close(n);
}

bool FileTable::isOpen(int number) const { return number >= 1 && number <= kMaxFiles && files_[number].fd >= 0; }

const FileTable::Open& FileTable::get(int number) const {
    if (!isOpen(number)) throw RuntimeError(kBadFileNumber, "#" + std::to_string(number));
    return files_[number];
}

// Runs before the callers' mode checks, so writing to an Input file is error 75 rather than 54.
FileTable::Open& FileTable::getWritable(int number) {
    const Open& file = get(number);
    if (!file.writable) Fail(kPathFileAccess, file.name);
    return files_[number];
}

int64_t FileTable::length(int number) const {
    const Open& file = get(number);
    const int64_t size = FdLength(file.fd);
    if (size < 0) Fail(DosErrorFromErrno(errno), file.name);
    return size;
}

int FileTable::recordLength(int number) const { return get(number).recordLength; }

FileMode FileTable::mode(int number) const { return get(number).mode; }

void FileTable::getRecord(int number, int64_t record, std::string& buffer) const {
    const Open& file = get(number);
    if (file.mode != FileMode::Random) Fail(kBadFileMode, file.name);
    // The upper limit keeps the offset below from overflowing. With a record length of 128, record
    // 3 starts at byte 256.
    if (record < 1 || record > INT64_MAX / file.recordLength) Fail(kBadRecordNumber, file.name);
    // The buffer is filled with NULs first, so a short read leaves them in the tail. A record
    // wholly past the end comes back as all NULs without an error.
    buffer.assign(static_cast<size_t>(file.recordLength), '\0');
    if (ReadAt(file.fd, buffer.data(), file.recordLength, (record - 1) * file.recordLength) < 0)
        Fail(DosErrorFromErrno(errno), file.name);
}

void FileTable::putRecord(int number, int64_t record, std::string_view buffer) {
    const Open& file = getWritable(number);
    if (file.mode != FileMode::Random) Fail(kBadFileMode, file.name);
    if (record < 1 || record > INT64_MAX / file.recordLength) Fail(kBadRecordNumber, file.name);
    if (buffer.size() > static_cast<size_t>(file.recordLength)) Fail(kBadRecordLength, file.name);
    std::string bytes(buffer);
    // Padding to the full length also overwrites what a longer earlier record left in the tail.
    bytes.resize(static_cast<size_t>(file.recordLength), '\0');
    Check(diskio::WriteAt(file.fd, (record - 1) * file.recordLength, bytes), file.name);
}

// The caller sizes the buffer beforehand; its size is the number of bytes asked for. On a short
// read the bytes that were there are already in it when error 62 is thrown.
void FileTable::getBytes(int number, int64_t position, std::string& buffer) const {
    const Open& file = get(number);
    if (file.mode != FileMode::Binary) Fail(kBadFileMode, file.name);
    if (position < 1) Fail(kBadRecordNumber, file.name);
    const int64_t got = ReadAt(file.fd, buffer.data(), static_cast<int64_t>(buffer.size()), position - 1);
    if (got < 0) Fail(DosErrorFromErrno(errno), file.name);
    if (got < static_cast<int64_t>(buffer.size())) Fail(kInputPastEnd, file.name);
}

void FileTable::putBytes(int number, int64_t position, std::string_view bytes) {
    const Open& file = getWritable(number);
    if (file.mode != FileMode::Binary) Fail(kBadFileMode, file.name);
    if (position < 1) Fail(kBadRecordNumber, file.name);
    // Position 1 is file offset 0. Writing past the end extends the file.
    Check(diskio::WriteAt(file.fd, position - 1, bytes), file.name);
}

std::string FileTable::readBlock(int number, int64_t offset, int64_t size) const {
    const Open& file = get(number);
    if (offset < 0 || size < 0) Fail(kBadRecordNumber, file.name);
    const int64_t fileLength = FdLength(file.fd);
    // Trimming first avoids allocating more than the file can supply. In a file of 1000 bytes,
    // offset 900 with size 512 gives 100, and offset 1200 gives 0, an empty block. The check above
    // matters here too: clamp needs an upper bound that is not below 0.
    size = std::clamp<int64_t>(fileLength - offset, 0, size);
    std::string block(static_cast<size_t>(size), '\0');
    const int64_t got = ReadAt(file.fd, block.data(), size, offset);
    if (got < 0) Fail(DosErrorFromErrno(errno), file.name);
    // The file may have shrunk since its length was taken, so the block is cut to what was read.
    block.resize(static_cast<size_t>(got));
    return block;
}

bool FileTable::endOfFile(int number) const {
    const Open& file = get(number);
    // Modes other than Input have no text position to compare, so they report the end at once.
    if (file.mode != FileMode::Input) return true;
    return file.textPosition >= FdLength(file.fd);
}

std::string FileTable::readLine(int number) {
    const Open& checked = get(number);
    if (checked.mode != FileMode::Input) Fail(kBadFileMode, checked.name);
    Open& file = files_[number];
    std::string line;
    char chunk[512];
    bool any = false;
    for (;;) {
        // Each round reads afresh from the text position, which moves only past the bytes used, so
        // whatever follows the newline is read again next time. A line of 600 characters takes two
        // rounds, 512 and then 88.
        const int64_t got = ReadAt(file.fd, chunk, sizeof chunk, file.textPosition);
        if (got < 0) Fail(DosErrorFromErrno(errno), file.name);
        if (got == 0) break;
        any = true;
        char* end = chunk + got;
        char* newline = std::find(chunk, end, '\n');
        line.append(chunk, static_cast<size_t>(newline - chunk));
        file.textPosition += (newline - chunk);
        // The newline is skipped but not returned. For "AB", CR, LF the position moves by 3 and
        // then 1, and the CR is dropped after the loop.
        if (newline != end) {
            ++file.textPosition;
            break;
        }
    }
    // Tells the end of the file from an empty line: a lone LF sets the flag and returns "". A last
    // line without a newline is returned as it is.
    if (!any) Fail(kInputPastEnd, file.name);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// Adds no line ending; callers supply their own. In Append mode O_APPEND places each write at the
// current end of the file.
void FileTable::writeText(int number, std::string_view text) {
    const Open& file = getWritable(number);
    if (file.mode != FileMode::Output && file.mode != FileMode::Append) Fail(kBadFileMode, file.name);
    Check(diskio::Append(file.fd, text), file.name);
}

void FileTable::sync(int number) {
    const Open& file = get(number);
    // A file opened only for reading has nothing to flush, so this is no error.
    if (!file.writable) return;
    Check(diskio::Sync(file.fd, false), file.name);
}

FileTable& files() {
    // Created on the first call and shared by all callers. Its destructor closes what is still
    // open when the program exits normally.
    static FileTable table;
    return table;
}

}  // namespace platform
