// Figures of the real program on the terminal back end. Idle, in tmux: CPU and wake-ups a second
// on the main screen, in a form (Company Information) and in an open pull-down, with the clock
// on row 24 read meanwhile to show it still moves every second. Keys, on a pseudo-terminal the
// benchmark reads itself, beside dialog's menu as the peer (when dialog is installed): the time
// from a key to the first byte of its frame for keys sent 1, 5, 10, 14 and 18 ms after the frame
// of the key before, for 200 keys each sent as soon as the frame before is in, the rate of 201
// keys pasted in one write, and the CPU per key; and the time from the key to Shell To Dos,
// chosen with Enter or with Alt+S.
// Usage: terminal_bench [TALY15 [LIBRARY_DIR [IDLE_SECONDS]]] (default: the build tree's program
// and library, 30 s; 0 leaves the idle figures out).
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
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/pty.h"
#include "tests/e2e/tmux.h"

namespace fs = std::filesystem;
using bench::Clock, bench::Of, bench::Pty, bench::Spread;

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

// A frame is in once nothing more has come for this long.
constexpr std::chrono::microseconds kFrameQuiet(300);

// What the benchmark needs of a program: how to start it and bring it to a menu whose highlight
// two keys move back and forth.
struct Subject {
    std::string name;
    std::vector<std::string> argv;
    std::string ready;                // text on the screen once it has started
    std::vector<std::string> toMenu;  // keys that then open the menu, each followed by its text
    std::vector<std::string> shows;
};

// The arrow keys as the terminal sends them in the mode the program set.
// TALY15 on an office of nothing but the form library: its opening screen, then the main screen,
// whose company panel says how to fill it in, then the first pull-down.
Subject Verdimo(const std::string& program) {
    return {"TALY15", {program}, "Time Sheets", {"x", "\x1b[C"}, {"Company Information.", "Backup Data Files"}};
}

struct Arrows {
    std::string down, up;
};

// The figures of one subject.
struct Figures {
    bool started = false;
    std::vector<Spread> afterFrame;  // per offset
    Spread backToBack;               // ms a key, each sent once the frame of the one before is in
    double backToBackRate = 0;       // keys a second
    double pasteRate = 0;            // keys a second, all sent in one write
    double cpuPerKey = 0;            // microseconds
};

constexpr int kOffsetsMs[] = {1, 5, 10, 14, 18};
constexpr int kSamples = 25;
constexpr int kBackToBack = 200;

// A key, then the time until its frame starts to arrive; the rest of the frame is read away and
// the moment it ended is left in frameEnd.
double KeyToFrame(Pty& pty, const std::string& key, Clock::time_point& frameEnd) {
    const auto sent = Clock::now();
    pty.type(key);
    Clock::time_point first;
    if (!pty.awaitByte(std::chrono::milliseconds(1000), first)) {
        frameEnd = Clock::now();
        return 1.0;
    }
    frameEnd = pty.drain(kFrameQuiet);
    return Seconds(first - sent);
}

bool Start(Pty& pty, const Subject& subject, Arrows& arrows) {
    if (!pty.running()) return false;
    std::string seen = pty.waitFor(subject.ready, std::chrono::seconds(5));
    if (seen.find(subject.ready) == std::string::npos) return false;
    for (size_t i = 0; i < subject.toMenu.size(); ++i) {
        pty.type(subject.toMenu[i]);
        const std::string more = pty.waitFor(subject.shows[i], std::chrono::seconds(5));
        if (more.find(subject.shows[i]) == std::string::npos) return false;
        seen += more;
    }
    pty.drain(std::chrono::milliseconds(300), &seen);
    // Application cursor keys (DECCKM) make the arrows SS3 sequences.
    const bool application = seen.find("\x1b[?1h") != std::string::npos;
    arrows.down = application ? "\x1bOB" : "\x1b[B";
    arrows.up = application ? "\x1bOA" : "\x1b[A";
    return true;
}

Figures Measure(const Subject& subject, const fs::path& directory) {
    Figures figures;
    Pty pty(subject.argv, directory);
    Arrows arrows;
    figures.started = Start(pty, subject, arrows);
    if (!figures.started) return figures;
    bool down = true;
    const auto next = [&] {
        down = !down;
        return down ? arrows.up : arrows.down;
    };
    Clock::time_point frameEnd;
    KeyToFrame(pty, next(), frameEnd);
    // Keys a set time after the frame of the key before.
    for (const int offset : kOffsetsMs) {
        std::vector<double> samples;
        for (int i = 0; i < kSamples; ++i) {
            std::this_thread::sleep_until(frameEnd + std::chrono::milliseconds(offset));
            samples.push_back(KeyToFrame(pty, next(), frameEnd) * 1e3);
        }
        figures.afterFrame.push_back(Of(samples));
    }
    // Back to back: each key as soon as the frame of the one before is in.
    std::vector<double> each;
    const Usage before = Sample(pty.pid());
    const auto start = Clock::now();
    for (int i = 0; i < kBackToBack; ++i) each.push_back(KeyToFrame(pty, next(), frameEnd) * 1e3);
    const double total = Seconds(frameEnd - start);
    const Usage after = Sample(pty.pid());
    figures.backToBack = Of(each);
    figures.backToBackRate = kBackToBack / total;
    figures.cpuPerKey = (after.cpu - before.cpu) / kBackToBack * 1e6;
    // Pasted: all keys in one write, until the last frame is in. One key more than back to back,
    // so that the last screen differs from the one before the paste.
    std::string paste;
    for (int i = 0; i <= kBackToBack; ++i) paste += next();
    pty.drain(std::chrono::milliseconds(100));
    const auto sent = Clock::now();
    pty.type(paste);
    const auto last = pty.drain(std::chrono::milliseconds(200));
    figures.pasteRate = (kBackToBack + 1) / Seconds(last - sent);
    return figures;
}

