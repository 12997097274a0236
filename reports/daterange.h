#pragma once
// The range of dates a report covers, asked in the form DATERANG of the library.
#include <optional>

#include "menus/screensetup.h"
#include "reports/report.h"

namespace reports {

// Nothing when the user leaves with Esc. A blank first date takes in the oldest, a blank last
// date the newest.
std::optional<DateRange> AskDateRange(const menus::ScreenSetup& setup);

// The range of two date texts as typed (month-day-year, blank for open); nothing when a text is
// no date or the first lies after the last.
std::optional<DateRange> RangeOf(const std::string& first, const std::string& last);

}  // namespace reports
