/*
 * Draws a menu bar on row 1 with a box of entries under the current title, and moves through both
 * by key and mouse. Each call makes a short-lived Bar over the caller's variables; what must last
 * between calls sits in BarState. run() opens, goes on or closes as the caller's state says, then
 * polls. A poll reads a key, lets the mouse supply one if there is none, and acts on it.
 * showStep() changes the box and highlightStep() the entry; both rely on lastMenu and lastItem
 * still naming what is on screen.
 */
#include "menus/pulldown.h"

#include <algorithm>

#include "console/dosfiles.h"
#include "console/input.h"
#include "console/runtime.h"
#include "console/video.h"
#include "platform/cp437.h"
#include "platform/video.h"
#include "platform/keyboard.h"
#include "platform/runstate.h"

namespace menus {

namespace {

constexpr int kColumns = 80;
constexpr int kShadowAttr = 8;
using platform::ascii::kEnter;
using platform::ascii::kEsc;
namespace scan = platform::scan;
// The widest box whose right border still fits in column 80 from column 1.
constexpr int kMaxWidth = kColumns - 4;
// Alt+key scan codes (Alt+digit 120.. taken as 1..) to the key's character.
constexpr std::string_view kAltKeys = "1234567890     QWERTYUIOP    ASDFGHJKL     ZXCVBNM";

struct Rect {
    int top = 0, left = 0, bottom = 0, right = 0;
};

// The run's menu bar, kept between polls.
struct BarState {
    bool shown = false;  // the saved bar row and box area are held
    std::vector<platform::Cell> barRow;
    std::vector<platform::Cell> boxArea;
    Rect boxRect;
    int left = 0;      // blank before the current title; then the box's left border
    int titleEnd = 0;  // blank after the current title
    int width = 0;     // longest entry; 0 while no box is open
    int count = 0;
    int right = 0;  // last column of an entry's highlight
    bool selectable = false;
    int lastItem = 0, lastMenu = 0;
    int titleAttr = 0;
    int cellHeight = 8;
    int lastMouseRow = 0, lastMouseColumn = 0;
    // A press has been taken and its release is still to come.
    bool pressed = false;
    // altSeen: Alt was down in some poll. chooseOnAltRelease: a letter typed with Alt found an
    // entry, so letting Alt go chooses it.
    bool altSeen = false, chooseOnAltRelease = false;
    bool altInCharacter = false;  // the Alt seen came as a character's eighth bit: let go already
};

std::string Fit(const std::string& text, int width) {
    std::string out = text.substr(0, static_cast<size_t>(width));
    out.resize(static_cast<size_t>(width), ' ');
    return out;
}

int ScreenRows() {
    int mode, page, pageSize, rows, columns;
    console::GetVideoState(mode, page, pageSize, rows, columns);
    return rows;
}

class Bar {
public:
    Bar(const MenuTable& texts, const MenuItemFlags& flags, int16_t& menu, int16_t& item, std::string& key,
        int16_t& action, const ScreenSetup& setup)
        : texts_(texts), flags_(flags), menu_(menu), item_(item), key_(key), action_(action), setup_(setup),
          bar_(platform::run().part<BarState>()) {}

    void run();

private:
    int lastMenuIndex() const { return texts_.lastMenu(); }
    const std::string& text(int item, int menu) const {
        static const std::string empty;
        return texts_.contains(item, menu) ? texts_(item, menu) : empty;
    }
    int titleLength(int menu) const { return static_cast<int>(text(0, menu).size()); }
    const std::string& entry(int t) const { return text(t, menu_); }
    bool separator(int t) const { return entry(t) == "-"; }
    bool disabled(int t) const { return flags_.contains(t, menu_) && flags_(t, menu_) != 0; }
    // The range test comes first. Entries 1 to count are not empty, so a selectable entry has a
    // first character.
    bool selectable(int t) const { return t >= 1 && t <= bar_.count && !separator(t) && !disabled(t); }

