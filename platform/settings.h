#pragma once
// The office's settings: TALY15.INI in the data directory, lines of "key = value".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct Settings {
    // Given to a new client; at most 13, 2 and 5 characters.
    std::string city;
    std::string state;
    std::string zip;
    // Where printed output goes: a file name of the data directory (appended), a path such as a
    // device, or "|" and a command with its arguments that reads the output on its input; or
    // "pdf FOLDER" or "pdf | COMMAND" for each print job as a PDF document.
    std::string printer = "PRINTER.PRN";
    bool sound = true;
    // A field typed full moves the cursor on to the next field by itself; off, only Tab and the
    // other moving keys leave a field.
    bool autoskip = true;
    // The folder the backup and restore commands use (they read it from the file themselves);
    // empty for their built-in rule.
    std::string backup{};
};

struct SettingsProblem {
    int line = 0;  // 1-based; 0 for the file as a whole
    std::string message;
};

inline constexpr std::string_view kSettingsFile = "TALY15.INI";

// Keys are city, state, zip, printer, backup, sound and autoskip (on/off, yes/no, 1/0, true/false),
// in any case.
// Blank lines and lines starting with ";" or "#" are comments. A bad line is reported and
// leaves its setting at the built-in value.
Settings ParseSettings(std::string_view text, std::vector<SettingsProblem>& problems);
// The settings file of the data directory; a missing file gives the built-in values. One that
// cannot be read (a directory, a device, a FIFO, a broken link) is a problem of line 0, and so is
// one larger than kMaxSettingsBytes, of which only the whole lines before that size count.
inline constexpr int64_t kMaxSettingsBytes = 64 * 1024;
Settings LoadSettings(std::vector<SettingsProblem>& problems);

// Reads the settings file again, for a print, a backup or a restore, so that a change made to
// it while the program runs needs no restart: settings() takes what the file says now. A file
// with problems is not taken (the settings in force stay, as a line gone bad would otherwise
// fall back to its built-in value unseen); the problems are returned, for a caller to say.
std::vector<SettingsProblem> ReloadSettings();

// Said at start-up when the data directory (the current directory) can be written by users other
// than its owner, as its files hold social security numbers: the lines to show, none when it is
// private.
std::vector<std::string> DataDirectoryWarning();

// The settings in force, loaded at start-up.
Settings& settings();

}  // namespace platform
