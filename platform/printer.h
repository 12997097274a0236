#pragma once
// The printer device: a byte stream to the target the settings name, with the column rules of
// the language's printer statements. Failures throw RuntimeError with the printer's error
// numbers (25 device fault, 27 out of paper, 57 device I/O error).
#include <string>
#include <string_view>

namespace platform {

class Printer {
public:
    static constexpr int kWidth = 80;

    // Target as in Settings::printer. Nothing is opened before the first output.
    explicit Printer(std::string target);
    ~Printer();  // closes without reporting
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    // Sends the bytes. The column counter goes up for each byte of code 32 or above and is 0 after
    // a carriage return; when it reaches 80 a line end follows at once.
    void print(std::string_view text);
    // Blanks up to column n (the next byte is the n-th counted one); past it, a line end first.
    void col(int n);
    void lineEnd();  // carriage return and line feed
    // Ends the job: a command target gets the end of its input and is waited for (a failing
    // command is a device fault). Output after it opens the target again.
    void close();
    int column() const { return column_; }  // the counter
    // A new target for the jobs that follow; the current job is closed first.
    void setTarget(std::string target);

private:
    void open();
    void send(std::string_view bytes);

    std::string target_;
    int fd_ = -1;
    int pid_ = -1;
    int column_ = 0;
};

// The printer of the running program; start-up gives it the target of the settings.
Printer& printer();

}  // namespace platform
