/*
 * Supplies the time as broken-down local fields, from the system or from a clock moved by hand,
 * and turns those fields into seconds, timer ticks or text. The conversions work on a LocalTime
 * alone, so they serve either clock alike.
 */
#include "platform/clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace platform {

LocalTime SystemClock::now() const {
    const auto stamp = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(stamp);
    std::tm parts{};
    localtime_r(&seconds, &parts);
    // Taken from the same stamp as the seconds, so the two cannot straddle a change of second.
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(stamp.time_since_epoch()).count() % 1000;
    return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                     parts.tm_hour,        parts.tm_min,     parts.tm_sec, static_cast<int>(millis)};
}

FakeClock::FakeClock(LocalTime start) : now_(start) {}

// timegm carries the excess seconds into minutes, days and years: 23:59:59.500 plus 700 ms becomes
// 00:00:00.200 of the next day. Using the UTC pair of functions keeps daylight saving from
// shifting the result.
void FakeClock::advanceMilliseconds(int64_t milliseconds) {
    std::tm parts{};
    parts.tm_year = now_.year - 1900;
    parts.tm_mon = now_.month - 1;
    parts.tm_mday = now_.day;
    parts.tm_hour = now_.hour;
    parts.tm_min = now_.minute;
    parts.tm_sec = now_.second;
    const int64_t total = now_.millisecond + milliseconds;
    int64_t carrySeconds = total / 1000;
    int64_t millis = total % 1000;
    // Division rounds toward zero: 300 ms moved by -500 leaves -200, which becomes 800 ms with one
    // second borrowed.
    if (millis < 0) {
        millis += 1000;
        --carrySeconds;
    }
    parts.tm_sec += static_cast<int>(carrySeconds);
    const std::time_t seconds = timegm(&parts);
    gmtime_r(&seconds, &parts);
    now_ = LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                     parts.tm_min,         parts.tm_sec,     static_cast<int>(millis)};
}

double SecondsSinceMidnight(const LocalTime& time) {
    return time.hour * 3600.0 + time.minute * 60.0 + time.second + time.millisecond / 1000.0;
}

uint32_t TicksSinceMidnight(const LocalTime& time) {
    const uint64_t millis = static_cast<uint64_t>(SecondsSinceMidnight(time) * 1000.0);
    // Multiplying first keeps the precision and needs 64 bits. Noon is 43,200,000 ms and gives
    // 786,520, half of kTicksPerDay.
    return static_cast<uint32_t>(millis * kTicksPerDay / 86'400'000ULL);
}

std::string DateText(const LocalTime& time) {
    char text[16];
    // The remainder keeps the year to four digits.
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", time.month, time.day, time.year % 10000);
    return text;
}

std::string TimeText(const LocalTime& time) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", time.hour, time.minute, time.second);
    return text;
}

}  // namespace platform
