#pragma once
// Thin DOS file calls. They never throw: each failure sets the file error code (53 not found,
// 76 path not found, 62 short read or end of file, 52 bad handle, 64 bad file name, 71 disk
// not ready, 72 media error, 70 write-protected), which FileErrorOccurred reports.
#include <cstdint>
#include <span>
#include <string>

namespace console {

int FileExists(const std::string& name);  // -1 when found; empty or over 64 characters is an error
void OpenFile(const std::string& name, int& handle);  // read/write; handle -1 on failure
void OpenFileReadOnly(const std::string& name, int& handle);  // for files only read (a library)
void CloseFile(int handle);                           // handles 0..4 are refused
// Reads exactly buffer.size() bytes into the buffer; fewer, or an empty buffer, is an error.
void ReadIntoString(int handle, std::string& buffer);
// Read count bytes (at most the buffer's size) into the buffer; fewer is an error.
void ReadNear(int handle, std::span<char> buffer, int count);
void ReadFar(int handle, std::span<char> buffer, int64_t count);
// Reads up to buffer.size() bytes and returns the line before the first carriage return, leaving
// the file just past the CR and the character after it; a final character 26 is dropped.
std::string ReadLine(int handle, std::string& buffer);
void SeekFile(int handle, int64_t offset);  // from the start of the file
int64_t OpenFileSize(int handle);           // position unchanged; -1 on error
int64_t FileSize(const std::string& name);  // -1 when not found
// The file without its 7-byte header, at most 65535 bytes.
void LoadImageFile(const std::string& name, std::string& image);
int FileErrorOccurred();  // -1 when the file error code is not 0
int FileErrorCode();
void SetFileError(int code);
int DosVersion();  // major × 100 + minor

}  // namespace console
