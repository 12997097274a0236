#pragma once
// Failures the DOS language runtime would raise, and the jump back to the main screen.
#include <stdexcept>
#include <string>

namespace platform {

// Runtime error numbers as the system's error handler knows them.
enum ErrorCode : int {
    kOutOfMemory = 7,
    kDivisionByZero = 11,
    kTypeMismatch = 13,
    kStringSpaceCorrupt = 14,
    kDeviceFault = 25,
    kOutOfPaper = 27,
    kBadFileNumber = 52,
    kFileNotFound = 53,
    kBadFileMode = 54,
    kFileAlreadyOpen = 55,
    kDeviceIoError = 57,
    kBadRecordLength = 59,
    kDiskFull = 61,
    kInputPastEnd = 62,
    kBadRecordNumber = 63,
    kBadFileName = 64,
    kTooManyFiles = 67,
    kDeviceUnavailable = 68,
    kPermissionDenied = 70,
    kDiskNotReady = 71,
    kDiskMediaError = 72,
    kPathFileAccess = 75,
    kPathNotFound = 76,
};

// Thrown where the DOS runtime would raise a trappable error; caught by the main error handler.
class RuntimeError : public std::runtime_error {
public:
    explicit RuntimeError(int code, const std::string& detail = {})
        : std::runtime_error("error " + std::to_string(code) + (detail.empty() ? "" : ": " + detail)),
          code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

// Thrown to abandon the current action and redraw the main screen from its re-entry point.
struct ReturnToMainScreen {
    std::string done;  // what the action did, said on the main screen once it is drawn again
};

}  // namespace platform
