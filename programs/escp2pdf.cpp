// escp2pdf: ESC/P printer output as a PDF document of the pages the printer would print. The PDF
// printer targets run it with --jobs and hand it one job after another; by hand it makes one
// document of a printer file, such as PRINTER.PRN or an office's old ones.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "escp/interpreter.h"
#include "escp/pdf.h"
#include "programs/options.h"

namespace {

const programs::ProgramText& kText = programs::kPdfText;

// A job's length: at most this many digits.
constexpr size_t kMaxLengthDigits = 18;

enum class Made { Document, NoPage, Failed };

Made MakePdf(std::string_view bytes, std::string& pdf) {
    const std::vector<escp::Page> pages = escp::Interpret(bytes);
    if (pages.empty()) return Made::NoPage;
    return escp::RenderPdf(pages, pdf) ? Made::Document : Made::Failed;
}

int Fail(const std::string& problem) {
    std::fprintf(stderr, "escp2pdf: %s\n", problem.c_str());
    return 1;
}

bool WriteOut(std::string_view bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0;
}

// One job from the printer: its length in decimal, a line feed and that many bytes. False at the
// end of the input, with `broken` set when the input ended or went wrong within a job.
bool ReadJob(std::string& job, bool& broken) {
    std::string line;
    int c = 0;
    while ((c = std::getchar()) != EOF && c != '\n' && line.size() <= kMaxLengthDigits) line += static_cast<char>(c);
    broken = !(c == EOF && line.empty());
    if (c != '\n' || line.empty() || line.find_first_not_of("0123456789") != std::string::npos) return false;
    job.resize(std::stoull(line));
    broken = std::fread(job.data(), 1, job.size(), stdin) != job.size();
    return !broken;
}

// The printer's jobs until its input ends, each answered with the length of its document in
// decimal and a line feed, then the document; 0 when the job printed no page, -1 when its pages
// could not be made into a PDF.
int ServeJobs() {
    // Each document in one write, not in pieces of the default buffer.
    static char buffer[1 << 20];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    std::string job, pdf;
    bool broken = false;
    while (ReadJob(job, broken)) {
        const Made made = MakePdf(job, pdf);
        const std::string length = made == Made::Document ? std::to_string(pdf.size()) : made == Made::NoPage ? "0" : "-1";
        if (!WriteOut(length + "\n") || (made == Made::Document && !WriteOut(pdf))) return Fail("the printer stopped taking the documents");
    }
    return broken ? Fail("the printer's input ended within a job") : 0;
}

bool ReadInput(const std::string& name, std::string& bytes) {
    std::FILE* in = name == "-" ? stdin : std::fopen(name.c_str(), "rb");
    if (!in) return false;
    char buffer[64 * 1024];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) bytes.append(buffer, n);
    const bool read = !std::ferror(in);
    const int error = errno;
    if (in != stdin) std::fclose(in);
    errno = error;
    return read;
}

// The document in a file of its own (mode 0600: invoices hold clients' names and addresses), on
// the disk when this returns true; a file cut short is removed.
bool WriteFile(const std::string& path, const std::string& pdf) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) return false;
    std::string_view rest = pdf;
    bool written = true;
    while (written && !rest.empty()) {
        const ssize_t n = ::write(fd, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        written = n > 0;
        if (written) rest.remove_prefix(static_cast<size_t>(n));
    }
    written = written && ::fsync(fd) == 0;
    const int error = errno;
    written = ::close(fd) == 0 && written;
    if (!written) {
        ::unlink(path.c_str());
        errno = error;
    }
    return written;
}

int Convert(const std::string& input, const std::string& output) {
    const std::string inputName = input == "-" ? "the standard input" : input;
    std::string bytes, pdf;
    if (!ReadInput(input, bytes)) return Fail(inputName + ": " + std::strerror(errno));
    switch (MakePdf(bytes, pdf)) {
        case Made::NoPage: return Fail(inputName + " prints no page; no PDF was made");
        case Made::Failed: return Fail("the pages of " + inputName + " could not be made into a PDF");
        case Made::Document: break;
    }
    if (output.empty()) return WriteOut(pdf) ? 0 : Fail(std::string("the standard output: ") + std::strerror(errno));
    return WriteFile(output, pdf) ? 0 : Fail(output + ": " + std::strerror(errno));
}

int Run(int argc, char** argv) {
    if (auto status = programs::AnswerStandardOptions(argc, argv, kText, programs::Arguments::Own)) return *status;
    if (argc == 2 && std::string_view(argv[1]) == "--jobs") return ServeJobs();
    std::string input, output;
    bool inputGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "-o") {
            if (i + 1 >= argc || *argv[i + 1] == '\0') return programs::UsageError("-o needs the name of the PDF file", kText);
            output = argv[++i];
        } else if (arg.starts_with("-") && arg != "-") {
            return programs::UnknownOption(arg, kText);
        } else if (inputGiven) {
            return programs::UnknownOption(arg, kText);
        } else {
            input = arg;
            inputGiven = true;
        }
    }
    if (!inputGiven) input = "-";
    if (output.empty() && ::isatty(STDOUT_FILENO))
        return programs::UsageError("will not write a PDF document to the terminal; give -o PDF, or redirect the output", kText);
    return Convert(input, output);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        return Fail("there is not enough memory for the document");
    }
}
