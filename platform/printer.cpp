#include "platform/printer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>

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
// PDF files of one second are told apart by a number after the time; a name that is taken is
// tried with the next number, this many times at most.
constexpr int kPdfNameTries = 1000;

using Kind = PrinterTarget::Kind;

// The runtime's error number for the DOS error of a failed printer call: a full disk is paper
// running out on a printer's own port, and a full disk on a file.
int PrinterErrorNumber(int dosCode, bool device) {
    if (dosCode == kDiskFull) return device ? kOutOfPaper : kDiskFull;
    if (dosCode == kDeviceIoError) return kDeviceIoError;
    return kDeviceFault;
}

// What went wrong with the printer's file, folder or device, said after what it is.
std::string Reason(const std::string& what, int dosCode, bool device) {
    switch (dosCode) {
        case kDiskFull: return what + (device ? " is out of paper" : " cannot be written because the disk is full");
        case kFileNotFound:
        case kPathNotFound: return what + " does not exist";
        case kPathFileAccess:
        case kPermissionDenied: return what + " may not be written";
        case kDeviceIoError: return what + " reports an input/output error";
        default: return what + " cannot be written (error " + std::to_string(dosCode) + ")";
    }
}

[[noreturn]] void Fail(const std::string& what, int dosCode, bool device) {
    throw PrinterFailure(PrinterErrorNumber(dosCode, device), Reason(what, dosCode, device));
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

int StartPrinterCommand(const std::string& command, int& pid) { return StartPipedProgram(SplitWords(command), pid); }

// A printer command that ended with anything but 0 (or could not be told) did not print: a
// device fault.
void CheckPrinterCommand(int pid, const std::string& what) {
    const int status = WaitForProgram(pid);
    if (status != 0)
        throw PrinterFailure(kDeviceFault,
                             what + " failed" + (status > 0 ? " (exit status " + std::to_string(status) + ")" : ""));
}

// Ends the printer command's input and waits for it.
void FinishPrinterCommand(int fd, int pid, const std::string& what) {
    const bool closed = ::close(fd) == 0;
    const int closeError = errno;
    CheckPrinterCommand(pid, what);
    if (!closed) Fail(what, DosErrorFromErrno(closeError), false);
}

LocalTime Now() { return HasMachine() ? machine().now() : SystemClock{}.now(); }

// "2026-12-30_141503": the name of the PDF files of that second, before their number.
std::string PdfStem(const LocalTime& t) {
    char name[48];
    std::snprintf(name, sizeof name, "%04d-%02d-%02d_%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return name;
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
    target.kind = pdf ? (command ? Kind::PdfCommand : Kind::PdfFolder) : (command ? Kind::Command : Kind::File);
    target.where = text;
    return target;
}

Printer::Printer(const std::string& target) : target_(ParsePrinterTarget(target)) {}

Printer::~Printer() {
    if (fd_ >= 0) {
        diskio::Append(fd_, pending_);
        diskio::Close(fd_);
    }
    if (pid_ > 0) WaitForProgram(pid_);
}

std::string Printer::description() const {
    switch (target_.kind) {
        case Kind::File: return (device_ ? "the printer " : "the printer file ") + target_.where;
        case Kind::Command:
        case Kind::PdfCommand: return "the printer command " + target_.where;
        case Kind::PdfFolder: break;
    }
    return "the PDF folder " + target_.where;
}

std::string Printer::lastDelivery() const {
    return target_.kind == Kind::PdfFolder && !lastPdf_.empty() ? lastPdf_ : description();
}

void Printer::open() {
    if (fd_ >= 0 || pdfJobOpen_) return;
    switch (target_.kind) {
        case Kind::PdfFolder:
        case Kind::PdfCommand:
            pdfJobOpen_ = true;
            return;
        case Kind::Command:
            fd_ = StartPrinterCommand(target_.where, pid_);
            if (fd_ < 0) throw PrinterFailure(kDeviceFault, description() + " cannot be started");
            return;
        case Kind::File:
            break;
    }
    device_ = regularFile_ = false;
    std::string path = target_.where;
    if (path.find('/') == std::string::npos) {
        try {
            path = ResolveDataPath(path);
        } catch (const RuntimeError& e) {
            Fail(description(), e.code(), false);
        }
    }
    if (const int code = diskio::Open(path, O_WRONLY | O_CREAT | O_APPEND | O_NOCTTY, 0600, fd_); code != 0)
        Fail(description(), code, false);
    struct stat st {};
    if (::fstat(fd_, &st) == 0) {
        device_ = S_ISCHR(st.st_mode);
        regularFile_ = S_ISREG(st.st_mode);
        jobStart_ = st.st_size;
    }
}

void Printer::send(std::string_view bytes) {
    open();
    pending_ += bytes;
    if (!pdfJobOpen_ && pending_.size() >= kFlushBytes) flush();
}

void Printer::failJob(int dosCode) {
    const int fd = fd_, pid = pid_;
    fd_ = pid_ = -1;
    pending_.clear();
    column_ = 0;
    // Half a job would print as a page cut short, and its printer modes would carry over.
    if (regularFile_) (void)::ftruncate(fd, jobStart_);
    diskio::Close(fd);
    if (pid > 0) {
        CheckPrinterCommand(pid, description());
        throw PrinterFailure(kDeviceFault, description() + " stopped taking the output");
    }
    Fail(description(), dosCode, device_);
}

void Printer::flush() {
    if (pending_.empty() || fd_ < 0) return;
    const std::string bytes = std::move(pending_);
    pending_.clear();
    if (const int code = diskio::Append(fd_, bytes); code != 0) failJob(code);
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

void Printer::deliverPdf(const std::string& job) {
    std::string pdf;
    if (!pdfConverter_.convert(job, pdf)) return;  // nothing printed, no document
    if (target_.kind == Kind::PdfFolder) return writePdf(pdf);
    int pid = -1;
    const int fd = StartPrinterCommand(target_.where, pid);
    if (fd < 0) throw PrinterFailure(kDeviceFault, description() + " cannot be started");
    const int code = diskio::Append(fd, pdf);
    FinishPrinterCommand(fd, pid, description());
    if (code != 0) throw PrinterFailure(kDeviceFault, description() + " stopped taking the output");
}

// "2026-12-30_141503.pdf", then "2026-12-30_141503-2.pdf" and on when taken; on the disk when
// this returns. Half a document is no document: a failure removes it.
void Printer::writePdf(const std::string& pdf) {
    const std::string stem = target_.where + "/" + PdfStem(Now());
    int number = stem == pdfStem_ ? pdfNumber_ : 0;
    std::string path;
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < kPdfNameTries; ++tries) {
        ++number;
        path = stem + (number > 1 ? "-" + std::to_string(number) : "") + ".pdf";
        do fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0600);
        while (fd < 0 && errno == EINTR);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) Fail(description(), DosErrorFromErrno(errno), false);
    int code = diskio::Append(fd, pdf);
    if (code == 0) code = diskio::Sync(fd, false);
    if (::close(fd) != 0 && code == 0) code = DosErrorFromErrno(errno);
    if (code != 0) {
        ::unlink(path.c_str());
        Fail(description(), code, false);
    }
    pdfStem_ = stem;
    pdfNumber_ = number;
    lastPdf_ = path;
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
    flush();
    if (regularFile_)
        if (const int code = diskio::Sync(fd_, false); code != 0) failJob(code);
    const int fd = fd_, pid = pid_;
    fd_ = pid_ = -1;
    if (pid > 0) return FinishPrinterCommand(fd, pid, description());
    if (const int code = diskio::Close(fd); code != 0) Fail(description(), code, device_);
}

void Printer::setTarget(const std::string& target) {
    close();
    target_ = ParsePrinterTarget(target);
}

namespace {
struct PrinterDevice {
    Printer device{Settings{}.printer};
};
}  // namespace

Printer& printer() { return run().part<PrinterDevice>().device; }

}  // namespace platform
