#pragma once
// The printer device: a byte stream to the target the settings name, with the column rules of
// the language's printer statements. Failures throw RuntimeError with the printer's error
// numbers (25 device fault, 27 out of paper, 57 device I/O error).
#include <string>
#include <string_view>

namespace platform {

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
    explicit Printer(std::string target);
    ~Printer();  // closes without reporting
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    // Sends the bytes (written out in blocks, and at the end of the job). The column counter goes up for each byte of code 32 or above and is 0 after
    // a carriage return; when it reaches 80 a line end follows at once.
    void print(std::string_view text);
    // Blanks up to column n (the next byte is the n-th counted one); past it, a line end first.
    void col(int n);
    void lineEnd();  // carriage return and line feed
    // Writes out what was sent so far, so that its failure is reported now (a PDF job stays
    // whole until it ends).
    void flush();
    // Ends the job: a command target gets the end of its input and is waited for (a failing
    // command is a device fault); a PDF target gets the job's pages, run through the ESC/P
    // interpreter, as one document. Output after it opens the target again.
    void close();
    int column() const { return column_; }  // the counter
    // A new target for the jobs that follow; the current job is closed first.
    void setTarget(std::string target);

private:
    void open();
    void send(std::string_view bytes);
    void deliverPdf(const std::string& job) const;

    std::string text_;  // as the settings gave it, for error reports
    PrinterTarget target_;
    int fd_ = -1;
    int pid_ = -1;
    bool pdfJobOpen_ = false;
    std::string pending_;  // not yet written; a PDF job's bytes until it is closed
    int column_ = 0;
};

// The printer of the running program; start-up gives it the target of the settings.
Printer& printer();

}  // namespace platform
