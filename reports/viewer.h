#pragma once
// The report on the whole screen: the title and headings stay, the rows scroll with the keys
// (arrows, PgUp, PgDn, Home, End), the mouse wheel and clicks on the key legend of the bottom
// row; F10 prints, Esc ends.
#include "menus/screensetup.h"
#include "reports/report.h"

namespace reports {

void ShowReport(const Report& report, const menus::ScreenSetup& setup);

}  // namespace reports
