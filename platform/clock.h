#pragma once
// Date and time from one injectable source: the BIOS timer, the language's TIMER, DATE$ and TIME$.
#include <cstdint>
#include <string>

namespace platform {

struct LocalTime {
    int year = 1980, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalTime now() const = 0;
};

// The machine's clock. VERDIMO_TODAY=YYYY-MM-DD in the environment sets the day it tells (the
// time of day runs on), so that what depends on the date can be tried on another day.
inline constexpr const char* kTodayVariable = "VERDIMO_TODAY";

class SystemClock : public Clock {
public:
    LocalTime now() const override;
};

// A clock that only moves when told to; the headless back end advances it while the program idles.
class FakeClock : public Clock {
public:
    explicit FakeClock(LocalTime start = {2026, 12, 22, 9, 0, 0, 0});
    LocalTime now() const override { return now_; }
    void set(const LocalTime& time) { now_ = time; }
    void advanceMilliseconds(int64_t milliseconds);

private:
    LocalTime now_;
};

constexpr uint32_t kTicksPerDay = 0x1800B0;  // the BIOS timer wraps at midnight after this count

double SecondsSinceMidnight(const LocalTime& time);
uint32_t TicksSinceMidnight(const LocalTime& time);
std::string DateText(const LocalTime& time);  // "MM-DD-YYYY"
std::string TimeText(const LocalTime& time);  // "HH:MM:SS"

}  // namespace platform
