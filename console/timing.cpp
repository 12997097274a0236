#include "console/timing.h"

#include <algorithm>

#include "console/state.h"
#include "platform/clock.h"
#include "platform/machine.h"

namespace console {

namespace {

constexpr int32_t kTurnsPerTick = 44000;  // the calibration CalibrateDelay reports
constexpr int kUnitsPerTick = 44;
constexpr double kMillisecondsPerTick = 86'400'000.0 / platform::kTicksPerDay;

}  // namespace

int32_t TickCount() { return static_cast<int32_t>(platform::TicksSinceMidnight(platform::machine().now())); }

void WaitTicks(int n) {
    platform::Machine& machine = platform::machine();
    for (int i = 0; i < n; ++i) {
        const int32_t start = TickCount();
        while (TickCount() == start) {
            // Wait for the next tick boundary, not a fixed step, so each wait is one call.
            const double now = platform::SecondsSinceMidnight(machine.now()) * 1000.0;
            const double next = (static_cast<double>(start) + 1) * kMillisecondsPerTick;
            machine.wait(std::max(1, static_cast<int>(next - now + 1)));
        }
    }
}

// The counting loop is gone: time passes through the machine, so the calibration is a constant
// that Delay scales by.
int32_t CalibrateDelay() { return kTurnsPerTick; }

void Delay(int n, int32_t calibration) {
    const int32_t turnsPerUnit = calibration / kUnitsPerTick;
    if (n <= 0 || turnsPerUnit <= 0) return;
    const double unit = kMillisecondsPerTick * turnsPerUnit / kTurnsPerTick;
    const double total = std::min(unit * n, 86'400'000.0);
    platform::machine().wait(std::max(1, static_cast<int>(total + 0.5)));
}

int PeekByte(int segment, int offset) {
    // Real-mode addresses: the data area is 0400h..04FFh however segment and offset split it.
    const int64_t address = static_cast<int64_t>(segment & 0xFFFF) * 16 + (offset & 0xFFFF);
    platform::Machine& machine = platform::machine();
    switch (address - 0x400) {
        case 0x17:
            return machine.keyboard.flags();
        case 0x63:
            return detail::ColourDisplay() ? 0xD4 : 0xB4;
        case 0x64:
            return 0x03;
        case 0x84:
            return machine.video.rows() - 1;
        default:
            return 0;
    }
}

}  // namespace console
