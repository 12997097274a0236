/*
 * Turns what a user types as two dates into a range of day numbers and words that range for a
 * title. AskDateRange runs the form until Esc or an accepted F10 and passes the two field texts to
 * RangeOf, which reads each filled one through ReadDay. An open end is stored as the first or last
 * day of the calendar, and RangeTitle recognises it by that value, so a DateRange needs no
 * separate flag.
 */
#include "reports/daterange.h"

#include <cstdio>
#include <string>
#include <utility>

#include "console/dates.h"
#include "console/strings.h"
#include "console/video.h"
#include "formmodel/fieldconvert.h"
#include "forms/formedit.h"
#include "forms/formload.h"
#include "forms/formscreen.h"
#include "reports/formdata.h"

namespace reports {
namespace {

constexpr int kFirstField = 1, kLastField = 2;
// Under the dates, inside the form's window.
constexpr int kMessageRow = 14, kMessageColumn = 19, kMessageAttr = 0x1E;

// The digits of text from `at` (at most five) up to the next character that is not one, as a
// number; their count in `digits`.
int ReadNumber(const std::string& text, size_t& at, int& digits) {
    int value = 0;
    digits = 0;
    // Five digits keep the value at 99999 or less, so it cannot overflow. A sixth digit stays
    // unread and then fails as a separator or as leftover text.
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 5; ++at, ++digits)
        value = value * 10 + (text[at] - '0');
    return value;
}

}  // namespace

std::optional<int> ReadDay(const std::string& given) {
    const std::string text = console::TrimBlanks(given);
    int numbers[3] = {}, digits[3] = {};
    char separator = 0;
    size_t at = 0;
    for (int part = 0; part < 3; ++part) {
        if (part > 0) {
            if (at >= text.size() || (text[at] != '-' && text[at] != '/')) return std::nullopt;
            // Both separators must be the same: 6/18/2026 passes, 6/18-2026 does not.
            if (separator != 0 && text[at] != separator) return std::nullopt;
            separator = text[at++];
        }
        numbers[part] = ReadNumber(text, at, digits[part]);
    }
    if (at != text.size()) return std::nullopt;
    // Which part is which: year-month-day when the first has four digits, else month-day-year.
    const bool yearFirst = digits[0] == 4;
    // These are positions in numbers and digits: 2026-06-18 gives y=0, m=1, d=2, while 6/18/26
    // gives y=2, m=0, d=1.
    const int y = yearFirst ? 0 : 2, m = yearFirst ? 1 : 0, d = yearFirst ? 2 : 1;
    if (digits[m] < 1 || digits[m] > 2 || digits[d] < 1 || digits[d] > 2) return std::nullopt;
    if (digits[y] != 4 && digits[y] != 2) return std::nullopt;
    const int year = digits[y] == 2 ? console::FullYear(numbers[y]) : numbers[y];
    char date[16];
    // Padding to MM-DD-YYYY matters beyond the conversion, because the check below compares this
    // text character by character: 6/8/2026 must become 06-08-2026.
    std::snprintf(date, sizeof date, "%02d-%02d-%04d", numbers[m], numbers[d], year);
    const int days = console::DateToDays(date);
    // A day the month does not have, or one outside the calendar, reads back as another text.
    if (console::DaysToDate(days) != date) return std::nullopt;
    return days;
}

std::optional<DateRange> RangeOf(const std::string& first, const std::string& last) {
    // Both ends start fully open, so a blank text simply leaves its end as it is.
    DateRange range{console::kFirstDay, console::kLastDay};
    for (auto [text, end] : {std::pair{&first, &range.first}, std::pair{&last, &range.last}}) {
        if (forms::IsBlankDate(*text)) continue;
        const std::optional<int> day = ReadDay(*text);
        if (!day) return std::nullopt;
        *end = *day;
    }
    // Equal ends pass and make a range of one day.
    if (range.first > range.last) return std::nullopt;
    return range;
}

std::string RangeTitle(const DateRange& range) {
    // A typed date equal to the calendar's first or last day reads as open too, just like a blank.
    const bool openStart = range.first <= console::kFirstDay, openEnd = range.last >= console::kLastDay;
    if (openStart && openEnd) return "All dates";
    if (openStart) return "Up to " + console::DaysToDate(range.last);
    if (openEnd) return "From " + console::DaysToDate(range.first) + " on";
    return "From " + console::DaysToDate(range.first) + " to " + console::DaysToDate(range.last);
}

std::optional<DateRange> AskDateRange(const menus::ScreenSetup& setup) {
    forms::FieldTextTable texts;
    forms::FieldDefTable defs;
    forms::FormEditState state;
    int16_t action = 1;
    int32_t recordCount = 0, currentRecord = 0;
    forms::FormScreen screen{std::string(kLibrary), setup, texts, defs, state, action, recordCount, currentRecord};
    forms::LoadForm(screen.libraryFile, "DATERANG", texts, defs);
    // Fields are indexed from 1, so the table needs at least three entries before the loop may use
    // kLastField.
    if (defs.size() <= static_cast<size_t>(kLastField)) throw ReportError("the form library has no form DATERANG");
    forms::StartNewRecord(screen);
    for (;;) {
        forms::EditOnce(screen);
        if (state.key == forms::keys::kEsc) return std::nullopt;
        // Any key besides Esc and F10 goes back to editing, and the dates are not checked until
        // F10.
        if (state.key != forms::keys::kF10) continue;
        if (auto range = RangeOf(texts[kFirstField].value, texts[kLastField].value)) return range;
        forms::PlayWarning();
        console::PrintAt("The first date must not lie after the last one.", kMessageRow, kMessageColumn, kMessageAttr);
        // The texts stay as typed, and the next edit starts from the first date.
        state.current = kFirstField;
    }
}

}  // namespace reports
