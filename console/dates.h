#pragma once
// Day numbers: 1 is January 1st, 1980; every year divisible by 4 is a leap year, 1900 included.
#include <string>

namespace console {

constexpr int kInvalidDate = -32768;
constexpr int kFirstDay = -29219;  // 01-01-1900
constexpr int kLastDay = 31368;    // 11-17-2065

// Month, day, year as two digits each ("/" or "-" and then "." skipped before any digit); the
// year may have four digits, two are 19yy (a year as typed takes its century from FullYear
// first). kInvalidDate for anything it cannot read.
int DateToDays(const std::string& text);
std::string DaysToDate(int days);  // "MM-DD-YYYY"; ten "%" outside kFirstDay..kLastDay
int DayFirstDateToDays(const std::string& text);
std::string DaysToDayFirstDate(int days);  // "DD-MM-YYYY"
// Today's day number by the machine's clock (the system's where no machine runs, as for a
// calculation outside any screen).
int Today();

// The year a two-digit year (0..99) stands for: the one within the hundred years from 89
// years before this year to 10 years after it (in 2027: 38 is 1938, 37 is 2037). This year is
// the machine's unless given.
int FullYear(int twoDigits);
int FullYear(int twoDigits, int thisYear);

}  // namespace console
