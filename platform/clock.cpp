/*
 * Produces LocalTime values from the machine's clock or from a time moved by hand, and derives
 * timer ticks and date and time texts from them. SystemClock reads the time on each call and lays
 * the environment's day over it, while FakeClock does its arithmetic on the stored fields. The
 * conversions depend on nothing but the LocalTime they are given, so they work alike for either
 * clock.
 */
#include "platform/clock.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>

namespace platform {

namespace {

// The day VERDIMO_TODAY names, read once; nothing when it is unset or no day.
std::optional<std::chrono::year_month_day> DayOfEnvironment() {
    using std::chrono::year_month_day;
    static const std::optional<year_month_day> named = []() -> std::optional<year_month_day> {
        const char* text = std::getenv(kTodayVariable);
        int year = 0;
        unsigned month = 0, day = 0;
        char rest = 0;
        // Exactly three conversions means nothing follows the day: 2027-01-05 gives 3, while
        // 2027-01-05x also fills rest, gives 4 and is refused.
        if (!text || std::sscanf(text, "%4d-%2u-%2u%c", &year, &month, &day, &rest) != 3) return std::nullopt;
        const year_month_day date{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}};
        // Days the calendar lacks, such as 2027-02-30, pass the scan and are refused here.
        return date.ok() ? std::optional(date) : std::nullopt;
    }();
    return named;
}

}  // namespace

LocalTime SystemClock::now() const {
    const auto stamp = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(stamp);
    std::tm parts{};
    localtime_r(&seconds, &parts);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(stamp.time_since_epoch()).count() % 1000;
    LocalTime time{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                   parts.tm_hour,        parts.tm_min,     parts.tm_sec, static_cast<int>(millis)};
    // Only the date is replaced, so the named day stays the same when the time of day passes
    // midnight.
    if (const auto day = DayOfEnvironment()) {
        time.year = static_cast<int>(day->year());
        time.month = static_cast<int>(static_cast<unsigned>(day->month()));
        time.day = static_cast<int>(static_cast<unsigned>(day->day()));
    }
    return time;
}

FakeClock::FakeClock(LocalTime start) : now_(start) {}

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
    // Division truncates toward zero, so going back needs a borrow: 500 back from millisecond 200
    // gives -300 with carry 0, which becomes 700 with carry -1.
    if (millis < 0) {
        millis += 1000;
        --carrySeconds;
    }
    parts.tm_sec += static_cast<int>(carrySeconds);
    // timegm brings out-of-range fields into order, such as second 75 or -1, carrying into the
    // minute, day and year. With gmtime_r it works in UTC, so no daylight saving shift enters.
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
    // The product needs 64 bits. The last millisecond of a day, 86,399,999, gives tick 1,573,039,
    // one below kTicksPerDay.
    return static_cast<uint32_t>(millis * kTicksPerDay / 86'400'000ULL);
}

std::string DateText(const LocalTime& time) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", time.month, time.day, time.year % 10000);
    return text;
}

std::string TimeText(const LocalTime& time) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", time.hour, time.minute, time.second);
    return text;
}

}  // namespace platform
