#pragma once
// The BIOS timer and delays. Waiting goes through the machine, so it never busy-waits.
#include <cstdint>

#include "platform/clock.h"

namespace console {

// The tick count wraps at midnight after this many.
constexpr uint32_t kTicksPerDay = platform::kTicksPerDay;

int32_t TickCount();  // ticks since midnight, about 18.2 a second
void WaitTicks(int n);  // n changes of the tick count; nothing for n <= 0
int32_t CalibrateDelay();
void Delay(int n, int32_t calibration);  // n units of 1.25 ms
// The BIOS data-area bytes the system reads (segment 40h: 17h keyboard flags, 63h CRT port low
// byte, 84h screen rows - 1); 0 elsewhere.
int PeekByte(int segment, int offset);

}  // namespace console
