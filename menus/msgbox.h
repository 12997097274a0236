#pragma once
// A word-wrapped text in a double-lined box centred across the screen, from the cursor row down.
#include <string>

#include "menus/screensetup.h"

namespace menus {

// A non-empty text opens the box; an empty text closes the open box and puts back what it covered.
void MessageBox(const std::string& text, int width, const ScreenSetup& colours);

}  // namespace menus
