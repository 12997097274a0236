#pragma once
// Drives a program in a tmux session of its own: keys typed by name, clicks at a cell, the screen
// read as text or with its colours, waiting for text with a time-out.
#include <chrono>
#include <string>
#include <vector>

namespace e2e {

bool TmuxAvailable();

// One cell as tmux shows it: the glyph (UTF-8) and SGR colours (-1 default; 0..15 the 16 colours).
struct ScreenCell {
    std::string glyph = " ";
    int foreground = -1, background = -1;
    bool bold = false, underline = false, blink = false, reverse = false;
};

class Tmux {
public:
    // Starts the program with the arguments in the data directory on an 80 × 25 terminal.
    Tmux(const std::string& program, const std::string& dataDirectory, const std::vector<std::string>& arguments = {},
         const std::vector<std::string>& environment = {});
    ~Tmux();
    Tmux(const Tmux&) = delete;
    Tmux& operator=(const Tmux&) = delete;

    // Each of these returns once the program has read what it sent (or after a few seconds when
    // it reads nothing), so that what is typed next cannot join it: a key after Esc would
    // otherwise arrive as an Alt key.
    // Keys by name: "F1".."F10", "Up", "Down", "Left", "Right", "Home", "End", "PgUp", "PgDn", "Ins",
    // "Del", "BTab", "Enter", "Escape", "Tab", "C-Left", "C-Home", "M-f", "M-1", or plain text.
    void keys(const std::vector<std::string>& names);
    void text(const std::string& literal);
    // The bytes as the terminal would send them.
    void bytes(const std::string& raw);
    // A left click (press and release) at a 1-based cell, as an SGR mouse report.
    void click(int row, int column, int button = 0);
    void resize(int columns, int rows);

    std::string screen() const;                       // the text, rows joined by '\n'
    std::vector<std::vector<ScreenCell>> cells() const;  // with colours
    // Waits until the text is on the screen; false after the time-out.
    bool waitFor(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    bool waitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    // Waits until the program has handled all it was sent and shows the result: nothing unread
    // on its terminal, it and every process it started asleep, and the screen unchanged, over
    // an interval longer than the program holds back a frame or a lone Esc.
    bool waitUntilIdle(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    int exitStatus() const;  // -1 while running; 128 + N for a program ended by signal N
    int pid() const;         // of the program, a child of the pane's shell; -1 once it has ended

private:
    std::string tmux(const std::vector<std::string>& arguments, bool capture = true) const;
    int unread() const;  // bytes typed that the program has not read yet
    bool asleep() const;
    void waitUntilRead() const;
    std::string socket_;
    std::string status_;  // the file the program's exit status is written to
    int panePid_ = -1;
    std::string paneTty_;
};

}  // namespace e2e
