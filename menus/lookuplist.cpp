/*
 * Finds where the entries end and hands them to one shared list box, whose constant style holds
 * the look and the key and mouse timings.
 */
#include "menus/lookuplist.h"

#include "console/runtime.h"
#include "console/strings.h"
#include "menus/vertmenu_list.h"

namespace menus {

namespace {

double Seconds() { return console::Timer(); }

constexpr detail::ListStyle kStyle{
    .lookupTitle = true,
    .separators = false,
    .startAtTop = true,
    .bracketSearch = false,
    .rightDoubleClick = true,
    .cellHeightExactDos10 = true,
    .mark = 4,
    .now = Seconds,
    .day = 86400.0,
    .repeatDelay = 0.2,
    .repeatEvery = 0.05,
    .doubleClick = 0.5,
};

detail::ListBox box(kStyle);

}  // namespace

void LookupList(std::span<const std::string> items, int16_t& current, int16_t& bottomLimit, std::string& key,
                int16_t& action, const ScreenSetup& colours) {
    // Only blanks at the end are dropped: "A", " ", "B", " " counts 3, and the middle one stays.
    size_t count = items.size();
    while (count > 0 && console::IsBlank(items[count - 1])) --count;
    box.Run(items, static_cast<int>(count), current, kLookupEntryLength, bottomLimit, key, action, colours);
}

}  // namespace menus
