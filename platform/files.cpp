/*
 * Finds data files by name in the current directory and reads, writes, replaces, renames and
 * removes them through diskio. Names go through ResolveDataPath, which settles the spelling on
 * disk. FileTable keeps the open files by number: open fills an entry, and the other methods look
 * it up with get or getWritable, which refuse a number that is not open. The error codes of diskio
 * become exceptions here, mostly through Check. FileReplacement instead writes a temporary file
 * and puts it in the target's place at commit, so the old contents stay until the new ones are
 * complete.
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
#include <stdexcept>

#include "platform/diskio.h"
#include "platform/errors.h"
#include "platform/runstate.h"

namespace platform {
namespace {

constexpr mode_t kNewFileMode = 0600;  // client data holds social security numbers

// Only ASCII letters change, whatever the locale; other bytes must match exactly.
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

// On -1 errno is still that of fstat, which FileTable::length turns into an error number.
int64_t FdLength(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

// Reads up to size bytes at offset; the count read. Failures throw for the file's name.
int64_t ReadAt(int fd, char* out, int64_t size, int64_t offset, std::string_view name) {
    int64_t got = 0;
    Check(diskio::ReadAt(fd, offset, out, size, got), name);
    return got;
}

// After a rename that has taken effect.
void SyncDirectory(std::string_view name) {
    // An exception of its own, because the rename stands: the new name is in place and only its
    // survival of a crash is in doubt.
    if (const int code = diskio::SyncDirectory(); code != 0) throw NotFlushed(code, std::string(name));
}

}  // namespace

// The result has no slash, so it stays in the current directory. With KUNDEN.DAT and kunden.dat on
// disk, Kunden.dat finds KUNDEN.DAT.
std::string ResolveDataPath(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        Fail(kBadFileName, name);
    // Prefer the name as given, then its upper-case spelling, then any other spelling in a
    // fixed order, so that the choice never depends on the order of the directory. The name as
    // given is what the programs nearly always find, without looking through the directory.
    struct stat given {};
    // lstat, so that a symbolic link counts as found even when its target is gone.
    if (::lstat(std::string(name).c_str(), &given) == 0) return std::string(name);
    const std::string upper = UpperCase(name);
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
    // Nothing matches: a file created under this name gets the upper-case spelling, and an open
    // that does not create reports it missing.
    return upper;
}

// A name that cannot be a data file gives false here instead of an exception, and so does a
// directory.
bool DataFileExists(std::string_view name) {
    try {
        struct stat st {};
        return ::stat(ResolveDataPath(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
    } catch (const RuntimeError&) {
        return false;
    }
}

// Needs a free file number for the time of the read; ReadOnlyFile gives it back even when the read
// throws.
std::string ReadDataFile(std::string_view name) {
    const ReadOnlyFile file(name);
    return files().readBlock(file.number(), 0, file.length());
}

void ReplaceFile(std::string_view name, std::string_view contents) {
    FileReplacement replacement(name);
    replacement.write(contents);
    replacement.commit();
}

// The temporary file lies in the target's directory, since a rename cannot cross file systems. For
// KUNDEN.DAT the pattern is .KUNDEN.DAT.XXXXXX, and OpenTemporary puts the real name in its place.
FileReplacement::FileReplacement(std::string_view name)
    : name_(name), path_(ResolveDataPath(name)), temporary_("." + path_ + ".XXXXXX") {
    Check(diskio::OpenTemporary(temporary_, fd_), name);
}

// An open descriptor means neither commit nor fail has run, so the replacement was abandoned and
// its temporary file goes.
FileReplacement::~FileReplacement() {
    if (fd_ < 0) return;
    diskio::Close(fd_);
    diskio::Unlink(temporary_);
}

// Ends the replacement and throws. The descriptor is cleared first, so that the destructor does
// not close and remove a second time.
void FileReplacement::fail(int code) {
    if (fd_ >= 0) diskio::Close(fd_);
    fd_ = -1;
    diskio::Unlink(temporary_);
    Fail(code, name_);
}

void FileReplacement::write(std::string_view bytes) {
    if (fd_ < 0) throw std::logic_error("write after the replacement ended");
    if (const int code = diskio::WriteAt(fd_, written_, bytes); code != 0) fail(code);
    // The offset of the next write, so successive writes follow one another.
    written_ += static_cast<int64_t>(bytes.size());
}

void FileReplacement::commit() {
    if (fd_ < 0) throw std::logic_error("commit after the replacement ended");
    // The contents must reach the disk before the rename does; otherwise a crash could leave the
    // target's name on an empty or partial file.
    int code = diskio::Sync(fd_, true);
    // Closed even when the flush failed, and cleared so that fail does not close it again. The
    // first error is the one reported.
    const int closed = diskio::Close(fd_);
    fd_ = -1;
    if (code == 0) code = closed;
    if (code == 0) code = diskio::Rename(temporary_, path_);
    if (code != 0) fail(code);
    // Past the rename there is no temporary file left to remove, so a failure here does not go
    // through fail.
    SyncDirectory(name_);
}

// A file already under the target name is replaced. Failure of the rename is reported for `from`,
// failure of the directory flush for `to`.
void RenameDataFile(std::string_view from, std::string_view to) {
    const std::string source = ResolveDataPath(from);
    const std::string target = ResolveDataPath(to);
    Check(diskio::Rename(source, target), from);
    SyncDirectory(to);
}

void RemoveDataFile(std::string_view name) {
    Check(diskio::Unlink(ResolveDataPath(name)), name);
}

// ---- numbered files ----

FileTable::~FileTable() { closeAll(); }

// The number is not reserved: until it is opened, another call returns the same one. Entry 0 is
// not used.
int FileTable::freeFile() const {
    for (int n = 1; n <= kMaxFiles; ++n)
        if (files_[n].fd < 0) return n;
    throw RuntimeError(kTooManyFiles);
}

// The entry is filled only in the last step, so any failure leaves the number free. The arguments
// are checked before the disk is touched, so a wrong call neither creates nor empties a file.
void FileTable::open(int number, std::string_view name, FileMode mode, int recordLength) {
    if (number < 1 || number > kMaxFiles) Fail(kBadFileNumber, name);
    if (files_[number].fd >= 0) Fail(kFileAlreadyOpen, name);
    if (mode == FileMode::Random && (recordLength < 1 || recordLength > kMaxRecordLength))
        Fail(kBadRecordLength, name);
    const std::string path = ResolveDataPath(name);
    struct stat entry {};
    const bool existed = ::stat(path.c_str(), &entry) == 0;
    // Anything but a plain file is refused unopened: a FIFO would hold the program up, a device
    // might act on being opened.
    if (existed && !S_ISREG(entry.st_mode)) Fail(kPathFileAccess, name);
    int fd = -1;
    int code = 0;
    bool writable = true;
    switch (mode) {
        case FileMode::Random:
        case FileMode::Binary:
            code = diskio::Open(path, O_RDWR | O_CREAT, kNewFileMode, fd);
            // A file we may only read is opened for reading.
            if (code == kPathFileAccess || code == kPermissionDenied) {
                // Without O_CREAT, so a missing file in a directory we may not write ends as
                // kFileNotFound.
                code = diskio::Open(path, O_RDONLY, 0, fd);
                writable = false;
            }
            break;
        case FileMode::Input:
            code = diskio::Open(path, O_RDONLY, 0, fd);
            writable = false;
            break;
        case FileMode::Output: code = diskio::Open(path, O_WRONLY | O_CREAT | O_TRUNC, kNewFileMode, fd); break;
        case FileMode::Append: code = diskio::Open(path, O_WRONLY | O_CREAT | O_APPEND, kNewFileMode, fd); break;
    }
    Check(code, name);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        diskio::Close(fd);
        Fail(kPathFileAccess, name);
    }
    // A file created here must still be there after a crash, with the records saved into it.
    if (!existed) {
        // Only a file just created gets here with `existed` false, as opening a missing one for
        // Input has already failed. On a failed flush the new file stays, but its number is not
        // taken.
        if (const int synced = diskio::SyncDirectory(); synced != 0) {
            diskio::Close(fd);
            Fail(synced, ".");
        }
    }
    // Modes other than Random report a record length of 1.
    files_[number] = Open{fd, mode, mode == FileMode::Random ? recordLength : 1, writable, 0, path};
}

// A number out of range or not open is passed over silently, which lets closeAll go through all of
// them.
void FileTable::close(int number) {
    if (number < 1 || number > kMaxFiles || files_[number].fd < 0) return;
    diskio::Close(files_[number].fd);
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

const std::string& FileTable::name(int number) const { return get(number).name; }

// Records count from 1: with a length of 128, record 3 is the bytes at offsets 256 to 383.
void FileTable::getRecord(int number, int64_t record, std::string& buffer) const {
    const Open& file = get(number);
    if (file.mode != FileMode::Random) Fail(kBadFileMode, file.name);
    // Dividing keeps the offset computed below from overflowing. The divisor is at least 1, as
    // open checked it.
    if (record < 1 || record > INT64_MAX / file.recordLength) Fail(kBadRecordNumber, file.name);
    // Filled with NULs first, so a record beyond the end reads as all NULs and one cut off by the
    // end is padded, without an error.
    buffer.assign(static_cast<size_t>(file.recordLength), '\0');
    ReadAt(file.fd, buffer.data(), file.recordLength, (record - 1) * file.recordLength, file.name);
}

void FileTable::putRecord(int number, int64_t record, std::string_view buffer) {
    const Open& file = getWritable(number);
    if (file.mode != FileMode::Random) Fail(kBadFileMode, file.name);
    if (record < 1 || record > INT64_MAX / file.recordLength) Fail(kBadRecordNumber, file.name);
    if (buffer.size() > static_cast<size_t>(file.recordLength)) Fail(kBadRecordLength, file.name);
    std::string bytes(buffer);
    // A whole record is always written: 100 bytes into a record of 128 also put 28 NULs over what
    // stood behind them.
    bytes.resize(static_cast<size_t>(file.recordLength), '\0');
    Check(diskio::WriteAt(file.fd, (record - 1) * file.recordLength, bytes), file.name);
}

// Positions count from 1, and the size of `buffer` says how many bytes are wanted. Unlike
// getRecord, a short read throws, with the bytes that were there already in the buffer.
void FileTable::getBytes(int number, int64_t position, std::string& buffer) const {
    const Open& file = get(number);
    if (file.mode != FileMode::Binary) Fail(kBadFileMode, file.name);
    if (position < 1) Fail(kBadRecordNumber, file.name);
    const int64_t got = ReadAt(file.fd, buffer.data(), static_cast<int64_t>(buffer.size()), position - 1, file.name);
    if (got < static_cast<int64_t>(buffer.size())) Fail(kInputPastEnd, file.name);
}

void FileTable::putBytes(int number, int64_t position, std::string_view bytes) {
    const Open& file = getWritable(number);
    if (file.mode != FileMode::Binary) Fail(kBadFileMode, file.name);
    if (position < 1) Fail(kBadRecordNumber, file.name);
    Check(diskio::WriteAt(file.fd, position - 1, bytes), file.name);
}

std::string FileTable::readBlock(int number, int64_t offset, int64_t size) const {
    std::string block;
    readBlock(number, offset, size, block);
    return block;
}

void FileTable::readBlock(int number, int64_t offset, int64_t size, std::string& block) const {
    const Open& file = get(number);
    if (offset < 0 || size < 0) Fail(kBadRecordNumber, file.name);
    const int64_t fileLength = FdLength(file.fd);
    // Cut to what the file holds before memory is taken. Of 1000 bytes, 200 asked at 900 give 100,
    // and any asked at 1200 give an empty block.
    size = std::clamp<int64_t>(fileLength - offset, 0, size);
    block.resize(static_cast<size_t>(size));
    const int64_t got = ReadAt(file.fd, block.data(), size, offset, file.name);
    block.resize(static_cast<size_t>(got));
}

// Compares where readLine has got to with the length at this moment. Files in other modes have no
// reading position and always count as ended.
bool FileTable::endOfFile(int number) const {
    const Open& file = get(number);
    if (file.mode != FileMode::Input) return true;
    return file.textPosition >= FdLength(file.fd);
}

// Each call reads chunks from textPosition and moves it just past the newline; what was read
// beyond is read again next time. From "AB\r\nCD" the first call returns AB and leaves the
// position at 4, the second returns CD, and the third throws kInputPastEnd.
std::string FileTable::readLine(int number) {
    const Open& checked = get(number);
    if (checked.mode != FileMode::Input) Fail(kBadFileMode, checked.name);
    Open& file = files_[number];
    std::string line;
    char chunk[512];
    // Tells an empty line, which is returned, from the end of the file, which throws.
    bool any = false;
    for (;;) {
        const int64_t got = ReadAt(file.fd, chunk, sizeof chunk, file.textPosition, file.name);
        if (got == 0) break;
        any = true;
        char* end = chunk + got;
        char* newline = std::find(chunk, end, '\n');
        line.append(chunk, static_cast<size_t>(newline - chunk));
        file.textPosition += (newline - chunk);
        if (newline != end) {
            ++file.textPosition;
            break;
        }
    }
    if (!any) Fail(kInputPastEnd, file.name);
    // Done after the loop because the carriage return and the newline may fall into different
    // chunks.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// The text goes out as it is; the caller supplies the line ends.
void FileTable::writeText(int number, std::string_view text) {
    const Open& file = getWritable(number);
    if (file.mode != FileMode::Output && file.mode != FileMode::Append) Fail(kBadFileMode, file.name);
    Check(diskio::Append(file.fd, text), file.name);
}

// A file open only for reading has nothing to flush, so callers need not ask first.
void FileTable::sync(int number) {
    const Open& file = get(number);
    if (!file.writable) return;
    Check(diskio::Sync(file.fd, false), file.name);
}

void FileTable::truncate(int number, int64_t length) {
    const Open& file = getWritable(number);
    if (length < 0) Fail(kBadRecordNumber, file.name);
    Check(diskio::Truncate(file.fd, length), file.name);
}

// The table belongs to the current run, and its destructor closes what is still open.
FileTable& files() {
    return run().part<FileTable>();
}

// If the open throws, the destructor does not run, and the number was never taken.
ReadOnlyFile::ReadOnlyFile(std::string_view name) : number_(files().freeFile()) {
    files().open(number_, name, FileMode::Input);
}

ReadOnlyFile::~ReadOnlyFile() { files().close(number_); }

int64_t ReadOnlyFile::length() const { return files().length(number_); }

}  // namespace platform