    void setup();
    void close();
    void showStep();
    void drawBox();
    void highlightStep();
    void poll();
    void readKey(bool& alt);
    void mouseStep();
    void onPress(int row, int column, bool overEntry);
    void onRelease(int row, bool overEntry);
    void handleKey(bool alt, bool& ended);
    void letterSearch(char key, bool alt);
    int firstSelectable() const;
    int lastSelectable() const;
    int titleAt(int column) const;
    void mouseKey(char key) {
        // A key typed in the same poll wins over one the mouse makes.
        if (key_.empty()) key_ = std::string(1, key);
    }

    const MenuTable& texts_;
    const MenuItemFlags& flags_;
    int16_t& menu_;
    int16_t& item_;
    std::string& key_;
    int16_t& action_;
    const ScreenSetup& setup_;
    BarState& bar_;
};

void Bar::run() {
    console::SetCursorVisible(0);
    // A state left at kChosen from the last call opens the menu afresh.
    if (action_ == action::kChosen) action_ = action::kOpen;
    if (action_ < action::kModal || action_ > action::kClose) return;
    if (action_ == action::kClose && !bar_.shown) return;  // nothing on screen to remove
    // Going on with a bar that is not on screen would draw boxes with nothing saved under them.
    if ((action_ == action::kReenter || action_ == action::kPoll) && !bar_.shown) action_ = action::kOpen;
    if (menu_ < 0 || menu_ > lastMenuIndex()) menu_ = 0;
    if (item_ < 0) item_ = 0;

    if (action_ <= action::kReenter) {
        // kReenter keeps the bar row saved at opening; saving again would take the menu bar itself
        // for the background.
        if (action_ != action::kReenter) setup();
        // The bar's background colour becomes the bright text colour: attribute 112 gives 112 / 16
        // + 8 = 15.
        bar_.titleAttr = setup_.barAttr / 16 + 8;
        showStep();
        // The next call then only polls. kModal stays, as it keeps the loop below going.
        if (action_ != action::kModal) action_ = action::kPoll;
        bar_.lastItem = item_;
        bar_.lastMenu = menu_;
        highlightStep();
    } else if (menu_ != bar_.lastMenu) {
        // The caller moved the selection between calls; the new box is then highlighted too.
        showStep();
        highlightStep();
    } else if (item_ != bar_.lastItem) {
        highlightStep();
    }
    if (action_ == action::kClose) {
        close();
        return;
    }
    bool ended = false;
    do {
        poll();
        ended = !bar_.shown || action_ == action::kChosen;
    } while (action_ == action::kModal && !ended);
}

void Bar::setup() {
    bar_.barRow.assign(kColumns, platform::Cell{});
    // Must come before DrawMenuBar(), which overwrites this row.
    console::SaveArea(1, 1, 1, kColumns, bar_.barRow);
    DrawMenuBar(texts_, setup_.barAttr);
    const int rows = ScreenRows();
    console::MouseSetWindow(1, 1, rows, kColumns);
    bar_.cellHeight = rows > 43 && console::DosVersion() == 1000 ? 7 : 8;
    // Zero width and left tell showStep() that there is no box to remove and no title to repaint.
    bar_.width = 0;
    bar_.left = 0;
    bar_.shown = true;
    // Flags left from an earlier menu could otherwise choose an entry on the first poll.
    bar_.pressed = bar_.altSeen = bar_.chooseOnAltRelease = bar_.altInCharacter = false;
}

void Bar::close() {
    console::RestoreArea(1, 1, 1, kColumns, bar_.barRow);
    // boxArea may still hold cells from an earlier box when none is open, so width decides.
    if (bar_.width > 0) {
        const Rect& r = bar_.boxRect;
        console::RestoreArea(r.top, r.left, r.bottom, r.right, bar_.boxArea);
    }
    bar_.barRow.clear();
    bar_.boxArea.clear();
    bar_.width = 0;
    bar_.shown = false;
}

void Bar::showStep() {
    // On a change of menu the old box goes first, so that drawBox() saves the screen and not that
    // box.
    if (menu_ != bar_.lastMenu || action_ < action::kReenter) {
        if (bar_.width > 0) {
            const Rect& r = bar_.boxRect;
            console::RestoreArea(r.top, r.left, r.bottom, r.right, bar_.boxArea);
        }
        // left may have moved left with a box near the edge; the range then starts before the
        // title but still covers it.
        if (bar_.left != 0) console::PaintArea(1, bar_.left, 1, bar_.titleEnd, setup_.barAttr);
    }
    bar_.lastMenu = menu_;
    bar_.left = 1;
    // Each title takes its length and a blank on both sides. With "File", "Edit" and "View", menu
    // 2 starts at 1 + 6 + 6 = 13 and ends at 13 + 4 + 1 = 18.
    for (int k = 0; k < menu_; ++k) bar_.left += titleLength(k) + 2;
    bar_.titleEnd = bar_.left + titleLength(menu_) + 1;
    if (lastMenuIndex() >= 0) console::PaintArea(1, bar_.left, 1, bar_.titleEnd, bar_.titleAttr);

    // Entries end at the first empty text; a box taller than the screen is cut short.
    const int maxCount = ScreenRows() - 4;
    // Four rows go to the bar, the two frame lines and the shadow, so 25 rows show at most 21
    // entries.
    bar_.count = 0;
    while (bar_.count < maxCount && !entry(bar_.count + 1).empty()) ++bar_.count;
    bar_.width = 0;
    bar_.selectable = false;
    // An entry that cannot be chosen is given up, and the loop below takes the first one that can.
    if (!selectable(item_)) item_ = 0;
    for (int t = 1; t <= bar_.count; ++t) {
        bar_.width = std::max(bar_.width, static_cast<int>(entry(t).size()));
        if (selectable(t)) {
            bar_.selectable = true;
            if (item_ == 0) item_ = bar_.lastItem = static_cast<int16_t>(t);
        }
    }
    bar_.width = std::min(bar_.width, kMaxWidth);
    // Moves the box left until its right border is in column 80: width 20 at left 65 would end at
    // 88, so left becomes 57.
    if (bar_.left + bar_.width + 3 >= kColumns) bar_.left = kColumns - 3 - bar_.width;
    bar_.right = bar_.left + bar_.width + 2;
    if (bar_.width > 0) drawBox();
}

void Bar::drawBox() {
    const int left = bar_.left, right = bar_.right, width = bar_.width, count = bar_.count;
    // kReenter redraws without saving, since the box may already be on screen and would be stored
    // as its own background.
    if (action_ != action::kReenter) {
        // The top frame is on row 2, entry t on row t + 2, the bottom frame on count + 3 and the
        // shadow on count + 4. The right border is at right + 1, and the shadow takes the two
        // columns after it.
        bar_.boxRect = Rect{2, left, count + 4, std::min(right + 3, kColumns)};
        const Rect& r = bar_.boxRect;
        bar_.boxArea.assign(static_cast<size_t>(r.bottom - r.top + 1) * static_cast<size_t>(r.right - r.left + 1),
                           platform::Cell{});
        console::SaveArea(r.top, r.left, r.bottom, r.right, bar_.boxArea);
    }
    const int display = -setup_.adapter;
    const int frame = setup_.frameAttr;
    const auto line = [&](char first, char fill, char last) {
        return std::string(1, first) + std::string(static_cast<size_t>(width + 2), fill) + std::string(1, last);
    };
    console::MouseHide();
    console::PrintAtForDisplay(line('\xD5', '\xCD', '\xB8'), frame, display, 2, left);
    for (int t = 1; t <= count; ++t) {
        const int row = t + 2;
        if (separator(t)) {
            console::PrintAtForDisplay(line('\xC3', '\xC4', '\xB4'), frame, display, row, left);
            continue;
        }
        console::PrintAtForDisplay("\xB3 ", frame, display, row, left);
        console::PrintAtForDisplay(" \xB3", frame, display, row, left + width + 2);
        console::PrintAtForDisplay(Fit(entry(t), width), disabled(t) ? setup_.disabledAttr : setup_.textAttr,
                                   display, row, left + 2);
    }
    console::PrintAtForDisplay(line('\xC0', '\xC4', '\xD9'), frame, display, count + 3, left);
    console::MouseShow();
    // The side shadow is left out unless both its columns fit: right 77 uses 79 and 80, right 78
    // would need 81.
    if (right + 2 < kColumns) console::PaintArea(3, right + 2, count + 4, right + 3, kShadowAttr);
    console::PaintArea(count + 4, left + 2, count + 4, right + 1, kShadowAttr);
}

void Bar::highlightStep() {
    if (bar_.width > 0 && bar_.selectable) {
        // Only an entry that can be current has the text colour under its highlight.
        if (bar_.lastItem > 0 && selectable(bar_.lastItem))
            console::PaintArea(bar_.lastItem + 2, bar_.left + 1, bar_.lastItem + 2, bar_.right, setup_.textAttr);
        if (item_ > 0 && selectable(item_))
            console::PaintArea(item_ + 2, bar_.left + 1, item_ + 2, bar_.right, setup_.highlightAttr);
    }
    console::Locate(item_ + 2, bar_.left + 1);
}

void Bar::poll() {
    bool alt = false;
    readKey(alt);
    if (setup_.mousePresent != 0) mouseStep();
    // An Alt key comes as a zero character and a scan code. Code 31 becomes 'S'; code 120 becomes
    // 1 and so '1'. A code past the end of the table gives an empty key.
    if (key_.size() == 2 && alt) {
        int code = static_cast<uint8_t>(key_[1]);
        if (code >= 120) code -= 119;
        key_ = code >= 1 && code <= static_cast<int>(kAltKeys.size())
                   ? std::string(1, kAltKeys[static_cast<size_t>(code - 1)])
                   : std::string();
    }
    bool ended = false;
    handleKey(alt, ended);
    if (ended) return;
    bar_.lastItem = item_;
    bar_.lastMenu = menu_;
}

void Bar::readKey(bool& alt) {
    if (bar_.altSeen && bar_.chooseOnAltRelease) {
        // Look before taking: when Alt has been let go the poll chooses, and a key typed meanwhile
        // stays in the buffer for whoever reads next.
        if (!bar_.altInCharacter) console::PeekKey();
        // An Alt that came inside a character has no release to wait for, so it counts as let go
        // at the next poll.
        alt = !bar_.altInCharacter && console::AltKeyDown() != 0;
        if (!alt) {
            // Letting Alt go acts as Enter on the entry found by letterSearch().
            key_ = std::string(1, kEnter);
            bar_.altSeen = bar_.chooseOnAltRelease = bar_.altInCharacter = false;
            return;
        }
        key_ = console::InKey();
    } else {
        key_ = console::InKey();
        alt = console::AltKeyDown() != 0;
    }
    // A terminal that sends Alt as the eighth bit (and not as ESC, as the back end asks) gives
    // Alt+s as "ó". Elsewhere such a character types itself; on the bar no character types
    // anything, so here it is the Alt key.
    bar_.altInCharacter = false;
    if (!alt && key_.size() == 1) {
        if (const auto altKey = platform::EightBitAltKey(platform::Cp437ToUnicode(static_cast<uint8_t>(key_[0])))) {
            // Rewritten in the two-character form of a real Alt key, so poll() turns it into a
            // letter in the same way.
            key_ = std::string{'\0', static_cast<char>(altKey->scan)};
            alt = bar_.altInCharacter = true;
        }
    }
    if (alt) bar_.altSeen = true;
}

// Uses the same spans as showStep(): "File" and "Edit" cover columns 1 to 6 and 7 to 12, blanks
// included. A column past the last title gives -1.
int Bar::titleAt(int column) const {
    int p = 1;
    for (int k = 0; k <= lastMenuIndex(); ++k) {
        const int length = titleLength(k);
        if (column >= p && column <= p + length + 1) return k;
        p += length + 2;
        if (p > kColumns) break;
    }
    return -1;
}

void Bar::mouseStep() {
    int status, count, x, y;
    console::MouseGetPresses(1, status, count, x, y);
    if (count == 0) console::MouseGetState(x, y, status);
    const int row = y / bar_.cellHeight + 1;
    const int column = x / 8 + 1;
    const bool overEntry = bar_.width > 0 && row - 2 >= 1 && row - 2 <= bar_.count && column > bar_.left &&
                           column < bar_.right;
    // A press and its release may arrive between two polls; the click still counts.
    const bool down = status == 1 || (count != 0 && status == 0);
    // A held button acts again only when the mouse has moved to another cell, which lets the
    // selection follow a drag.
    if (down && (count != 0 || row != bar_.lastMouseRow || column != bar_.lastMouseColumn)) {
        onPress(row, column, overEntry);
    } else if (status & 2) {
        mouseKey(kEsc);
        int buttons = status;
        // Waits for the button's release, or each poll until then could give another Esc.
        while (buttons & 2) {
            console::PeekKey();  // lets the driver hear the release
            console::MouseGetState(x, y, buttons);
        }
    }
    // Comes after onPress(), so a click that began and ended between two polls is handled whole
    // here.
    if (status == 0 && bar_.pressed) onRelease(row, overEntry);
    bar_.lastMouseRow = row;
    bar_.lastMouseColumn = column;
}

void Bar::onPress(int row, int column, bool overEntry) {
    if (overEntry) {
        item_ = static_cast<int16_t>(row - 2);
        if (!selectable(item_)) {
            item_ = static_cast<int16_t>(bar_.lastItem);
        } else {
            bar_.pressed = true;
        }
    } else if (row == 1) {
        const int title = titleAt(column);
        if (title >= 0) menu_ = static_cast<int16_t>(title);
        item_ = 0;
        if (menu_ != bar_.lastMenu) {
            showStep();
            // showStep() has picked the first entry; that is undone here, as onRelease() picks it
            // when the button is let go on the title.
            item_ = 0;
            bar_.lastItem = 0;
        }
        bar_.pressed = true;
    } else {
        item_ = 0;
        bar_.pressed = true;
    }
    highlightStep();
}

void Bar::onRelease(int row, bool overEntry) {
    bar_.pressed = false;
    if (overEntry) {
        if (item_ != 0) mouseKey(kEnter);
    } else if (row == 1) {
        // A title without usable entries is itself the choice; otherwise the release moves into
        // the box.
        if (bar_.width == 0 || !bar_.selectable) {
            mouseKey(kEnter);
        } else {
            item_ = static_cast<int16_t>(firstSelectable());
            highlightStep();
        }
    } else {
        mouseKey(kEsc);
    }
}

int Bar::firstSelectable() const {
    for (int t = 1; t <= bar_.count; ++t)
        if (selectable(t)) return t;
    return 0;
}

int Bar::lastSelectable() const {
    for (int t = bar_.count; t >= 1; --t)
        if (selectable(t)) return t;
    return 0;
}

void Bar::handleKey(bool alt, bool& ended) {
    // The Up and Down loops run until they meet a selectable entry, so they may start only when
    // there is one.
    const bool boxUsable = bar_.width > 0 && bar_.selectable;
    if (key_.size() == 1) {
        if (key_[0] == kEnter || key_[0] == kEsc) {
            // A modal menu removes itself and leaves key_ to tell Enter from Esc. Otherwise the
            // menu stays on screen for the caller to close.
            if (action_ == action::kModal) {
                close();
            } else {
                action_ = action::kChosen;
            }
            ended = true;
            return;
        }
        if (key_[0] != '-' && boxUsable) {
            letterSearch(key_[0], alt);
            highlightStep();
        }
        return;
    }
    if (key_.size() != 2) return;
    const int last = lastMenuIndex();
    switch (static_cast<uint8_t>(key_[1])) {
        case scan::kUp:
            if (boxUsable) {
                int t = item_;
                // Wraps at the top: with 5 entries, both 1 and 0 (nothing selected) go to 5, then
                // on up to a selectable one.
                do t = t <= 1 ? bar_.count : t - 1;
                while (!selectable(t));
                item_ = static_cast<int16_t>(t);
            }
            break;
        case scan::kDown:
            if (boxUsable) {
                int t = item_;
                do t = t >= bar_.count ? 1 : t + 1;
                while (!selectable(t));
                item_ = static_cast<int16_t>(t);
            }
            break;
        case scan::kHome:
            if (boxUsable) item_ = static_cast<int16_t>(firstSelectable());
            break;
        case scan::kEnd:
            if (boxUsable) item_ = static_cast<int16_t>(lastSelectable());
            break;
        case scan::kLeft:
        case scan::kRight:
            if (last < 0) break;
            if (key_[1] == static_cast<char>(scan::kLeft)) {
                menu_ = static_cast<int16_t>(menu_ == 0 ? last : menu_ - 1);
            } else {
                menu_ = static_cast<int16_t>(menu_ >= last ? 0 : menu_ + 1);
            }
            // With item_ at 0 showStep() takes the new menu's first selectable entry.
            item_ = 0;
            bar_.lastItem = 0;
            showStep();
            break;
        default:
            break;
    }
    highlightStep();
}

void Bar::letterSearch(char key, bool alt) {
    // Only the typed key is raised to upper case; an entry must match by its first character as it
    // stands.
    if (key >= 'a' && key <= 'z') key = static_cast<char>(key - 'a' + 'A');
    const auto matches = [&](int t) { return selectable(t) && entry(t)[0] == key; };
    // Starts after the current entry, so pressing a letter again goes to the next match: with
    // matches at 2 and 5, item 2 goes to 5, and 5 goes back to 2 by the second loop.
    const int start = item_ >= bar_.count ? 1 : item_ + 1;
    int found = 0;
    for (int t = start; t <= bar_.count && found == 0; ++t)
        if (matches(t)) found = t;
    for (int t = 1; t <= bar_.count && found == 0; ++t)
        if (matches(t)) found = t;
    if (found == 0) return;
    item_ = static_cast<int16_t>(found);
    if (alt) bar_.chooseOnAltRelease = true;
}

}  // namespace

void PullDownMenu(const MenuTable& texts, const MenuItemFlags& flags, int16_t& menuNumber, int16_t& itemNumber,
                  std::string& menuKey, int16_t& menuState, const ScreenSetup& setup) {
    Bar(texts, flags, menuNumber, itemNumber, menuKey, menuState, setup).run();
}

void DrawMenuBar(const MenuTable& texts, int barAttr) {
    std::string line(kColumns, ' ');
    // Column 1 stays blank; "File" starts at 2 and the next title at 2 + 4 + 2 = 8, in step with
    // showStep() and titleAt().
    int column = 2;
    for (int k = 0; k <= texts.lastMenu() && column <= kColumns; ++k) {
        const std::string& title = texts.contains(0, k) ? texts(0, k) : std::string();
        for (size_t i = 0; i < title.size() && column + static_cast<int>(i) <= kColumns; ++i)
            line[static_cast<size_t>(column) - 1 + i] = title[i];
        column += static_cast<int>(std::min<size_t>(title.size(), kColumns)) + 2;
    }
    const int row = console::CursorRow(), col = console::CursorColumn();
    console::Locate(1, 1);
    console::PrintAtCursor(line, barAttr);
    console::Locate(row, col);
}

}  // namespace menus
