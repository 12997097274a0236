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
    int exitStatus() const;  // -1 while running
    int pid() const;         // of the program

private:
    std::string tmux(const std::vector<std::string>& arguments, bool capture = true) const;
    std::string socket_;
};

}  // namespace e2e
