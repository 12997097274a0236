// Figures for the console primitives that run per screen or per field: whole-screen save and
// restore, drawing a stored full-screen image, picture formatting and day numbers.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "console/dates.h"
#include "console/strings.h"
#include "console/video.h"
#include "platform/headless.h"

namespace {

template <typename Body>
void Measure(const char* name, int iterations, Body body) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < iterations; ++i) body(i);
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    std::printf("%-40s %10.1f ns per call\n", name, elapsed.count() / iterations);
}

}  // namespace

int main() {
    platform::FakeClock clock;
    platform::HeadlessBackend backend(clock);
    platform::MachineScope scope(backend, clock);

    std::vector<platform::Cell> saved(2000);
    Measure("SaveArea + RestoreArea, 80 x 25", 20000, [&](int) {
        console::SaveArea(1, 1, 25, 80, saved);
        console::RestoreArea(1, 1, 25, 80, saved);
    });

    // A typical form image: mostly runs of blanks with some text.
    std::string image = {1, 1, 25, 80};
    for (int row = 0; row < 25; ++row) {
        image += std::string{7, 59, ' ', 0x17};
        for (char c : std::string("Client name and address  ")) image += std::string{c, 0x1F};
    }
    Measure("ShowScreenImage, 80 x 25, mode 3", 20000, [&](int) { console::ShowScreenImage(image, 3); });

    volatile size_t sink = 0;
    Measure("FormatPicture \"**$#,###,###.##\"", 200000,
            [&](int i) { sink = sink + console::FormatPicture("**$#,###,###.##", std::to_string(i * 37.25)).size(); });
    Measure("DaysToDate + DateToDays", 200000, [&](int i) {
        sink = sink + static_cast<size_t>(console::DateToDays(console::DaysToDate(i % 60000 - 29000)));
    });
    return 0;
}