// Shell To Dos chosen with Enter on its entry, with Alt+S as ESC s and as a stock xterm's "ó":
// the time from the key until the program gives the terminal to the shell (leaves its screen).
void AltToCommand(const std::string& program, const fs::path& data) {
    Pty pty({program}, data);
    const Subject subject = Verdimo(program);
    Arrows arrows;
    if (!Start(pty, subject, arrows)) {
        std::printf("Shell To Dos: the program did not start\n");
        return;
    }
    const struct {
        const char* name;
        std::string before, key;
    } ways[] = {
        {"Enter on its entry", arrows.down + arrows.down, "\r"},
        {"Alt+S (ESC s)", "", "\x1bs"},
        {"Alt+S (xterm: \"ó\")", "", "\xc3\xb3"},
    };
    std::printf("\nShell To Dos, key to the terminal handed to the shell, ms (median [min..max] of 5; 3000: never):\n");
    for (const auto& way : ways) {
        std::vector<double> samples;
        for (int i = 0; i < 5; ++i) {
            pty.type("\x1b[H" + way.before);  // Home: the first entry, so Alt+S finds Shell To Dos
            pty.drain(std::chrono::milliseconds(100));
            const auto sent = Clock::now();
            pty.type(way.key);
            const bool handed = pty.waitFor("\x1b[?1049l", std::chrono::seconds(3), 0).find("\x1b[?1049l") != std::string::npos;
            samples.push_back(handed ? Seconds(Clock::now() - sent) * 1e3 : 3000.0);
            if (!handed) continue;
            pty.waitFor("dos$", std::chrono::seconds(5));
            pty.type("exit\r");
            pty.waitFor("File Maintance", std::chrono::seconds(5));
            pty.drain(std::chrono::milliseconds(200));
        }
        const Spread s = Of(samples);
        std::printf("  %-26s%.3f [%.3f..%.3f]\n", way.name, s.median, s.least, s.most);
    }
}

void Keys(const std::string& program, const fs::path& data) {
    std::vector<Subject> subjects = {
        Verdimo(program),
    };
    // The peer: dialog's menu, the highlight moved the same way.
    if (std::system("command -v dialog >/dev/null 2>&1") == 0)
        subjects.push_back({"dialog", {"dialog", "--menu", "Pick one", "15", "40", "6", "1", "Backup", "2", "Restore",
                                       "3", "Shell", "4", "Rebuild", "5", "Set up", "6", "Quit"},
                            "Quit", {}, {}});
    else
        std::printf("(dialog is not installed: no peer figures)\n");
    std::vector<Figures> figures;
    for (const Subject& subject : subjects) figures.push_back(Measure(subject, data));

    std::printf("\nkey to frame on a pseudo-terminal, ms (median [min..max] of %d keys):\n", kSamples);
    std::printf("%-28s", "");
    for (const Subject& subject : subjects) std::printf("%-26s", subject.name.c_str());
    if (subjects.size() > 1) std::printf("ratio");
    std::printf("\n");
    const auto row = [&](const std::string& label, auto pick) {
        std::printf("%-28s", label.c_str());
        for (size_t k = 0; k < subjects.size(); ++k) {
            if (!figures[k].started) {
                std::printf("%-26s", "did not start");
                continue;
            }
            const Spread s = pick(figures[k]);
            char cell[64];
            std::snprintf(cell, sizeof cell, "%.3f [%.3f..%.3f]", s.median, s.least, s.most);
            std::printf("%-26s", cell);
        }
        if (subjects.size() > 1 && figures[0].started && figures[1].started && pick(figures[1]).median > 0)
            std::printf("%.2f", pick(figures[0]).median / pick(figures[1]).median);
        std::printf("\n");
    };
    for (size_t i = 0; i < std::size(kOffsetsMs); ++i)
        row(std::to_string(kOffsetsMs[i]) + " ms after a frame", [&](const Figures& f) {
            return i < f.afterFrame.size() ? f.afterFrame[i] : Spread{};
        });
    row(std::to_string(kBackToBack) + " keys back to back", [](const Figures& f) { return f.backToBack; });
    std::printf("\nkeys a second:\n");
    const auto rate = [&](const char* label, double Figures::*field, const char* unit) {
        std::printf("%-28s", label);
        for (size_t k = 0; k < subjects.size(); ++k) {
            char cell[64];
            std::snprintf(cell, sizeof cell, "%.1f %s", figures[k].*field, unit);
            std::printf("%-26s", figures[k].started ? cell : "-");
        }
        if (subjects.size() > 1 && figures[1].*field > 0) std::printf("%.2f", figures[0].*field / figures[1].*field);
        std::printf("\n");
    };
    rate("  back to back", &Figures::backToBackRate, "keys/s");
    rate("  pasted in one write", &Figures::pasteRate, "keys/s");
    rate("CPU per key (back to back)", &Figures::cpuPerKey, "us");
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
    if (seconds > 0) {
        std::printf("idle, %.0f s each, in tmux:\n", seconds);
        for (const Place& place : places) Idle(program, dir, place, seconds);
    }
    Keys(program, dir);
    AltToCommand(program, dir);
    fs::remove_all(dir);
    return 0;
}
