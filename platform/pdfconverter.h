#pragma once
// The maker of the PDF printer targets' documents: the program escp2pdf, which turns a job's
// ESC/P bytes into the PDF of its pages. It is started at the first PDF job and kept for the jobs
// that follow, so that a batch of invoices starts it (and the PDF renderer it loads) once, not at
// every job, and no program of the installation loads that renderer at its own start.
#include <string>
#include <string_view>

namespace platform {

class PdfConverter {
public:
    static constexpr const char* kProgram = "escp2pdf";

    PdfConverter() = default;
    ~PdfConverter();  // ends its input, and waits for it to end
    PdfConverter(const PdfConverter&) = delete;
    PdfConverter& operator=(const PdfConverter&) = delete;

    // The job's pages as a PDF document; false when the job printed no page. A failure throws
    // PrinterFailure (a device fault); the next job starts the program anew, as it does when the
    // program has ended since the job before.
    bool convert(std::string_view job, std::string& pdf);

private:
    void start();
    int stop();  // its pipes closed; its exit status
    [[noreturn]] void fail();

    int input_ = -1;   // the program's standard input
    int output_ = -1;  // and its standard output
    int pid_ = -1;
};

}  // namespace platform
