#pragma once
// The Reports menu's four groups: a small list of reports each, and the report program started
// with the name of the one chosen.
#include "menus/screensetup.h"

namespace shell {

// The report menu of entry `item` of the Reports menu (1 employees, 2 clients, 3 returns,
// 4 invoices); false for any other item. Enter on an entry runs "TALY15-1 NAME" and waits for
// it; Esc leaves the menu and runs nothing. Either way the rows the menu covered are put back.
bool ReportMenu(int item, const menus::ScreenSetup& setup);

}  // namespace shell
