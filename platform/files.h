#pragma once
// Files as the DOS language runtime and DOS itself offered them, over the data directory
// (the current directory). Names match without regard to case; new files get the upper-case
// name and mode 0600.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The path of a data file: an existing entry whose name matches without regard to case, else
// the upper-case name. Names with a directory part are refused (error 64).
std::string ResolveDataPath(std::string_view name);
bool DataFileExists(std::string_view name);

// The language runtime's numbered files (OPEN ... AS #n). Failures throw RuntimeError.
enum class FileMode { Random, Binary, Input, Output, Append };

class FileTable {
public:
    static constexpr int kMaxFiles = 15;

    int freeFile() const;  // lowest free number; error 67 when all are in use
    void open(int number, std::string_view name, FileMode mode, int recordLength = 128);
    void close(int number);
    void closeAll();
    bool isOpen(int number) const;
    int64_t length(int number) const;  // bytes
    int recordLength(int number) const;
    // Random files: record numbers from 1. Reading past the end gives NUL bytes, as DOS did.
    void getRecord(int number, int64_t record, std::string& buffer) const;
    void putRecord(int number, int64_t record, std::string_view buffer);
    // Binary files: 1-based byte positions. Reading past the end is error 62.
    void getBytes(int number, int64_t position, std::string& buffer) const;
    void putBytes(int number, int64_t position, std::string_view bytes);
    // Whole-file scans: one read of many records.
    std::string readBlock(int number, int64_t offset, int64_t size) const;
    // Text files.
    bool endOfFile(int number) const;
    std::string readLine(int number);
    void writeText(int number, std::string_view text);
    // Data written so far reaches the disk.
    void sync(int number);

private:
    struct Open {
        int fd = -1;
        FileMode mode = FileMode::Random;
        int recordLength = 128;
        int64_t textPosition = 0;
        std::string name;
    };
    const Open& get(int number) const;
    Open files_[kMaxFiles + 1];
};

FileTable& files();

// DOS file calls for the console layer: they never throw, they return a DOS-style error
// number (0 on success; 53 not found, 62 short read, 52 bad handle, ...).
namespace dos {
int Open(std::string_view name, int& handle);
int OpenReadOnly(std::string_view name, int& handle);
int Close(int handle);
int Read(int handle, void* buffer, int64_t count, int64_t& got);
int Seek(int handle, int64_t offset);
int Size(int handle, int64_t& size);
int FindFirst(std::string_view name, int64_t& size);  // 53 when no such file
}  // namespace dos

}  // namespace platform
