#pragma once
// The options every program of the installation answers the same way: --help and --version
// (exit status 0) and an option it does not know (what it accepts, exit status 2).
#include <optional>
#include <string_view>

namespace programs {

struct ProgramText {
    std::string_view name;         // as typed: "TALY15"
    std::string_view usage;        // the command line after the name: "[/B]"
    std::string_view description;  // what --help says below the usage line, lines ending in "\n"
};

// Which arguments a program takes as its own; everything else starting with "-" is unknown.
enum class Arguments {
    None,   // takes no arguments at all
    Words,  // words that do not start with "-" (TALY15's "/B", a folder name)
    Own,    // the program reads its arguments itself and calls UnknownOption
};

// The version of the build, one for every program.
std::string_view Version();

// Answers --help, --version or an argument the program does not take (see Arguments); the exit
// status to end with then, nothing when the program goes on with its own arguments.
std::optional<int> AnswerStandardOptions(int argc, char** argv, const ProgramText& text, Arguments arguments);

// For a program that reads its arguments itself: says what is wrong and what is accepted, on
// standard error; returns 2.
int UsageError(std::string_view problem, const ProgramText& text);
// UsageError for an option the program does not know, or an argument it does not take.
int UnknownOption(std::string_view option, const ProgramText& text);

// What each program says of itself.
extern const ProgramText kTaly15Text;
extern const ProgramText kRebuildText;
extern const ProgramText kReportText;
extern const ProgramText kInitText;
extern const ProgramText kFormCompilerText;
extern const ProgramText kPdfText;

}  // namespace programs
