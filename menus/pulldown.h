#pragma once
// The pull-down menu bar on row 1, and the tables it reads.
#include <cstdint>
#include <string>
#include <vector>

#include "menus/screensetup.h"

namespace menus {

// A table indexed (item, menu), both from 0: item 0 of a menu is its title, items 1.. its entries.
template <typename T>
class MenuGrid {
public:
    MenuGrid() = default;
    MenuGrid(int lastItem, int lastMenu)
        : lastItem_(lastItem < 0 ? -1 : lastItem),
          lastMenu_(lastMenu < 0 ? -1 : lastMenu),
          cells_(static_cast<size_t>(lastItem_ + 1) * static_cast<size_t>(lastMenu_ + 1)) {}

    int lastItem() const { return lastItem_; }  // -1 for an empty table
    int lastMenu() const { return lastMenu_; }
    bool contains(int item, int menu) const {
        return item >= 0 && item <= lastItem_ && menu >= 0 && menu <= lastMenu_;
    }
    T& operator()(int item, int menu) { return cells_.at(index(item, menu)); }
    const T& operator()(int item, int menu) const { return cells_.at(index(item, menu)); }

private:
    size_t index(int item, int menu) const {
        // Outside the table the index lands past the end, so at() refuses it.
        if (!contains(item, menu)) return cells_.size();
        return static_cast<size_t>(menu) * static_cast<size_t>(lastItem_ + 1) + static_cast<size_t>(item);
    }

    int lastItem_ = -1;
    int lastMenu_ = -1;
    std::vector<T> cells_;
};

using MenuTable = MenuGrid<std::string>;   // titles and entries; "-" is a separator
using MenuItemFlags = MenuGrid<int16_t>;   // non-zero disables the entry
using MenuHelp = MenuGrid<std::string>;    // help text of each entry

// Action codes shared by the polled menus and lists.
namespace action {
constexpr int16_t kModal = 0;    // keep control until Enter or Esc
constexpr int16_t kOpen = 1;     // set up from scratch
constexpr int16_t kReenter = 2;  // redraw what is still on screen after the caller's own work
constexpr int16_t kPoll = 3;     // one poll per call
constexpr int16_t kChosen = 4;   // returned: Enter or Esc was given
constexpr int16_t kClose = 5;    // remove and restore what lay underneath
}  // namespace action

// One poll of the bar (or, with action 0, polls until Enter or Esc). menuKey receives the key
// read: "" when none, one character, or "\0" and the scan code of an extended key.
void PullDownMenu(const MenuTable& texts, const MenuItemFlags& flags, int16_t& menuNumber, int16_t& itemNumber,
                  std::string& menuKey, int16_t& menuState, const ScreenSetup& setup);

// Row 1: title 0 from column 2, each further title two columns after the previous one.
void DrawMenuBar(const MenuTable& texts, int barAttr);

}  // namespace menus
