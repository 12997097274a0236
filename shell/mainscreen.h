#pragma once
// The main screen: the menu texts, the three background forms, the date and the running clock
// on row 24, and the company panel.
#include <string>
#include <string_view>

#include "menus/pulldown.h"

namespace shell {

constexpr int kClockRow = 24;
constexpr int kDateColumn = 5;
constexpr int kTimeColumn = 69;
constexpr int kClockAttr = 0x4E;  // yellow on red, whatever the scheme

// The tables of the bar: items 0..7 (0..6 for the flags) of menus 0..5, menu 0 titled with the
// triple bar, the texts otherwise empty, and the help of every entry.
void CreateMenuTables(menus::MenuTable& texts, menus::MenuItemFlags& flags, menus::MenuHelp& help);
// Items 0..6 of menus 1..5.
void FillMenuTexts(menus::MenuTable& texts);

// A text-cell pointer in red that inverts the character's colour, at the top left, shown.
void SetUpMousePointer();

// "OPENING", "COPYRIGH" and "COMP", then the date and the time.
void DrawMainScreen();
void DrawTime();

// "(123)456-7890" from the first 10 characters of a stored number.
std::string PanelPhone(std::string_view stored);
// Rows 10 to 16 of the main screen from record 1 of the company file. A company file that cannot
// be read (a directory, a device, a link loop) gives the panel's empty fields; its error code is
// returned, else 0.
int DrawCompanyPanel();

// The time on row 24 drawn again at most once a second.
class Clock {
public:
    void start();  // the time was just drawn
    void tick();   // redraws when more than a second has passed (or midnight has)

private:
    float lastClockTime_ = 0;
};

}  // namespace shell
