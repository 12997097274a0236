#pragma once
// Day numbers: 1 is January 1st, 1980; every year divisible by 4 is a leap year, 1900 included.
#include <string>

namespace console {

constexpr int kInvalidDate = -32768;
constexpr int kFirstDay = -29219;  // 01-01-1900
constexpr int kLastDay = 31368;    // 11-17-2065

// Month, day, year as two digits each ("/" or "-" and then "." skipped before any digit); the
// year may have four digits. kInvalidDate for anything it cannot read.
int DateToDays(const std::string& text);
std::string DaysToDate(int days);  // "MM-DD-YYYY"; ten "%" outside kFirstDay..kLastDay
int DayFirstDateToDays(const std::string& text);
std::string DaysToDayFirstDate(int days);  // "DD-MM-YYYY"
// Today's day number by the machine's clock (the system's where no machine runs, as for a
// calculation outside any screen).
int Today();

}  // namespace console
