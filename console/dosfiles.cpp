/*
 * Wraps the platform's DOS file calls so that a failure ends up as a code kept with the run
 * instead of an exception. Nearly every call passes its outcome through Report, which replaces the
 * previous code, so a caller must look at FileErrorOccurred or FileErrorCode before making another
 * file call. The counted reads share ReadCount, which treats a short read as an error.
 * LoadImageFile opens, reads and closes in one go; with the other reads the caller owns the
 * handle.
 */
#include "console/dosfiles.h"

#include <algorithm>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/runstate.h"

namespace console {

namespace {

// The run's file error code.
struct FileError {
    int code = 0;
};

int& LastError() { return platform::run().part<FileError>().code; }

// Every call leaves the code of its own outcome; 0 after success.
int Report(int code) {
    LastError() = code;
    return code;
}

constexpr int kLastStandardHandle = 4;  // stdin, stdout, stderr, aux, printer
constexpr size_t kMaxNameLength = 64;
constexpr int64_t kImageHeader = 7;
constexpr int64_t kMaxImage = 65535;

// The request is cut to the room in the buffer, but the result is compared with the uncut count.
// Asking for 100 bytes with room for 80 therefore fills the 80 and still reports kInputPastEnd.
void ReadCount(int handle, char* buffer, int64_t room, int64_t count) {
    if (count < 0) {
        Report(platform::kInputPastEnd);
        return;
    }
    int64_t got = 0;
    const int error = platform::dos::Read(handle, buffer, std::min(count, room), got);
    Report(error != 0 ? error : got < count ? platform::kInputPastEnd : 0);
}

}  // namespace

int FileExists(const std::string& name) {
    if (name.empty() || name.size() > kMaxNameLength) {
        Report(platform::kBadFileName);
        return 0;
    }
    int64_t size = 0;
    const int error = platform::dos::FindFirst(name, size);
    // A missing file is an answer, not a failure: the code becomes 0 and the result 0. Other
    // errors, such as a drive that is not ready, also return 0 but leave their code.
    Report(error == platform::kFileNotFound ? 0 : error);
    return error == 0 ? -1 : 0;
}

void OpenFile(const std::string& name, int& handle) {
    Report(platform::dos::Open(name, handle));
    // The caller's old handle value never survives a failed open.
    if (LastError() != 0) handle = -1;
}

void OpenFileReadOnly(const std::string& name, int& handle) {
    Report(platform::dos::OpenReadOnly(name, handle));
    if (LastError() != 0) handle = -1;
}

void CloseFile(int handle) {
    if (handle >= 0 && handle <= kLastStandardHandle) {
        Report(platform::kBadFileNumber);
        return;
    }
    Report(platform::dos::Close(handle));
}

void ReadIntoString(int handle, std::string& buffer) {
    if (buffer.empty()) {
        Report(platform::kInputPastEnd);
        return;
    }
    ReadCount(handle, buffer.data(), static_cast<int64_t>(buffer.size()), static_cast<int64_t>(buffer.size()));
}

void ReadNear(int handle, std::span<char> buffer, int count) {
    ReadCount(handle, buffer.data(), static_cast<int64_t>(buffer.size()), count);
}

void ReadFar(int handle, std::span<char> buffer, int64_t count) {
    ReadCount(handle, buffer.data(), static_cast<int64_t>(buffer.size()), count);
}

std::string ReadLine(int handle, std::string& buffer) {
    int64_t start = 0;
    // The start must be taken before the read moves the position, as the seek below counts from
    // it.
    if (Report(platform::dos::Tell(handle, start)) != 0) return {};
    if (buffer.empty()) {
        Report(platform::kInputPastEnd);
        return {};
    }
    int64_t got = 0;
    const int error = platform::dos::Read(handle, buffer.data(), static_cast<int64_t>(buffer.size()), got);
    if (error != 0 && error != platform::kInputPastEnd) {
        Report(error);
        return {};
    }
    if (got == 0) {
        Report(platform::kInputPastEnd);
        return {};
    }
    const std::string_view read(buffer.data(), static_cast<size_t>(got));
    const size_t cr = read.find('\r');
    // Without a carriage return cr is npos, and substr then takes everything that was read.
    std::string line(read.substr(0, cr));
    if (!line.empty() && line.back() == '\x1A') line.pop_back();
    // With start 100 and the CR at index 5, the next read begins at 107, however much was read
    // ahead into the buffer.
    if (cr != std::string_view::npos) {
        // The character after the carriage return is the line feed; both are passed over.
        Report(platform::dos::Seek(handle, start + static_cast<int64_t>(cr) + 2));
    } else {
        // A full buffer without a CR reports kInputPastEnd yet still returns the part read; a
        // shorter read is taken as the file's last line, with code 0.
        Report(got == static_cast<int64_t>(buffer.size()) ? platform::kInputPastEnd : 0);  // too long a line
    }
    return line;
}

void SeekFile(int handle, int64_t offset) { Report(platform::dos::Seek(handle, offset)); }

int64_t OpenFileSize(int handle) {
    int64_t size = 0;
    return Report(platform::dos::Size(handle, size)) == 0 ? size : -1;
}

int64_t FileSize(const std::string& name) {
    int64_t size = 0;
    return Report(platform::dos::FindFirst(name, size)) == 0 ? size : -1;
}

void LoadImageFile(const std::string& name, std::string& image) {
    image.clear();
    int handle = -1;
    if (Report(platform::dos::OpenReadOnly(name, handle)) != 0) return;
    int64_t size = 0;
    int error = platform::dos::Size(handle, size);
    if (error == 0 && size < kImageHeader) error = platform::kInputPastEnd;
    if (error == 0) error = platform::dos::Seek(handle, kImageHeader);
    if (error == 0) {
        // A file of 107 bytes gives an image of 100; the second resize cuts the image to what
        // really arrived.
        image.resize(static_cast<size_t>(std::min(size - kImageHeader, kMaxImage)));
        int64_t got = 0;
        error = platform::dos::Read(handle, image.data(), static_cast<int64_t>(image.size()), got);
        image.resize(static_cast<size_t>(got));
    }
    // The handle is closed whatever happened before, and an earlier error takes precedence over
    // one from closing.
    const int closed = platform::dos::Close(handle);
    Report(error != 0 ? error : closed);
}

int FileErrorOccurred() { return LastError() != 0 ? -1 : 0; }
int FileErrorCode() { return LastError(); }
void SetFileError(int code) { LastError() = code; }

// Below 10.0, where the system would take the mouse's cell height for OS/2's.
int DosVersion() { return 622; }

}  // namespace console
