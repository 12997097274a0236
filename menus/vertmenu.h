#pragma once
// A scrolling list of texts in a double-lined box just below the text cursor.
#include <cstdint>
#include <span>
#include <string>

#include "menus/screensetup.h"

namespace menus {

// items[0] is entry 1; the entries end at the last non-empty text, and an entry "-" is replaced
// in the table by a line and never highlighted. current is 1-based. bottomLimit 0 means the
// screen's last row - 1. key receives the key of the poll (Enter, Esc, Up, Down, PgUp and PgDn
// may come from the mouse). Actions: 0 modal, 1 open (4 as 1), 2 redraw the entries, 3 poll,
// 4 returned after Enter or Esc, 5 close. Opening and redrawing take no key.
void VerticalMenu(std::span<std::string> items, int16_t& current, int16_t width, int16_t& bottomLimit,
                  std::string& key, int16_t& action, const ScreenSetup& colours);

}  // namespace menus
