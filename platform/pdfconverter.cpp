#include "platform/pdfconverter.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "platform/command.h"
#include "platform/printer.h"

namespace platform {
namespace {

// The longest answer line: a length of 18 digits, or "-1".
constexpr size_t kMaxLengthDigits = 18;

const std::string kWhat = std::string(PdfConverter::kProgram) + ", which makes the PDF documents,";

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool ReadAll(int fd, char* out, size_t size) {
    while (size > 0) {
        const ssize_t n = ::read(fd, out, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        out += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The answer's first line: the document's length, 0 for no page, -1 for pages that could not be
// made into a PDF. False when the line is not one of these.
bool ReadLength(int fd, long long& length) {
    std::string line;
    char c = 0;
    while (ReadAll(fd, &c, 1) && c != '\n' && line.size() <= kMaxLengthDigits) line += c;
    if (c != '\n') return false;
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), length);
    return error == std::errc() && end == line.data() + line.size() && !line.empty() && length >= -1;
}

}  // namespace

PdfConverter::~PdfConverter() { stop(); }

void PdfConverter::start() {
    input_ = StartPipedProgram({kProgram, "--jobs"}, pid_, &output_);
    if (input_ < 0) throw PrinterFailure(kDeviceFault, kWhat + " cannot be started");
}

int PdfConverter::stop() {
    if (pid_ < 0) return -1;
    ::close(input_);
    ::close(output_);
    const int status = WaitForProgram(pid_);
    input_ = output_ = pid_ = -1;
    return status;
}

void PdfConverter::fail() {
    const int status = stop();
    throw PrinterFailure(kDeviceFault,
                         kWhat + " failed" + (status > 0 ? " (exit status " + std::to_string(status) + ")" : ""));
}

bool PdfConverter::convert(std::string_view job, std::string& pdf) {
    pdf.clear();
    // One that has gone since the last job (killed, say) is replaced before this job is sent.
    if (pid_ >= 0 && ::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        ::close(input_);
        ::close(output_);
        input_ = output_ = pid_ = -1;
    }
    if (pid_ < 0) start();
    if (!WriteAll(input_, std::to_string(job.size()) + "\n") || !WriteAll(input_, job)) fail();
    long long length = 0;
    if (!ReadLength(output_, length)) fail();
    if (length < 0) throw PrinterFailure(kDeviceFault, "the printed pages could not be made into a PDF");
    pdf.resize(static_cast<size_t>(length));
    if (!ReadAll(output_, pdf.data(), pdf.size())) {
        pdf.clear();
        fail();
    }
    return length > 0;
}

}  // namespace platform
