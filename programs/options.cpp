/*
 * Prints the answers the programs have in common and picks their exit status. A program calls
 * AnswerStandardOptions first and ends with the status it returns, if there is one. Refused
 * arguments go through UnknownOption to UsageError, which writes to standard error and gives 2,
 * while requested help goes to standard output and gives 0.
 */
#include "programs/options.h"

#include <cstdio>
#include <string>

namespace programs {
namespace {

// Written by length, because a string_view need not end in a null character.
void Write(std::FILE* out, std::string_view text) { std::fwrite(text.data(), 1, text.size(), out); }

void WriteUsage(std::FILE* out, const ProgramText& text) {
    Write(out, "usage: ");
    Write(out, text.name);
    if (!text.usage.empty()) {
        Write(out, " ");
        Write(out, text.usage);
    }
    Write(out, "\n");
}

}  // namespace

std::string_view Version() { return VERDIMO_VERSION; }

int UnknownOption(std::string_view option, const ProgramText& text) {
    const std::string quoted = "\"" + std::string(option) + "\"";
    return UsageError((option.starts_with("-") ? "unknown option " : "unexpected argument ") + quoted, text);
}

int UsageError(std::string_view problem, const ProgramText& text) {
    Write(stderr, text.name);
    Write(stderr, ": ");
    Write(stderr, problem);
    Write(stderr, "\n");
    WriteUsage(stderr, text);
    Write(stderr, "Try \"");
    Write(stderr, text.name);
    Write(stderr, " --help\" for more.\n");
    return 2;
}

std::optional<int> AnswerStandardOptions(int argc, char** argv, const ProgramText& text, Arguments arguments) {
    // A pass of its own, so that --help or --version is answered even after an argument that would
    // be refused; the first of the two wins.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help") {
            WriteUsage(stdout, text);
            Write(stdout, text.description);
            Write(stdout, "\n  --help     show this text and end\n  --version  show the version and end\n");
            return 0;
        }
        if (arg == "--version") {
            Write(stdout, text.name);
            Write(stdout, " (Verdimo) ");
            Write(stdout, Version());
            Write(stdout, "\n");
            return 0;
        }
    }
    if (arguments == Arguments::Own) return std::nullopt;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // With None even a plain word is refused; with Words only those starting with "-" are.
        if (arguments == Arguments::None || arg.starts_with("-")) return UnknownOption(arg, text);
    }
    return std::nullopt;
}

}  // namespace programs
