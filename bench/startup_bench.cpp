// Start-up of the programs beside dialog in the same run: the shared objects each has mapped at
// its start (as ldd lists them), the time --version takes, and the time from starting the
// program on a pseudo-terminal (80 × 25) to the last byte of its first screen: TALY15's opening
// screen over a demo office, TALY15-1's first page of CLIENT2, dialog's menu. Medians of 5 with
// min and max, taken in turns; each --version sample is the mean of a burst of runs.
// Usage: startup_bench [PROGRAMS_DIR] (default: the build tree's programs).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/pty.h"
#include "tests/support/scratch.h"

extern char** environ;

namespace fs = std::filesystem;
using bench::Clock, bench::Of, bench::Pty, bench::Spread;

namespace {

constexpr int kSamples = 5;
constexpr int kVersionRuns = 20;  // a --version sample: the mean of this many runs
// A first screen is complete once nothing more has come for this long.
constexpr std::chrono::milliseconds kQuiet(30);

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Runs the program to its end, standard input and output on /dev/null, or its output into the
// pipe given; its exit status, -1 when it could not be started.
int RunToEnd(const std::vector<std::string>& argv, char** environment, int output = -1) {
    std::vector<std::string> words = argv;
    std::vector<char*> args;
    for (std::string& word : words) args.push_back(word.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (output >= 0) posix_spawn_file_actions_adddup2(&actions, output, 1);
    else posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int status = -1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environment) == 0) waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    return status;
}

// The shared objects the dynamic loader maps for the program, as ldd counts them.
int SharedObjects(const std::string& program) {
    std::vector<std::string> variables{"LD_TRACE_LOADED_OBJECTS=1"};
    for (char** v = environ; *v; ++v) variables.emplace_back(*v);
    std::vector<char*> environment;
    for (std::string& v : variables) environment.push_back(v.data());
    environment.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) return -1;
    RunToEnd({program}, environment.data(), fds[1]);
    close(fds[1]);
    std::string listed;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) listed.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int count = 0;
    for (const char c : listed) count += c == '\n';
    return count;
}

// Milliseconds a --version run takes, the mean of a burst.
double VersionRun(const std::string& program) {
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kVersionRuns; ++i) RunToEnd({program, "--version"}, environ);
    return Milliseconds(Clock::now() - start) / kVersionRuns;
}

// Milliseconds from the start to the last byte of the first screen: everything up to the text
// the screen ends with, and what follows it without a pause; -1 when it never came.
double FirstScreen(const std::vector<std::string>& argv, const fs::path& directory, const std::string& shows) {
    const Clock::time_point start = Clock::now();
    Pty pty(argv, directory);
    std::string seen;
    Clock::time_point last = start;
    while (seen.find(shows) == std::string::npos) {
        if (Clock::now() - start > std::chrono::seconds(5)) return -1;
        Clock::time_point at;
        if (pty.awaitByte(std::chrono::milliseconds(10), at)) last = pty.drain(std::chrono::microseconds(0), &seen);
    }
    const size_t before = seen.size();
    const Clock::time_point after = pty.drain(kQuiet, &seen);
    if (seen.size() > before) last = after;
    return Milliseconds(last - start);
}

struct Subject {
    std::string name;
    std::string program;
    std::vector<std::string> firstScreen;  // the command line of its first screen, none when not timed
    std::string shows;                      // the text its first screen ends with
    std::vector<double> version, screen;
};

std::string Cell(const Spread& s, const Spread& peer) {
    char text[96];
    std::snprintf(text, sizeof text, "%.2f [%.2f..%.2f] %.2fx", s.median, s.least, s.most,
                  peer.median > 0 ? s.median / peer.median : 0.0);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path programs =
        argc > 1 ? fs::path(argv[1]) : fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "programs";
    if (RunToEnd({"dialog", "--version"}, environ) != 0) {
        std::fprintf(stderr, "startup_bench: dialog is not installed (apt-get install dialog): no peer to compare with\n");
        return 1;
    }
    support::ScratchDirectory scratch("startup_bench");
    const fs::path office = scratch.path() / "office";
    if (RunToEnd({(programs / "verdimo-init").string(), "--demo", office.string()}, environ) != 0) {
        std::fprintf(stderr, "startup_bench: %s cannot make the demo office\n", (programs / "verdimo-init").c_str());
        return 1;
    }
    const auto program = [&](const char* name) { return (programs / name).string(); };
    std::vector<Subject> subjects = {
        {"TALY15", program("TALY15"), {program("TALY15")}, "Press any key or click to go on", {}, {}},
        {"TALY15-1", program("TALY15-1"), {program("TALY15-1"), "CLIENT2"}, "Lines 1-19 of 40", {}, {}},
        {"TALY15-2", program("TALY15-2"), {}, "", {}, {}},
        {"dialog", "dialog",
         {"dialog", "--menu", "Pick one", "15", "40", "6", "1", "Backup", "2", "Restore", "3", "Shell", "4", "Rebuild",
          "5", "Set up", "6", "Quit"},
         "Quit", {}, {}},
    };
    for (int round = 0; round < kSamples; ++round)
        for (Subject& s : subjects) {
            s.version.push_back(VersionRun(s.program));
            if (!s.firstScreen.empty()) s.screen.push_back(FirstScreen(s.firstScreen, office, s.shows));
        }
    const Subject& peer = subjects.back();
    std::printf("start-up beside dialog, ms: medians of %d [min..max] and the ratio to dialog's median\n", kSamples);
    std::printf("(a --version sample is the mean of %d runs; the first screen is timed from the start to its last byte)\n\n",
                kVersionRuns);
    std::printf("%-10s %-15s %-30s %s\n", "", "shared objects", "--version", "first screen");
    for (const Subject& s : subjects) {
        const std::string screen = s.screen.empty() ? "-" : Cell(Of(s.screen), Of(peer.screen));
        std::printf("%-10s %-15d %-30s %s\n", s.name.c_str(), SharedObjects(s.program), Cell(Of(s.version), Of(peer.version)).c_str(),
                    screen.c_str());
    }
    return 0;
}
