#pragma once
// SCRNLIB: a form's screen image shown from the screen library.
#include <string>

namespace forms {

// The screen library's file name: ".QSL" appended to a name without a ".".
std::string ScreenLibraryName(const std::string& libraryName);

// Values of ShowFormScreen's option on entry.
constexpr int kSwitchRowsNoShadow = -3;
constexpr int kNoShadow = -2;
constexpr int kSwitchRowsShadow = -1;
constexpr int kShadow = 0;

// Shows the form's screen image. option on entry: -3 switch the screen rows even when not
// needed and draw no shadow, -2 no shadow, -1 switch the rows and draw the shadow, 0 or more
// draw the shadow; on return the directory entry's third word (effect low, rows high byte).
// error: 0 shown, -1 library missing or not a screen library, 1 form not in it, 2 the form
// needs more rows than the display can show.
void ShowFormScreen(const std::string& libraryName, const std::string& formName, int colourMode, int& option,
                    int& error);

}  // namespace forms
