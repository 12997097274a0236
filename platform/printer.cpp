/*
 * Sends text to a file, a device or the input of a command, whichever the target names, and turns
 * failures into runtime errors. print tracks the column and breaks full lines, then send opens the
 * target if needed and appends the bytes. close ends the job, and the next send opens the target
 * again.
 */
#include "platform/printer.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/command.h"
#include "platform/diskio.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/settings.h"

namespace platform {
namespace {

int PrinterError(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT: return kOutOfPaper;
        case EIO: return kDeviceIoError;
        default: return kDeviceFault;
    }
}

int PrinterErrorFromDos(int code) {
    if (code == kDiskFull) return kOutOfPaper;
    if (code == kDeviceIoError) return kDeviceIoError;
    return kDeviceFault;
}

}  // namespace

Printer::Printer(std::string target) : target_(std::move(target)) {}

Printer::~Printer() {
    // Closing first gives a piped command its end of input; a command that reads to the end would
    // otherwise never exit. Its exit result is ignored here, unlike in close.
    if (fd_ >= 0) ::close(fd_);
    if (pid_ > 0) WaitForProgram(pid_);
}

void Printer::open() {
    if (fd_ >= 0) return;
    if (!target_.empty() && target_.front() == '|') {
        // A command that has gone away must not kill the program with SIGPIPE.
        static const bool ignored = [] { return ::signal(SIGPIPE, SIG_IGN) != SIG_ERR; }();
        (void)ignored;
        fd_ = StartPipedProgram(SplitWords(std::string_view(target_).substr(1)), pid_);
    } else {
        std::string path = target_;
        // A name without a slash is resolved as a data file; a path with one is used as it stands.
        if (path.find('/') == std::string::npos) {
            try {
                path = ResolveDataPath(target_);
            } catch (const RuntimeError&) {
                throw RuntimeError(kDeviceFault, target_);
            }
        }
        // O_NOCTTY keeps a terminal device from becoming the controlling terminal.
        do fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0600);
        while (fd_ < 0 && errno == EINTR);
    }
    if (fd_ < 0) throw RuntimeError(PrinterError(errno), target_);
}

void Printer::send(std::string_view bytes) {
    open();
    const int code = diskio::Append(fd_, bytes);
    // A printer command that has gone away is a printer that stopped answering.
    if (code != 0) throw RuntimeError(pid_ > 0 ? kDeviceFault : PrinterErrorFromDos(code), target_);
}

void Printer::print(std::string_view text) {
    std::string out;
    for (const char c : text) {
        out += c;
        if (c == '\r') column_ = 0;
        else if (static_cast<unsigned char>(c) >= 32 && ++column_ == kWidth) {
            out += "\r\n";
            column_ = 0;
        }
    }
    send(out);
}

void Printer::col(int n) {
    // n counts from 1 and column_ from 0: with column_ at 7, col(5) starts a new line and prints 4
    // spaces.
    if (column_ > n - 1) lineEnd();
    if (n - 1 > column_) print(std::string(static_cast<size_t>(n - 1 - column_), ' '));
}

void Printer::lineEnd() { print("\r\n"); }

void Printer::close() {
    const int fd = fd_, pid = pid_;
    // Cleared before either throw below, so the target can be opened again after an error.
    fd_ = pid_ = -1;
    column_ = 0;
    if (fd < 0) return;
    const bool closed = ::close(fd) == 0;
    if (pid > 0 && WaitForProgram(pid) != 0) throw RuntimeError(kDeviceFault, target_);
    if (!closed) throw RuntimeError(PrinterError(errno), target_);
}

void Printer::setTarget(std::string target) {
    // If this throws, the old target stays in place.
    close();
    target_ = std::move(target);
}

Printer& printer() {
    static Printer device(Settings{}.printer);
    return device;
}

}  // namespace platform
