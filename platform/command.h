#pragma once
// The command interpreter: starts another program and waits for it, the terminal handed over
// for the time it runs. Programs are found in this program's own directory, then on PATH, never
// in the data directory; arguments go to the program as they are, never through a shell.
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The directory of the running program ("" when it cannot be told).
std::string OwnDirectory();
// The file that would run for the name: an absolute path is taken as it stands (a
// relative one with a "/" is refused); otherwise this program's directory is searched, then
// each absolute PATH entry that is not the data directory. "" when none is found.
std::string FindProgram(std::string_view name);

struct CommandResult {
    bool started = false;  // false when no such program was found or it could not be started
    int exitCode = -1;     // its exit code; 128 + signal number when a signal ended it
};

// Runs the program with the arguments in the data directory and waits for it to end. The screen
// is presented first; the back end gives the terminal back meanwhile and takes it again after.
CommandResult RunProgram(std::string_view name, const std::vector<std::string>& arguments);
// The language's SHELL statement: an empty command starts an interactive shell ($SHELL, else
// /bin/sh); otherwise the first word is the program and the other words its arguments.
CommandResult Shell(std::string_view command);

// For the handlers of the signals that end this program: the program that RunProgram or Shell
// is waiting for, with its process group when it leads one (an interactive shell does), is sent
// SIGHUP, as by a terminal that closed, so that it does not stay behind on the terminal.
// Async-signal-safe.
void EndRunningProgram();

// Starts the program with its standard input reading from the returned descriptor; its standard
// output goes to /dev/null or, given `output`, to a pipe whose reading end that receives, and its
// standard error to /dev/null. For printing through a command. -1 with errno on failure. From the
// first call on, a program that has gone away no longer kills this one with SIGPIPE: a write to
// it fails instead.
int StartPipedProgram(const std::vector<std::string>& argv, int& pid, int* output = nullptr);
// Waits for a child; its exit code as in CommandResult.
int WaitForProgram(int pid);

// Splits a command text into words at blanks and tabs (no quoting, no expansion).
std::vector<std::string> SplitWords(std::string_view text);

}  // namespace platform
