#pragma once
// Files as the DOS language runtime and DOS itself offered them, over the data directory
// (the current directory). Names match without regard to case; new files get the upper-case
// name and mode 0600.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/errors.h"

namespace platform {

// The path of a data file: an existing entry whose name matches without regard to case, else
// the upper-case name. Empty names, ".", ".." and names with a directory part are refused
// (error 64).
std::string ResolveDataPath(std::string_view name);
bool DataFileExists(std::string_view name);

// Whole-file operations. Failures throw RuntimeError.
// The file's bytes; a missing file is error 53.
std::string ReadDataFile(std::string_view name);
// Replaces the file's contents so that a crash leaves either the old or the new file: a
// temporary file is written and flushed, renamed over the name, and the directory flushed.
void ReplaceFile(std::string_view name, std::string_view contents);
// The same with the new contents written piece by piece, for files too large to build whole
// first: write() appends to the temporary file, commit() puts it in place as ReplaceFile does.
// A replacement that fails or is never committed leaves the old file and no temporary one.
class FileReplacement {
public:
    explicit FileReplacement(std::string_view name);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    void write(std::string_view bytes);
    void commit();

private:
    [[noreturn]] void fail(int code);

    std::string name_, path_, temporary_;
    int fd_ = -1;
    int64_t written_ = 0;
};
// Renames a data file over another one, then flushes the directory.
void RenameDataFile(std::string_view from, std::string_view to);
// The failure of those two when only the last step failed: the new file is in place, but a
// crash may still take it back. A caller undoing its own part of a save must keep it then.
class NotFlushed : public RuntimeError {
public:
    using RuntimeError::RuntimeError;
};
// Removes a data file; a missing one is error 53.
void RemoveDataFile(std::string_view name);

// The language runtime's numbered files (OPEN ... AS #n). Failures throw RuntimeError.
enum class FileMode { Random, Binary, Input, Output, Append };

class FileTable {
public:
    static constexpr int kMaxFiles = 15;
    static constexpr int kMaxRecordLength = 32767;

    FileTable() = default;
    ~FileTable();
    FileTable(const FileTable&) = delete;
    FileTable& operator=(const FileTable&) = delete;

    int freeFile() const;  // lowest free number; error 67 when all are in use
    // Random and Binary files are created when missing and opened for reading and writing (a
    // read-only file is opened for reading, and writing to it is error 75); Input needs the file
    // (53); Output empties or creates it; Append writes at its end.
    void open(int number, std::string_view name, FileMode mode, int recordLength = 128);
    void close(int number);  // closing a number that is not open does nothing
    void closeAll();
    bool isOpen(int number) const;
    int64_t length(int number) const;  // bytes
    int recordLength(int number) const;
    FileMode mode(int number) const;
    const std::string& name(int number) const;  // the data file's name as it was opened
    // Random files: record numbers from 1 (error 63 otherwise). The buffer becomes one record
    // long; the part past the end of the file reads as NUL bytes, as DOS left it.
    void getRecord(int number, int64_t record, std::string& buffer) const;
    // Writes one record: a shorter buffer is padded with NUL bytes, a longer one is error 59.
    void putRecord(int number, int64_t record, std::string_view buffer);
    // Binary files: 1-based byte positions (error 63 below 1). Reading past the end is error 62.
    void getBytes(int number, int64_t position, std::string& buffer) const;
    void putBytes(int number, int64_t position, std::string_view bytes);
    // Whole-file scans: up to size bytes from the 0-based offset in one read; shorter at the end.
    std::string readBlock(int number, int64_t offset, int64_t size) const;
    // The same into a buffer that is kept from one block to the next.
    void readBlock(int number, int64_t offset, int64_t size, std::string& block) const;
    // Text files (Input): end of file, and one line without its CR LF (or LF); error 62 at the end.
    bool endOfFile(int number) const;
    std::string readLine(int number);
    // Text files (Output, Append): the bytes as given.
    void writeText(int number, std::string_view text);
    // Data written so far reaches the disk (fdatasync).
    void sync(int number);
    // Cuts the file back to the given length (bytes appended by a save that then failed).
    void truncate(int number, int64_t length);

private:
    struct Open {
        int fd = -1;
        FileMode mode = FileMode::Random;
        int recordLength = 128;
        bool writable = true;
        int64_t textPosition = 0;
        std::string name;
    };
    const Open& get(int number) const;
    Open& getWritable(int number);
    Open files_[kMaxFiles + 1];
};

FileTable& files();

// A data file opened for reading only under a free file number (it must exist; failures throw
// RuntimeError), closed with the object.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(std::string_view name);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    int number() const { return number_; }
    int64_t length() const;

private:
    int number_;
};

// A whole record file read front to back in large blocks, one read per block rather than one
// per record, for everything that looks through every record of a file. A block small enough
// to stay in the processor's cache while it is looked through reads faster than a larger one.
inline constexpr int64_t kScanBlockBytes = int64_t{1} << 18;

// Calls visit(recordNumber, bytes) for the whole records from..count of the open file number,
// in order, each `recordLength` bytes long; visit returns false to end the scan early.
template <typename Visit>
void ScanRecords(int fileNumber, int recordLength, int64_t from, int64_t count, Visit&& visit) {
    if (recordLength < 1 || from < 1 || count < from) return;
    const int64_t perBlock = std::max<int64_t>(1, kScanBlockBytes / recordLength);
    std::string block;
    for (int64_t first = from - 1; first < count; first += perBlock) {
        const int64_t records = std::min<int64_t>(perBlock, count - first);
        files().readBlock(fileNumber, first * recordLength, records * recordLength, block);
        const int64_t whole = static_cast<int64_t>(block.size()) / recordLength;
        for (int64_t k = 0; k < whole; ++k) {
            const std::string_view record(block.data() + k * recordLength, static_cast<size_t>(recordLength));
            if (!visit(static_cast<int32_t>(first + k + 1), record)) return;
        }
        if (whole < records) return;  // the file got shorter while it was read
    }
}
// The whole records 1..count.
template <typename Visit>
void ScanRecords(int fileNumber, int recordLength, int64_t count, Visit&& visit) {
    ScanRecords(fileNumber, recordLength, 1, count, std::forward<Visit>(visit));
}

// DOS file calls for the console layer: they never throw, they return a DOS-style error
// number (0 on success; 53 not found, 62 short read, 52 bad handle, 64 bad name, 67 too many
// open files, 75 access denied ...). Handles start at 5, above the standard devices.
namespace dos {
int Open(std::string_view name, int& handle);          // read and write; the file must exist
int OpenReadOnly(std::string_view name, int& handle);
int Close(int handle);
int Read(int handle, void* buffer, int64_t count, int64_t& got);  // 62 when got < count
int Seek(int handle, int64_t offset);                  // from the start of the file
int Tell(int handle, int64_t& position);
int Size(int handle, int64_t& size);
int FindFirst(std::string_view name, int64_t& size);   // 53 when no such file
}  // namespace dos

}  // namespace platform
