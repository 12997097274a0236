// verdimo-lock USE PROGRAM FD PID: the data directory's lock for BUA and REA, which are shell
// scripts. The script opens the lock file on descriptor FD, or was handed TALY15's, and runs
// this, which locks that open file in the name of PROGRAM, the script's process PID: the lock
// stays with the open file, and so with the script, until the script ends. Handed TALY15's lock,
// the script needs it as USE ("shared" or "exclusive"); run by hand, alone. Exit status 0 when held; 1 when another program holds the directory, who as far
// as the lock file tells on standard output; 3 when it cannot be locked, why on standard output;
// 2 for a wrong command line.
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/dirlock.h"

namespace {

template <typename Number>
bool ParseNumber(std::string_view text, Number& number) {
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), number);
    return parsed.ec == std::errc() && parsed.ptr == text.data() + text.size();
}

}  // namespace

int main(int argc, char** argv) {
    int fd = -1;
    pid_t pid = 0;
    const std::string_view use = argc == 5 ? argv[1] : "";
    if ((use != "shared" && use != "exclusive") || !ParseNumber(argv[3], fd) || !ParseNumber(argv[4], pid)) {
        std::fprintf(stderr, "usage: verdimo-lock shared|exclusive PROGRAM FD PID\n");
        return 2;
    }
    std::string problem;
    const auto result = platform::LockDataDirectoryOn(
        fd, use == "shared" ? platform::DirectoryUse::Shared : platform::DirectoryUse::Exclusive, argv[2], pid, problem);
    switch (result) {
        case platform::LockResult::Taken:
        case platform::LockResult::Handed: return 0;
        case platform::LockResult::InUse: std::printf("%s\n", problem.c_str()); return 1;
        default: std::printf("%s\n", problem.c_str()); return 3;
    }
}
