/*
 * Converts between month-first date text and day numbers in which 1 January 1980 is day 1 and
 * earlier dates are zero or negative. DateToDays sends the text through one DigitReader, whose
 * position carries over from month to day to year, and DaysToDate works back through four-year
 * cycles. The day-first functions swap the two leading fields and leave the rest to that pair.
 * Today and the one-argument FullYear take the current date from Now.
 */
#include "console/dates.h"

#include <array>
#include <cstdio>
#include <utility>

#include "platform/clock.h"
#include "platform/machine.h"

namespace console {

namespace {

constexpr std::array<int, 12> kDaysBefore = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// Keeps a reference to the text, so the string has to outlive the reader. A bad character is not
// consumed, and both failure values are negative, so a caller can test for either with < 0.
class DigitReader {
public:
    enum : int { kEnd = -1, kBad = -2 };
    explicit DigitReader(const std::string& text) : text_(text) {}

    // One "/" or "-" and then one "." are skipped before every digit.
    int next() {
        skipSeparators();
        if (atEnd()) return kEnd;
        const char c = text_[at_];
        if (c < '0' || c > '9') return kBad;
        ++at_;
        return c - '0';
    }
    void skipSeparators() {
        if (!atEnd() && (text_[at_] == '/' || text_[at_] == '-')) ++at_;
        if (!atEnd() && text_[at_] == '.') ++at_;
    }
    bool atEnd() const { return at_ >= text_.size(); }
    bool digitFollows() const { return !atEnd() && text_[at_] >= '0' && text_[at_] <= '9'; }

private:
    const std::string& text_;
    size_t at_ = 0;
};

// Two digits that must both be there.
bool ReadPair(DigitReader& reader, int& value) {
    const int tens = reader.next();
    if (tens < 0) return false;
    const int units = reader.next();
    if (units < 0) return false;
    value = tens * 10 + units;
    return true;
}

// Year digits after the day: missing ones count as 0, a character that is not a digit fails.
bool ReadYearDigit(DigitReader& reader, int& value) {
    const int digit = reader.next();
    if (digit == DigitReader::kBad) return false;
    value = value * 10 + (digit == DigitReader::kEnd ? 0 : digit);
    return true;
}

// Year since 1900, or -1.
int ReadYear(DigitReader& reader) {
    int year = 0;
    if (!ReadYearDigit(reader, year) || !ReadYearDigit(reader, year)) return -1;
    if (reader.atEnd()) return year;
    reader.skipSeparators();
    // So 04-15-94 gives 94, while 04-15-94/ fails.
    if (reader.atEnd()) return -1;  // ended before the third digit of a four-digit year
    // Whatever else follows the two digits is ignored.
    if (!reader.digitFollows()) return year;
    if (!ReadYearDigit(reader, year) || !ReadYearDigit(reader, year)) return -1;
    return year >= 1900 ? year - 1900 : -1;
}

}  // namespace

int DateToDays(const std::string& text) {
    DigitReader reader(text);
    int month = 0, day = 0;
    if (!ReadPair(reader, month) || !ReadPair(reader, day)) return kInvalidDate;
    if (month < 1 || month > 12 || day > 31) return kInvalidDate;
    const int y = ReadYear(reader);
    if (y < 0) return kInvalidDate;
    // Counts the leap days of whole years between 1980 and y. Division truncates towards zero, so
    // the years before 1980 need their own form. For 04-15-94: 14 * 365 + 4 + 90 + 15 = 5219.
    const int leapDays = y >= 80 ? (y - 77) / 4 : (y - 80) / 4;
    const int extra = (y % 4 == 0 && month > 2) ? 1 : 0;
    const int days = (y - 80) * 365 + leapDays + kDaysBefore[static_cast<size_t>(month - 1)] + day + extra;
    // A later date has no text and no 16-bit day number.
    return days > kLastDay ? kInvalidDate : days;
}

std::string DaysToDate(int days) {
    if (days < kFirstDay || days > kLastDay) return std::string(10, '%');
    const int sinceStart = days - kFirstDay;  // 1900 begins a four-year cycle with its leap year
    // A cycle is 366 + 3 * 365 = 1461 days. Day 835 of the cycle from 1992 leaves 469 after the
    // leap year, which is 1994 with 104 days gone; 90 of them precede April, giving 04-15-1994.
    int year = 1900 + sinceStart / 1461 * 4;
    int dayOfYear = sinceStart % 1461;
    bool leap = true;
    if (dayOfYear >= 366) {
        dayOfYear -= 366;
        year += 1 + dayOfYear / 365;
        dayOfYear %= 365;
        leap = false;
    }
    int month = 12;
    // Searches down from December; if no month fits, January is left and dayOfYear needs no
    // change.
    while (month > 1) {
        const int before = kDaysBefore[static_cast<size_t>(month - 1)] + ((leap && month > 2) ? 1 : 0);
        if (dayOfYear >= before) {
            dayOfYear -= before;
            break;
        }
        --month;
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d-%02d-%04d", month, dayOfYear + 1, year);
    return buffer;
}

int DayFirstDateToDays(const std::string& text) {
    if (text.empty() || text.size() > 10) return kInvalidDate;
    // Characters such as / - and . sort below the digits. 15-04-94 has its month at position 3 and
    // 150494 at position 2. The cast keeps characters above 127 from counting as negative and so
    // as separators.
    const bool separated = text.size() >= 3 && static_cast<unsigned char>(text[2]) < '0';
    const size_t month = separated ? 3 : 2;
    // Too short to hold both fields: DateToDays could not read it either.
    if (text.size() < month + 2) return kInvalidDate;
    std::string swapped = text;
    std::swap(swapped[0], swapped[month]);
    std::swap(swapped[1], swapped[month + 1]);
    return DateToDays(swapped);
}

std::string DaysToDayFirstDate(int days) {
    std::string text = DaysToDate(days);
    // Text for a day out of range is ten equal characters, so the swaps leave it unchanged.
    std::swap(text[0], text[3]);
    std::swap(text[1], text[4]);
    return text;
}

namespace {

// Falls back to the system clock when there is no machine yet to ask.
platform::LocalTime Now() { return platform::HasMachine() ? platform::machine().now() : platform::SystemClock().now(); }

}  // namespace

int Today() { return DateToDays(platform::DateText(Now())); }

int FullYear(int twoDigits) { return FullYear(twoDigits, Now().year); }

int FullYear(int twoDigits, int thisYear) {
    // The result lies between 89 years back and 10 years ahead for two digits from 0 to 99. With
    // thisYear 2024 the earliest is 1935: 35 gives 1935, and 34 gives 1934, which is too early and
    // becomes 2034.
    const int earliest = thisYear - 89;
    const int year = earliest - earliest % 100 + twoDigits;
    return year < earliest ? year + 100 : year;
}

}  // namespace console
