// The data directory's locks for BUA and REA, which are shell scripts.
//
// verdimo-lock USE PROGRAM FD PID: the script opens the lock file on descriptor FD, or was handed
// TALY15's, and runs this, which locks that open file in the name of PROGRAM, the script's
// process PID: the lock stays with the open file, and so with the script, until the script ends.
// Handed TALY15's lock, the script needs it as USE ("shared" or "exclusive"); run by hand, alone.
// Exit status 0 when held; 1 when another program holds the directory, who as far as the lock
// file tells on standard output; 3 when it cannot be locked, why on standard output.
//
// verdimo-lock read COMMAND [ARGUMENT...]: runs COMMAND between the clerks' saves, again when a
// save landed while it ran, so that what it read holds no save half made; its exit status.
//
// Exit status 2 for a wrong command line.
#include <spawn.h>
#include <sys/wait.h>

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/dirlock.h"
#include "platform/savelock.h"

extern char** environ;

namespace {

template <typename Number>
bool ParseNumber(std::string_view text, Number& number) {
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), number);
    return parsed.ec == std::errc() && parsed.ptr == text.data() + text.size();
}

int Usage() {
    std::fprintf(stderr, "usage: verdimo-lock shared|exclusive PROGRAM FD PID\n       verdimo-lock read COMMAND [ARGUMENT...]\n");
    return 2;
}

// The command's exit status, 128 + the signal that ended it, or 127 when it cannot be started.
int Run(char** command) {
    pid_t pid = 0;
    if (::posix_spawnp(&pid, command[0], nullptr, nullptr, command, environ) != 0) return 127;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int ReadBetweenSaves(char** command) {
    platform::WatchDataDirectory();
    int status = 0;
    platform::ReadBetweenSaves([&] { status = Run(command); });
    return status;
}

int Lock(std::string_view use, const char* program, std::string_view fdText, std::string_view pidText) {
    int fd = -1;
    pid_t pid = 0;
    if ((use != "shared" && use != "exclusive") || !ParseNumber(fdText, fd) || !ParseNumber(pidText, pid)) return Usage();
    std::string problem;
    const auto result = platform::LockDataDirectoryOn(
        fd, use == "shared" ? platform::DirectoryUse::Shared : platform::DirectoryUse::Exclusive, program, pid, problem);
    switch (result) {
        case platform::LockResult::Taken:
        case platform::LockResult::Handed: return 0;
        case platform::LockResult::InUse: std::printf("%s\n", problem.c_str()); return 1;
        default: std::printf("%s\n", problem.c_str()); return 3;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::string_view(argv[1]) == "read") return ReadBetweenSaves(argv + 2);
    if (argc == 5) return Lock(argv[1], argv[2], argv[3], argv[4]);
    return Usage();
}
