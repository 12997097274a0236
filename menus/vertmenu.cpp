/*
 * Shows a scrolling menu by passing each call on to one list box that lives between calls, so only
 * a single such list can be on screen at a time.
 */
#include "menus/vertmenu.h"

#include <algorithm>

#include "console/strings.h"
#include "console/timing.h"
#include "menus/vertmenu_list.h"

namespace menus {

namespace {

double Ticks() { return console::TickCount(); }

constexpr detail::ListStyle kStyle{
    .lookupTitle = false,
    .separators = true,
    .startAtTop = false,
    .bracketSearch = true,
    .rightDoubleClick = false,
    .cellHeightExactDos10 = false,
    .mark = 8,
    .now = Ticks,
    .day = static_cast<double>(console::kTicksPerDay),
    .repeatDelay = 6,
    .repeatEvery = 2,
    .doubleClick = 10,
};

detail::ListBox box(kStyle);

}  // namespace

void VerticalMenu(std::span<std::string> items, int16_t& current, int16_t width, int16_t& bottomLimit,
                  std::string& key, int16_t& action, const ScreenSetup& colours) {
    // At least 1, because a "-" stretched to width 0 would become an empty text and no longer
    // count as a line.
    const int entryWidth = std::clamp<int>(width, 1, detail::kMaxListWidth);
    for (std::string& text : items)
        if (text == "-") text.assign(static_cast<size_t>(entryWidth), '\xC4');
    box.Run(items, console::LastNonEmpty(items), current, entryWidth, bottomLimit, key, action, colours);
}

}  // namespace menus
