#include "platform/printer.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>

#include "escp/interpreter.h"
#include "escp/pdf.h"
#include "platform/clock.h"
#include "platform/command.h"
#include "platform/diskio.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/runstate.h"
#include "platform/settings.h"

namespace platform {
namespace {

// Output is written in blocks of this size (and at the end of each job), not call by call.
constexpr size_t kFlushBytes = 64 * 1024;
// Files of one second are told apart by a number after the time.
constexpr int kMostPdfsASecond = 100;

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

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// A printer command's input; a command that has gone away must not kill the program with SIGPIPE.
int StartPrinterCommand(const std::string& command, int& pid) {
    static const bool ignored = [] { return ::signal(SIGPIPE, SIG_IGN) != SIG_ERR; }();
    (void)ignored;
    return StartPipedProgram(SplitWords(command), pid);
}

// Waits for the printer command; one that fails or cannot be told is a device fault.
void FinishPrinterCommand(int fd, int pid, const std::string& text) {
    const bool closed = ::close(fd) == 0;
    const int closeError = errno;
    if (WaitForProgram(pid) != 0) throw RuntimeError(kDeviceFault, text);
    if (!closed) throw RuntimeError(PrinterError(closeError), text);
}

LocalTime Now() { return HasMachine() ? machine().now() : SystemClock{}.now(); }

// "2026-12-30_141503.pdf", then "2026-12-30_141503-2.pdf" and on when taken.
std::string PdfName(const LocalTime& t, int number) {
    char name[48];
    std::snprintf(name, sizeof name, "%04d-%02d-%02d_%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return std::string(name) + (number > 1 ? "-" + std::to_string(number) : "") + ".pdf";
}

}  // namespace

PrinterTarget ParsePrinterTarget(std::string_view text) {
    text = TrimBlanks(text);
    PrinterTarget target;
    const bool pdf = text.size() > 3 && std::tolower(static_cast<unsigned char>(text[0])) == 'p' &&
                     std::tolower(static_cast<unsigned char>(text[1])) == 'd' &&
                     std::tolower(static_cast<unsigned char>(text[2])) == 'f' &&
                     (text[3] == ' ' || text[3] == '\t' || text[3] == '|');
    if (pdf) text = TrimBlanks(text.substr(3));
    const bool command = !text.empty() && text.front() == '|';
    if (command) text = TrimBlanks(text.substr(1));
    using Kind = PrinterTarget::Kind;
    target.kind = pdf ? (command ? Kind::PdfCommand : Kind::PdfFolder) : (command ? Kind::Command : Kind::File);
    target.where = text;
    return target;
}

Printer::Printer(std::string target) : text_(std::move(target)), target_(ParsePrinterTarget(text_)) {}

Printer::~Printer() {
    if (fd_ >= 0) {
        diskio::Append(fd_, pending_);
        ::close(fd_);
    }
    if (pid_ > 0) WaitForProgram(pid_);
}

void Printer::open() {
    using Kind = PrinterTarget::Kind;
    if (fd_ >= 0 || pdfJobOpen_) return;
    switch (target_.kind) {
        case Kind::PdfFolder:
        case Kind::PdfCommand:
            pdfJobOpen_ = true;
            return;
        case Kind::Command:
            fd_ = StartPrinterCommand(target_.where, pid_);
            break;
        case Kind::File: {
            std::string path = target_.where;
            if (path.find('/') == std::string::npos) {
                try {
                    path = ResolveDataPath(path);
                } catch (const RuntimeError&) {
                    throw RuntimeError(kDeviceFault, text_);
                }
            }
            do fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0600);
            while (fd_ < 0 && errno == EINTR);
            break;
        }
    }
    if (fd_ < 0) throw RuntimeError(PrinterError(errno), text_);
}

void Printer::send(std::string_view bytes) {
    open();
    pending_ += bytes;
    if (!pdfJobOpen_ && pending_.size() >= kFlushBytes) flush();
}

void Printer::flush() {
    if (pending_.empty() || fd_ < 0) return;
    const std::string bytes = std::move(pending_);
    pending_.clear();
    const int code = diskio::Append(fd_, bytes);
    // A printer command that has gone away is a printer that stopped answering.
    if (code != 0) throw RuntimeError(pid_ > 0 ? kDeviceFault : PrinterErrorFromDos(code), text_);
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
    if (column_ > n - 1) lineEnd();
    if (n - 1 > column_) print(std::string(static_cast<size_t>(n - 1 - column_), ' '));
}

void Printer::lineEnd() { print("\r\n"); }

void Printer::deliverPdf(const std::string& job) const {
    const std::vector<escp::Page> pages = escp::Interpret(job);
    if (pages.empty()) return;  // nothing printed, no document
    std::string pdf;
    if (!escp::RenderPdf(pages, pdf)) throw RuntimeError(kDeviceFault, text_);
    int fd = -1, pid = -1;
    if (target_.kind == PrinterTarget::Kind::PdfCommand) {
        fd = StartPrinterCommand(target_.where, pid);
        if (fd < 0) throw RuntimeError(kDeviceFault, text_);
        const int code = diskio::Append(fd, pdf);
        FinishPrinterCommand(fd, pid, text_);
        if (code != 0) throw RuntimeError(kDeviceFault, text_);
        return;
    }
    const LocalTime now = Now();
    std::string path;
    for (int number = 1; fd < 0 && number <= kMostPdfsASecond; ++number) {
        path = target_.where + "/" + PdfName(now, number);
        do fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0600);
        while (fd < 0 && errno == EINTR);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) throw RuntimeError(PrinterError(errno), text_);
    const int code = diskio::Append(fd, pdf);
    const bool closed = ::close(fd) == 0;
    if (code != 0 || !closed) {
        ::unlink(path.c_str());  // half a document is no document
        throw RuntimeError(code != 0 ? PrinterErrorFromDos(code) : kDeviceIoError, text_);
    }
}

void Printer::close() {
    column_ = 0;
    if (pdfJobOpen_) {
        pdfJobOpen_ = false;
        const std::string job = std::move(pending_);
        pending_.clear();
        deliverPdf(job);
        return;
    }
    if (fd_ < 0) return;
    try {
        flush();
    } catch (const RuntimeError&) {
        const int fd = fd_, pid = pid_;
        fd_ = pid_ = -1;
        ::close(fd);
        if (pid > 0) WaitForProgram(pid);
        throw;
    }
    const int fd = fd_, pid = pid_;
    fd_ = pid_ = -1;
    if (pid > 0) return FinishPrinterCommand(fd, pid, text_);
    if (::close(fd) != 0) throw RuntimeError(PrinterError(errno), text_);
}

void Printer::setTarget(std::string target) {
    close();
    text_ = std::move(target);
    target_ = ParsePrinterTarget(text_);
}

namespace {
struct PrinterDevice {
    Printer device{Settings{}.printer};
};
}  // namespace

Printer& printer() { return run().part<PrinterDevice>().device; }

}  // namespace platform
