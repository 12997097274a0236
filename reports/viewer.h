#pragma once
// The report on the whole screen, as wide as the terminal: the title and headings stay, the rows
// scroll with the keys (arrows, PgUp, PgDn, Home, End), the mouse wheel and clicks on the key
// legend of the bottom row; F10 prints, Esc ends. Sideways the columns that say what a row is
// about keep their place while the others move, and the title line says when columns lie off to
// the right. The screen is left as last drawn, in a text mode as wide as the terminal.
#include "menus/screensetup.h"
#include "reports/report.h"

namespace reports {

void ShowReport(const Report& report, const menus::ScreenSetup& setup);

}  // namespace reports
