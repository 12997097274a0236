#pragma once
// The range of dates a report covers, asked in the form DATERANG of the library.
#include <optional>
#include <string>

#include "menus/screensetup.h"
#include "reports/report.h"

namespace reports {

// Nothing when the user leaves with Esc. A blank first date takes in the oldest, a blank last
// date the newest.
std::optional<DateRange> AskDateRange(const menus::ScreenSetup& setup);

// The day of a date as given: MM-DD-YYYY, M/D/YYYY, YYYY-MM-DD, or month-day-year with a
// two-digit year (which takes its century from console::FullYear); nothing when it is no date.
std::optional<int> ReadDay(const std::string& text);

// The range of two date texts (blank for open); nothing when a text is no date or the first
// lies after the last.
std::optional<DateRange> RangeOf(const std::string& first, const std::string& last);

// The range in a report's title: "From 01-01-2027 to 01-31-2027", "All dates", or an open end.
std::string RangeTitle(const DateRange& range);

}  // namespace reports
