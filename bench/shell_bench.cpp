// Figures for the main program over the installation's form library: CPU of the idle main loop
// over 10 s of real time, the time from start to the main screen, and CPU per key typed into a
// code table. Usage: shell_bench [LIBRARY_DIR] (default: the build tree's library/ folder).
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "shell/mainloop.h"
#include "tests/support/scratch.h"

namespace fs = std::filesystem;
using platform::BiosKey;
using platform::CharKey;
using platform::ExtendedKey;

namespace {

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Quit Program from the opening menu (the triple bar): the next menu, its Q entry, Enter.
const std::vector<BiosKey> kQuit = {ExtendedKey(platform::scan::kRight), CharKey('Q'), CharKey('\r')};

int RunProgram() {
    shell::Taly15 program;
    const char* argv[] = {"TALY15"};
    if (!shell::StartUp(program, 1, argv)) return -1;
    return shell::RunFromOpeningScreen(program);
}

// A machine that waits in real time as the terminal does, and types keys at given moments.
class RealTimeBackend : public platform::Backend {
public:
    struct Timed {
        double at;  // seconds after the start
        BiosKey key;
    };
    explicit RealTimeBackend(std::vector<Timed> script) : script_(script.begin(), script.end()), start_(WallSeconds()) {}
    bool colour() const override { return true; }
    bool mouseAvailable() const override { return false; }
    bool pumpInput(platform::Machine& machine, int timeoutMs) override {
        if (!script_.empty() && WallSeconds() - start_ >= script_.front().at) {
            machine.keyboard.push(script_.front().key);
            script_.pop_front();
            delivered.push_back(CpuSeconds());
            return true;
        }
        if (timeoutMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        return false;
    }
    void present(const platform::Machine&) override {}
    void sleep(platform::Machine&, int milliseconds) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
    std::vector<double> delivered;  // CPU time at each key

private:
    std::deque<Timed> script_;
    double start_;
};

void IdleLoop() {
    constexpr double kIdle = 10.0;
    std::vector<RealTimeBackend::Timed> script = {{0.1, CharKey('x')}};
    for (const BiosKey& key : kQuit) script.push_back({0.5 + kIdle, key});
    RealTimeBackend backend(script);
    platform::SystemClock clock;
    platform::MachineScope scope(backend, clock);
    const double wallStart = WallSeconds();
    RunProgram();
    const double cpu = backend.delivered.at(1) - backend.delivered.at(0);
    const double wall = WallSeconds() - wallStart - 0.5;
    std::printf("idle main loop: %.3f s CPU over %.1f s (%.2f %% of one core)\n", cpu, wall, 100.0 * cpu / wall);
}

// Headless runs: keys as fast as the program takes them.
class CountingBackend : public platform::HeadlessBackend {
public:
    using HeadlessBackend::HeadlessBackend;
    bool pumpInput(platform::Machine& machine, int timeoutMs) override {
        const bool arrived = HeadlessBackend::pumpInput(machine, timeoutMs);
        if (arrived) {
            delivered.push_back(CpuSeconds());
            deliveredWall.push_back(WallSeconds());
        }
        return arrived;
    }
    std::vector<double> delivered, deliveredWall;
};

void StartToMainScreen() {
    std::vector<double> times;
    for (int run = 0; run < 20; ++run) {
        platform::FakeClock clock;
        CountingBackend backend(clock, true, false);
        backend.key(CharKey('x'));
        backend.burst(kQuit);
        platform::MachineScope scope(backend, clock);
        const double start = WallSeconds();
        RunProgram();
        // The quit keys arrive at the bar's first poll, with the main screen drawn.
        times.push_back(backend.deliveredWall.at(1) - start);
    }
    std::sort(times.begin(), times.end());
    std::printf("start to main screen: median %.2f ms, slowest %.2f ms (20 runs, no waiting for the key)\n",
                times[times.size() / 2] * 1e3, times.back() * 1e3);
}

void TypingIntoACodeTable() {
    platform::FakeClock clock;
    CountingBackend backend(clock, true, false);
    backend.key(CharKey('x'));
    for (const auto scan : {platform::scan::kRight, platform::scan::kRight, platform::scan::kDown})
        backend.key(ExtendedKey(scan));
    backend.key(CharKey('\r'));  // Invoice Terms Codes
    const std::string text = "Net 30 days after the date of the invoice";
    constexpr int kKeys = 4000;
    for (int n = 0; n < kKeys; ++n) {
        if (n % 40 == 39) backend.key(ExtendedKey(platform::scan::kCtrlHome));
        else backend.key(CharKey(static_cast<uint8_t>(text[static_cast<size_t>(n) % text.size()])));
    }
    backend.key(CharKey(27));
    backend.key(CharKey('n'));  // not saved
    platform::MachineScope scope(backend, clock);
    backend.idleLimit = 1000;
    try {
        RunProgram();
    } catch (const platform::ScriptExhausted&) {
    }
    const double cpu = backend.delivered.at(5 + kKeys) - backend.delivered.at(5);
    std::printf("typing into a code table: %.1f us CPU per key (%d keys)\n", cpu / kKeys * 1e6, kKeys);
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path library = argc > 1 ? fs::path(argv[1]) : fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "library";
    const support::DataDirectory data("shell_bench");
    for (const char* name : {"TALY15.QSL", "TALY15.QFL"}) {
        std::error_code error;
        fs::copy_file(library / name, data.path() / name, error);
        if (error) {
            std::fprintf(stderr, "shell_bench: %s: %s\n", (library / name).c_str(), error.message().c_str());
            return 1;
        }
    }
    StartToMainScreen();
    TypingIntoACodeTable();
    IdleLoop();
    return 0;
}
