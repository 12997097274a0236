#pragma once
// From the opening screen to Quit: the main screen, the menu loop and the dispatch of every
// chosen entry, with the error handler around it all.
#include "shell/startup.h"

namespace shell {

// Shows the opening form until a key is pressed, then runs the main screen and its menu loop
// until Quit. Returns the exit status. When the error handler itself fails, HandlerFailed is
// thrown for the program's frame to report after the terminal is restored.
int RunFromOpeningScreen(Taly15& program);

}  // namespace shell
