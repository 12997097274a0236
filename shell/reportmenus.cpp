/*
 * Draws one of four report lists over the current screen, lets the user pick an entry and starts
 * the report program with that entry's argument. ReportMenu finds the group by its item number,
 * and Run takes the list from opening to closing. The table is constant; what changes while a list
 * is open lives in Run's locals. Run saves the covered rows first and restores them last, whether
 * or not a report ran.
 */
#include "shell/reportmenus.h"

#include <array>
#include <string>
#include <vector>

#include "console/runtime.h"
#include "console/video.h"
#include "forms/formscreen.h"
#include "menus/pulldown.h"
#include "menus/vertmenu.h"
#include "platform/command.h"
#include "platform/files.h"
#include "shell/mainscreen.h"

namespace shell {
namespace {

struct ReportEntry {
    const char* text;
    const char* report;  // the report program's argument
};

struct ReportGroup {
    int item;  // of the Reports menu
    int row, column;
    int16_t width, bottomLimit;
    // Only rows 1 to this one are saved and put back, so it has to reach the lowest row the list
    // covers.
    int lastSavedRow;
    // The order counts: choice n of the list is entries[n - 1], so choice 2 of the clients group
    // starts CLIENT2.
    std::vector<ReportEntry> entries;
};

const std::array<ReportGroup, 4>& Groups() {
    static const std::array<ReportGroup, 4> groups{{
        {1, 9, 42, 25, 16, 20,
         {{"Employee Information List", "EMPLOY1"},
          {"Employee Billing Rates...", "EMPLOY2"},
          {"Employee Production......", "EMPLOY3"}}},
        {2, 9, 42, 25, 18, 25,
         {{"Client List IRS Purposes.", "CLIENT1"}, {"Client Address List......", "CLIENT2"}}},
        {3, 9, 42, 27, 18, 20,
         {{"Active Return List.........", "RET1"},
          {"Urgent Returns.............", "RET2"},
          {"Returns By Status..........", "RET3"},
          {"Returns That need more Info", "RET4"}}},
        {4, 9, 35, 35, 18, 20,
         {{"List of Invoices Pending...........", "INV1"},
          {"List of Invoices Printed from Dates", "INV2"}}},
    }};
    return groups;
}

constexpr const char* kReportProgram = "TALY15-1";

void RunReport(const ReportEntry& entry) {
    forms::ShowBackgroundForm("OPENING");
    forms::ShowBackgroundForm("GENREP");
    // The files are closed after the forms are drawn and before the program starts, so this
    // process holds none open while it waits.
    platform::files().closeAll();
    // Its exit status tells nothing here, and a program that cannot be started leaves the
    // menu as a finished report does.
    platform::RunProgram(kReportProgram, {entry.report});
}

void Run(const ReportGroup& group, const menus::ScreenSetup& setup) {
    // One cell per screen position: a group with lastSavedRow 20 needs 20 * 80 = 1600 cells, and
    // SaveArea and RestoreArea must be given the same bounds.
    std::vector<platform::Cell> saved(static_cast<size_t>(group.lastSavedRow) * 80);
    console::SaveArea(1, 1, group.lastSavedRow, 80, saved);
    std::vector<std::string> texts;
    for (const auto& entry : group.entries) texts.emplace_back(entry.text);
    int16_t current = 1, bottomLimit = group.bottomLimit, action = menus::action::kOpen;
    std::string key;
    console::Locate(group.row, group.column);
    // A clock of its own: the time is first drawn at the first tick after the menu opens.
    Clock clock;
    while (action != menus::action::kChosen) {
        menus::VerticalMenu(texts, current, group.width, bottomLimit, key, action, setup);
        clock.tick();
    }
    // Esc ends the loop too, so the key tells the two apart; it is read before the closing call,
    // which is handed the same variable.
    const bool chosen = key == "\r";
    action = menus::action::kClose;
    menus::VerticalMenu(texts, current, group.width, bottomLimit, key, action, setup);
    if (chosen) RunReport(group.entries.at(static_cast<size_t>(current - 1)));
    console::RestoreArea(1, 1, group.lastSavedRow, 80, saved);
}

}  // namespace

bool ReportMenu(int item, const menus::ScreenSetup& setup) {
    for (const auto& group : Groups())
        if (group.item == item) {
            Run(group, setup);
            return true;
        }
    return false;
}

}  // namespace shell
