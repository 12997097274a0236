// Figures of the real program on the terminal back end. Idle, in tmux: CPU and wake-ups a second
// on the main screen, in a form (Company Information) and in an open pull-down, with the clock
// on row 24 read meanwhile to show it still moves every second. Keys, on a pseudo-terminal the
// benchmark reads itself: the time from a key to the first byte of its frame, at random moments
// and just after the clock's frame, and the CPU per key.
// Usage: terminal_bench [TALY15 [LIBRARY_DIR [IDLE_SECONDS]]] (default: the build tree's program
// and library, 30 s).
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/tmux.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// CPU seconds and wake-ups (voluntary context switches: each sleep that ended) of a process.
struct Usage {
    double cpu = 0;
    long wakeups = 0;
};

Usage Sample(int pid) {
    Usage usage;
    std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
    long long ns = 0;
    if (schedstat >> ns) usage.cpu = static_cast<double>(ns) * 1e-9;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) usage.wakeups = std::atol(line.c_str() + 24);
    return usage;
}

std::string ClockText(const std::string& screen) {
    std::istringstream rows(screen);
    std::string row;
    for (int i = 0; i < 24 && std::getline(rows, row); ++i) {
    }
    const size_t colon = row.rfind(':');
    return colon != std::string::npos && colon >= 5 ? row.substr(colon - 5, 8) : std::string();
}

struct Place {
    const char* name;
    std::vector<std::string> keys;
    const char* shows;
};

void Idle(const std::string& program, const fs::path& data, const Place& place, double seconds) {
    e2e::Tmux tmux(program, data.string());
    if (!tmux.waitFor("Time Sheets")) {
        std::printf("%-24s the program did not start\n", place.name);
        return;
    }
    tmux.keys({"x"});
    tmux.waitFor("V E R D I M O");
    tmux.keys(place.keys);
    if (!tmux.waitFor(place.shows)) {
        std::printf("%-24s did not get there\n", place.name);
        return;
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const int pid = tmux.pid();
    const Usage before = Sample(pid);
    const auto start = Clock::now();
    // The clock as the terminal shows it, read four times a second.
    std::set<std::string> shown;
    std::string last;
    auto lastChange = start;
    double longest = 0;
    while (Clock::now() - start < std::chrono::duration<double>(seconds)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        const std::string text = ClockText(tmux.screen());
        if (text != last) {
            if (!last.empty()) longest = std::max(longest, Seconds(Clock::now() - lastChange));
            last = text;
            lastChange = Clock::now();
        }
        shown.insert(text);
    }
    const double wall = Seconds(Clock::now() - start);
    const Usage after = Sample(pid);
    std::printf("%-24s %6.3f %% CPU  %6.2f wake-ups/s  clock: %zu values in %.0f s, longest %.2f s\n", place.name,
                100.0 * (after.cpu - before.cpu) / wall, static_cast<double>(after.wakeups - before.wakeups) / wall,
                shown.size(), wall, longest);
}

// The program on a pseudo-terminal of the benchmark's own.
class Pty {
public:
    Pty(const std::string& program, const fs::path& data) {
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        pid_ = forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            if (chdir(data.c_str()) != 0) _exit(127);
            setenv("TERM", "xterm-256color", 1);
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Pty() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            drain(100);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
    }
    bool running() const { return pid_ > 0 && master_ >= 0; }
    int pid() const { return pid_; }
    void type(const std::string& bytes) { [[maybe_unused]] ssize_t n = write(master_, bytes.data(), bytes.size()); }
    // Reads until nothing comes for quietMs; what came.
    std::string drain(int quietMs) {
        std::string out;
        char buffer[8192];
        pollfd fd{master_, POLLIN, 0};
        while (poll(&fd, 1, quietMs) > 0) {
            const ssize_t n = read(master_, buffer, sizeof buffer);
            if (n <= 0) break;
            out.append(buffer, static_cast<size_t>(n));
        }
        return out;
    }
    // Waits up to timeoutMs for the first byte; its arrival, or nothing.
    bool awaitByte(int timeoutMs, Clock::time_point& at) {
        pollfd fd{master_, POLLIN, 0};
        if (poll(&fd, 1, timeoutMs) <= 0) return false;
        at = Clock::now();
        return true;
    }
    bool waitFor(const std::string& text, int timeoutMs) {
        std::string seen;
        const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Clock::now() < end) {
            seen += drain(50);
            if (seen.find(text) != std::string::npos) return true;
        }
        return false;
    }

private:
    int master_ = -1;
    pid_t pid_ = -1;
};

