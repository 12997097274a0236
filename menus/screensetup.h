#pragma once
// The display code and screen attributes, filled once at start-up and handed to everything that
// draws.
#include <cstdint>

namespace menus {

struct ScreenSetup {
    int16_t adapter = 0;         // display code from DetectMonitor
    int16_t barAttr = 0;         // the menu bar line (row 1)
    int16_t frameAttr = 0;       // frames of pull-down boxes, lists and message boxes
    int16_t textAttr = 0;        // text inside boxes
    int16_t disabledAttr = 0;    // pull-down entries whose flag is non-zero
    int16_t highlightAttr = 0;   // the selection bar
    int16_t mousePresent = 0;    // -1 when the mouse driver answered the reset
};

// The five screen attributes of the colour scheme, or of the monochrome one.
void FillScreenSetup(ScreenSetup& setup, bool colour);

}  // namespace menus
