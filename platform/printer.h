#pragma once
// The printer device: a byte stream to the target the settings name, with the column rules of
// the language's printer statements. Failures throw PrinterFailure with the printer's error
// numbers (25 device fault, 27 out of paper, 57 device I/O error, 61 disk full for a printer
// file or a PDF file) and what went wrong.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/errors.h"
#include "platform/pdfconverter.h"

namespace platform {

// A failure of the printer; reason() says what went wrong for the clerk, as a clause such as
// "the PDF folder invoices does not exist".
class PrinterFailure : public RuntimeError {
public:
    PrinterFailure(int code, std::string reason) : RuntimeError(code, reason), reason_(std::move(reason)) {}
    const std::string& reason() const { return reason_; }

private:
    std::string reason_;
};

// Where the printed bytes go, as the settings name it.
struct PrinterTarget {
    enum class Kind {
        File,        // a file name of the data directory (appended), or a path such as a device
        Command,     // "| COMMAND": the bytes on the command's input
        PdfFolder,   // "pdf FOLDER": each job as a PDF file of its own in the folder
        PdfCommand,  // "pdf | COMMAND": each job as a PDF on the command's input
    };
    Kind kind = Kind::File;
    std::string where;  // the file, folder or command; empty when the text names none
};
PrinterTarget ParsePrinterTarget(std::string_view text);

class Printer {
public:
    static constexpr int kWidth = 80;

    // Target as in Settings::printer. Nothing is opened before the first output.
    explicit Printer(const std::string& target);
    ~Printer();  // closes without reporting
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    // Sends the bytes (written out in blocks, and at the end of the job). The column counter goes up for each byte of code 32 or above and is 0 after
    // a carriage return; when it reaches 80 a line end follows at once.
    void print(std::string_view text);
    // Blanks up to column n (the next byte is the n-th counted one); past it, a line end first.
    void col(int n);
    void lineEnd();  // carriage return and line feed
    // Ends the job, and returns once what it printed was delivered: a printer file written and
    // flushed to the disk, a device written, a command's input ended and the command exited 0,
    // a PDF document complete in its folder or taken by its command (exit 0). A job that fails
    // is ended too, and what it added to a printer file is cut off again, so that the file holds
    // whole jobs only. Output after it opens the target again.
    void close();
    int column() const { return column_; }  // the counter
    // Where the last job went, as the clerk is told it: "the printer file PRINTER.PRN", the PDF
    // file written ("invoices/2027-01-04-0931.pdf"), "the printer command lp -o raw".
    std::string lastDelivery() const;
    std::string description() const;  // "the printer file PRINTER.PRN", as the failures say it
    // A new target for the jobs that follow; the current job is closed first.
    void setTarget(const std::string& target);

private:
    void open();
    void send(std::string_view bytes);
    void flush();  // what was sent so far written out (a PDF job stays whole until it ends)
    // Ends the job that a call failing with the DOS error stopped, and throws its failure.
    [[noreturn]] void failJob(int dosCode);
    void deliverPdf(const std::string& job);
    void writePdf(const std::string& pdf);

    PrinterTarget target_;
    int fd_ = -1;
    int pid_ = -1;
    bool device_ = false;       // a file target that is a character device: a printer's own port
    bool regularFile_ = false;  // a file target that is a plain file, flushed to the disk
    int64_t jobStart_ = 0;      // the plain file's length when the job began
    bool pdfJobOpen_ = false;
    std::string pending_;  // not yet written; a PDF job's bytes until it is closed
    int column_ = 0;
    std::string pdfStem_;  // the last PDF's name without its number, and that number
    int pdfNumber_ = 0;
    std::string lastPdf_;  // the path of the last PDF written
    PdfConverter pdfConverter_;
};

// The printer of the running program; start-up gives it the target of the settings.
Printer& printer();

}  // namespace platform