struct Spread {
    double median = 0, worst = 0;
};
Spread Of(std::vector<double> values) {
    if (values.empty()) return {};
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.back()};
}

// A key, then the time until its frame starts to arrive; the rest of the frame is read away.
double KeyToFrame(Pty& pty, const std::string& key) {
    const auto sent = Clock::now();
    pty.type(key);
    Clock::time_point first;
    if (!pty.awaitByte(1000, first)) return 1.0;
    pty.drain(3);
    return Seconds(first - sent);
}

void Keys(const std::string& program, const fs::path& data) {
    Pty pty(program, data);
    if (!pty.running() || !pty.waitFor("Time Sheets", 5000)) {
        std::printf("keys: the program did not start\n");
        return;
    }
    pty.type("x");
    pty.waitFor("Phone", 5000);
    pty.drain(300);
    const std::string right = "\x1b[C", left = "\x1b[D";

    // Keys at random moments: each opens the next pull-down or the one before.
    std::mt19937 random(18);
    std::vector<double> anytime;
    for (int i = 0; i < 60; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(20, 250)(random)));
        pty.drain(0);
        anytime.push_back(KeyToFrame(pty, i % 2 ? left : right));
    }
    // Keys 2 ms after the clock's frame: the frame that came with nothing typed.
    std::vector<double> afterClock;
    for (int i = 0; i < 12; ++i) {
        pty.drain(5);
        Clock::time_point at;
        if (!pty.awaitByte(2000, at)) break;
        pty.drain(1);
        std::this_thread::sleep_until(at + std::chrono::milliseconds(2));
        afterClock.push_back(KeyToFrame(pty, i % 2 ? left : right));
    }
    // CPU per key: keys one after another, each once the frame of the one before is in.
    constexpr int kKeys = 300;
    const Usage before = Sample(pty.pid());
    for (int i = 0; i < kKeys; ++i) KeyToFrame(pty, i % 2 ? left : right);
    const Usage after = Sample(pty.pid());

    const Spread a = Of(anytime), c = Of(afterClock);
    std::printf("key to frame, random moment:   median %.2f ms, slowest %.2f ms (%zu keys)\n", a.median * 1e3,
                a.worst * 1e3, anytime.size());
    std::printf("key to frame, 2 ms after clock: median %.2f ms, slowest %.2f ms (%zu keys)\n", c.median * 1e3,
                c.worst * 1e3, afterClock.size());
    std::printf("CPU per key (menu bar, Right/Left): %.1f us (%d keys)\n", (after.cpu - before.cpu) / kKeys * 1e6,
                kKeys);
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path self = fs::read_symlink("/proc/self/exe").parent_path().parent_path();
    const std::string program = fs::absolute(argc > 1 ? fs::path(argv[1]) : self / "programs" / "TALY15").string();
    const fs::path library = argc > 2 ? fs::path(argv[2]) : self / "library";
    const double seconds = argc > 3 ? std::atof(argv[3]) : 30.0;
    if (!e2e::TmuxAvailable()) {
        std::fprintf(stderr, "terminal_bench: tmux is not installed\n");
        return 1;
    }
    std::string dir = (fs::temp_directory_path() / "terminal_bench.XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr) return 1;
    for (const char* name : {"TALY15.QSL", "TALY15.QFL"}) {
        std::error_code error;
        fs::copy_file(library / name, fs::path(dir) / name, error);
        if (error) {
            std::fprintf(stderr, "terminal_bench: %s: %s\n", (library / name).c_str(), error.message().c_str());
            return 1;
        }
    }
    const Place places[] = {
        {"main screen", {}, "Company ═"},
        {"form (Company Info)", {"Right", "Right", "Enter"}, "Company name"},
        {"open pull-down", {"Right"}, "Backup Data Files"},
    };
    std::printf("idle, %.0f s each, in tmux:\n", seconds);
    for (const Place& place : places) Idle(program, dir, place, seconds);
    Keys(program, dir);
    fs::remove_all(dir);
    return 0;
}
