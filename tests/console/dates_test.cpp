/*
 * Checks the conversions between date text and day numbers, in which 1 is 01-01-1980. One test
 * walks the whole supported range, turning each number into text and back and comparing it with
 * std::chrono. Others pin single values, refused text and the day-first forms, then feed in random
 * bytes. The last one sets a fake clock, since the full year chosen for a two-digit year depends
 * on the current year.
 */
#include "console/dates.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <random>

#include "tests/console/screen.h"

namespace console {
namespace {

using namespace std::chrono;

// Builds the expected text from the chrono date alone, so the comparison does not lean on the code
// under test. Ten characters and the ending null fit the 16-byte buffer.
std::string Text(const year_month_day& date) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02u-%02u-%04d", static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(date.year()));
    return buffer;
}

// Every day of the range against the library calendar: from March 1900 the numbers are plain
// day counts; before it they are one less, since 02-29-1900 is counted.
TEST(Dates, WholeRangeAgreesWithAnIndependentCalendar) {
    // Day 0 is 12-31-1979, so adding n days to this base gives the date numbered n.
    const sys_days epoch = sys_days{1980y / January / 1} - days{1};
    const sys_days march1900 = sys_days{1900y / March / 1};
    for (int n = kFirstDay; n <= kLastDay; ++n) {
        const std::string text = DaysToDate(n);
        ASSERT_EQ(DateToDays(text), n) << text;
        const sys_days counted = epoch + days{n};
        if (counted >= march1900) {
            // From -29159, which is 03-01-1900, upward no correction is needed.
            ASSERT_EQ(text, Text(year_month_day{counted})) << n;
        } else if (n < DateToDays("02-29-1900")) {
            // Number -29161 counts back to 02-27-1900 in chrono, and the added day gives the
            // expected 02-28-1900. Number -29160 enters neither branch, because chrono has no
            // 02-29-1900 to compare with.
            ASSERT_EQ(text, Text(year_month_day{counted + days{1}})) << n;
        }
        if (n >= DateToDays("01-01-1900") && n < DateToDays("01-01-2000")) {
            // Two-digit years are 19yy.
            ASSERT_EQ(DateToDays(text.substr(0, 6) + text.substr(8)), n) << text;
        }
        std::string dayFirst = DaysToDayFirstDate(n);
        ASSERT_EQ(dayFirst.substr(0, 2), text.substr(3, 2));
        ASSERT_EQ(DayFirstDateToDays(dayFirst), n) << dayFirst;
    }
}

TEST(Dates, KnownDayNumbers) {
    // A day past the month's end runs on into the next month: 02-31-1990 is three days after 02-28
    // and so equals 03-03-1990, both 3715.
    const struct {
        const char* text;
        int days;
    } cases[] = {
        {"01-01-1980", 1},      {"12-31-1979", 0},      {"02-29-2000", 7365},   {"03-01-2000", 7366},
        {"01-01-1900", -29219}, {"02-29-1900", -29160}, {"03-01-1900", -29159}, {"11-17-2065", 31368},
        {"02-31-1990", 3715},   {"03-03-1990", 3715},
        {"01/02/93", 4751},     {"010293", 4751},       {"01-02-1993", 4751},   {"01.02.93", 4751},
        {"01-02-93 ", 4751},    // trailing text after a two-digit year is ignored
        {"01-00-1980", 0},      // the day is not checked against the month
    };
    for (const auto& c : cases) EXPECT_EQ(DateToDays(c.text), c.days) << c.text;
    EXPECT_EQ(DaysToDate(31368), "11-17-2065");
    EXPECT_EQ(DaysToDate(-29160), "02-29-1900");
}

TEST(Dates, UnreadableTextIsInvalid) {
    // Month and day need two digits each, so 1/2/93 fails. The supported range ends at 11-17-2065,
    // which makes the following day invalid too.
    for (const char* text : {"13-01-1990", "00-05-1990", "01-32-1990", "1/2/93", "", " ", "        ", "0", "01-0",
                             "01-02-1899", "01-02-93-", "ab-cd-ef", "01-0x-90", "01-02-9x", "11-18-2065",
                             "12-31-9999"}) {
        EXPECT_EQ(DateToDays(text), kInvalidDate) << text;
    }
    // Numbers just outside the range and at the 16-bit limits give ten percent signs, as wide as a
    // real date.
    for (int n : {kFirstDay - 1, kLastDay + 1, -32768, 32767}) {
        EXPECT_EQ(DaysToDate(n), "%%%%%%%%%%");
        EXPECT_EQ(DaysToDayFirstDate(n), "%%%%%%%%%%");
    }
}

TEST(Dates, DayFirstText) {
    EXPECT_EQ(DayFirstDateToDays("25-12-1990"), DateToDays("12-25-1990"));
    EXPECT_EQ(DayFirstDateToDays("251290"), DateToDays("122590"));
    EXPECT_EQ(DayFirstDateToDays("25/12/90"), DateToDays("12/25/90"));
    for (const char* text : {"", "2", "25-1", "251", "25-12-1990X", "32-12-1990"}) {
        EXPECT_EQ(DayFirstDateToDays(text), kInvalidDate) << text;
    }
    EXPECT_EQ(DaysToDayFirstDate(DateToDays("12-25-1990")), "25-12-1990");
}

// Any bytes at all give a day number a date field can hold, or the invalid result.
TEST(Dates, ArbitraryTextNeverGivesAnOutOfRangeNumber) {
    // The fixed seed makes a failing text come up again on the next run.
    std::mt19937 random(1980);
    const std::string alphabet = "0123456789/-. x\x1A\xFF";
    for (int i = 0; i < 200000; ++i) {
        std::string text(random() % 12, ' ');
        // About a quarter of the characters are arbitrary bytes. The others come from the
        // alphabet, so that many texts look enough like dates to get past the first checks.
        for (char& c : text) c = (random() % 4 == 0) ? static_cast<char>(random()) : alphabet[random() % alphabet.size()];
        for (const int days : {DateToDays(text), DayFirstDateToDays(text)}) {
            // The lower bound is one below kFirstDay because day 00 is accepted and means the day
            // before the first of the month.
            ASSERT_TRUE(days == kInvalidDate || (days >= kFirstDay - 1 && days <= kLastDay)) << text << " " << days;
        }
    }
}

// A two-digit year by the machine's clock: the hundred years from 89 back to 10 ahead.
TEST(Dates, TwoDigitYearsFallWithinTheWindowOfTheClocksYear) {
    // For 2027 the window runs from 1938 to 2037, so 37 becomes 2037 while 38 falls back to 1938.
    const struct {
        int thisYear, twoDigits, year;
    } cases[] = {
        {2027, 38, 1938}, {2027, 37, 2037}, {2027, 0, 2000}, {2027, 99, 1999}, {2027, 27, 2027},
        {2026, 36, 2036}, {2026, 37, 1937}, {2000, 10, 2010}, {2000, 11, 1911}, {2000, 0, 2000},
        {1999, 9, 2009},  {1999, 10, 1910}, {2060, 70, 2070}, {2060, 71, 1971},
    };
    testing::Screen screen;
    for (const auto& c : cases) {
        // Only the year matters here. The one-argument FullYear must follow this clock, and the
        // other form must agree when given the same year.
        screen.clock.set({c.thisYear, 1, 5, 9, 0, 0, 0});
        EXPECT_EQ(FullYear(c.twoDigits), c.year) << c.thisYear << ": " << c.twoDigits;
        EXPECT_EQ(FullYear(c.twoDigits, c.thisYear), c.year);
    }
}

}  // namespace
}  // namespace console
