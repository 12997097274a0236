#pragma once
// Timing a record screen over the installation's form library in a scratch data directory: the
// screen runs on scripted keys, and the moment each key reaches it is noted, so that the time
// the screen spent before a key (opening it, or dealing with the key before) can be read off.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "console/video.h"
#include "forms/formscreen.h"
#include "platform/headless.h"
#include "platform/keyboard.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Processor time of this process, in milliseconds.
inline double CpuMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The form library of the build tree (or the folder given as argv[1]) copied into the data
// directory; false, with the reason printed, when it cannot be.
inline bool CopyLibrary(int argc, char** argv, const std::filesystem::path& data, const char* program) {
    namespace fs = std::filesystem;
    const fs::path library =
        argc > 1 ? fs::path(argv[1]) : fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "library";
    for (const char* name : {"TALY15.QSL", "TALY15.QFL"}) {
        std::error_code error;
        fs::copy_file(library / name, data / name, fs::copy_options::overwrite_existing, error);
        if (error) {
            std::fprintf(stderr, "%s: %s: %s\n", program, (library / name).c_str(), error.message().c_str());
            return false;
        }
    }
    return true;
}

class TimedBackend : public platform::HeadlessBackend {
public:
    using HeadlessBackend::HeadlessBackend;
    bool pumpInput(platform::Machine& machine, int timeoutMs) override {
        const bool arrived = HeadlessBackend::pumpInput(machine, timeoutMs);
        if (arrived) {
            deliveries.push_back(Clock::now());
            cpuDeliveries.push_back(CpuMilliseconds());
        }
        return arrived;
    }
    std::vector<Clock::time_point> deliveries;
    std::vector<double> cpuDeliveries;
};

// Opens the form's screen as the shell does and runs it on the keys of the machine in scope,
// until it is left.
inline void OpenAndRunScreen(const char* form, void (*screenLoop)(forms::FormScreen&)) {
    menus::ScreenSetup setup;
    forms::FieldTextTable texts;
    forms::FieldDefTable defs;
    forms::FormEditState state;
    int16_t action = 0;
    int32_t recordCount = 0, currentRecord = 0;
    forms::FormScreen screen{"TALY15.QSL", setup, texts, defs, state, action, recordCount, currentRecord};
    forms::OpenFormAction(screen, form, false);
    screenLoop(screen);
}

// The screen opened and run on the keys; the times are from the start to each key's arrival,
// in milliseconds, and the processor times likewise into cpu.
inline std::vector<double> RunScreen(const char* form, void (*screenLoop)(forms::FormScreen&),
                                     const std::vector<platform::BiosKey>& keys, std::vector<double>* cpu = nullptr) {
    platform::FakeClock clock;
    TimedBackend backend(clock);
    platform::MachineScope scope(backend, clock);
    for (const platform::BiosKey& key : keys) backend.key(key);
    const Clock::time_point start = Clock::now();
    const double cpuStart = CpuMilliseconds();
    OpenAndRunScreen(form, screenLoop);
    std::vector<double> times;
    for (const Clock::time_point t : backend.deliveries) times.push_back(Milliseconds(t - start));
    if (cpu != nullptr) {
        cpu->clear();
        for (const double t : backend.cpuDeliveries) cpu->push_back(t - cpuStart);
    }
    return times;
}

}  // namespace bench
