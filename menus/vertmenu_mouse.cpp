// The list box's mouse: a press inside the box captures the pointer until the button is let go.
#include <algorithm>

#include "console/input.h"
#include "menus/vertmenu_list.h"
#include "platform/keyboard.h"

namespace menus::detail {

namespace {

constexpr int kColumns = 80;
using platform::scan::kDown, platform::scan::kPgDn, platform::scan::kPgUp, platform::scan::kUp;

std::string Extended(uint8_t scan) { return std::string{'\0', static_cast<char>(scan)}; }

}  // namespace

void ListBox::mouseStep(std::string& key) {
    int status, count, x, y;
    console::MouseGetPresses(1, status, count, x, y);
    if (count == 0) console::MouseGetState(x, y, status);
    const int row = y / cellHeight_ + 1;
    const int column = x / 8 + 1;
    std::string made;

    if (style_.rightDoubleClick) {
        int rightStatus, rightCount, rightX, rightY;
        console::MouseGetPresses(2, rightStatus, rightCount, rightX, rightY);
        if (rightCount > 0) {
            if (rightPending_ && elapsed(rightTime_) < style_.doubleClick) {
                made = "\x1b";
                rightPending_ = false;
            } else {
                rightPending_ = true;
                rightTime_ = style_.now();
            }
        }
    } else {
        // A press and its release may arrive between two polls, as a terminal sends a click.
        int rightStatus, rightCount, rightX, rightY;
        console::MouseGetPresses(2, rightStatus, rightCount, rightX, rightY);
        if ((status & 2) || rightCount > 0) made = "\x1b";
    }

    // A press outside the box goes back to the caller once: the driver state saved before this
    // poll looked at the presses is put back, so the caller's own query still sees it.
    const bool handedBack = handedBack_;
    handedBack_ = false;
    bool pressedNow = false;
    if (count > 0 && insideBox(row, column)) {
        capture();
        grip_ = Grip::None;
        repeating_ = 0;
        lastRow_ = row;
        if (scrollBar_ && column == right_ && row > top_ && row < bottom_) {
            if (row == markRow_) {
                grip_ = Grip::Mark;
                console::MouseSetWindow(top_ + 1, right_, bottom_ - 1, right_);
            } else {
                grip_ = Grip::Bar;
            }
        }
        held(row, column, made);
        pressedNow = true;
    } else if (count > 0 && !captured_ && !handedBack) {
        console::MouseRestoreState(mouseState_);
        handedBack_ = true;
    }
    // A press and its release may arrive between two polls; the click still counts.
    if (captured_) {
        if ((status & 1) == 0) {
            released(row, column, made);
        } else if (!pressedNow) {
            held(row, column, made);
        }
    }
    // A key typed in the same poll wins over one the mouse makes.
    if (key.empty()) key = made;
}

void ListBox::capture() {
    captured_ = true;
    console::MouseSetWindow(top_ - 1, left_ + 1, bottom_ + 1, scrollBar_ ? right_ : right_ - 1);
}

void ListBox::freePointer() {
    captured_ = false;
    console::MouseSetWindow(1, 1, rows_, kColumns);
}

void ListBox::held(int row, int column, std::string& made) {
    if (grip_ == Grip::Mark) {
        if (row != lastRow_) dragMark(row);
        lastRow_ = row;
        return;
    }
    if (grip_ == Grip::Bar) return;
    const bool onBar = scrollBar_ && column == right_;
    if (onBar && row == top_) {
        repeat(kUp, true, made);
    } else if (onBar && row == bottom_) {
        repeat(kDown, true, made);
    } else if (row < top_) {
        repeat(kUp, false, made);
    } else if (row > bottom_) {
        repeat(kDown, false, made);
    } else {
        repeating_ = 0;
        const int i = entryAt(row);
        if (!onBar && i != 0 && !separator(i) && i != current_) {
            current_ = i;
            highlight();
        }
    }
}

void ListBox::released(int row, int column, std::string& made) {
    freePointer();
    const Grip grip = grip_;
    grip_ = Grip::None;
    repeating_ = 0;
    if (grip == Grip::Bar) {
        if (row > markRow_) made = Extended(kPgDn);
        if (row < markRow_) made = Extended(kPgUp);
        return;
    }
    if (grip == Grip::Mark || column <= left_ || column >= right_) return;
    const int i = entryAt(row);
    if (i == 0) return;
    if (clickPending_ && elapsed(clickTime_) <= style_.doubleClick) {
        clickPending_ = false;
        if (!separator(clickEntry_)) {
            current_ = clickEntry_;
            showCurrent();
        }
        made = "\r";
    } else {
        clickPending_ = true;
        clickTime_ = style_.now();
        clickEntry_ = i;
    }
}

void ListBox::dragMark(int row) {
    if (visible_ <= 3) return;  // a bar of one cell has nowhere to drag to
    current_ = std::clamp((count_ - 1) * (row - top_ - 1) / (visible_ - 3) + 1, 1, count_);
    offset_ = std::min(current_ - 1, count_ - visible_);
    settle(1);
    showCurrent();
}

void ListBox::repeat(uint8_t scan, bool onArrow, std::string& made) {
    if (repeating_ != scan) {
        repeating_ = scan;
        repeatSince_ = style_.now();
        repeatWait_ = style_.repeatDelay;
    } else if (elapsed(repeatSince_) >= repeatWait_) {
        repeatSince_ = style_.now();
        repeatWait_ = style_.repeatEvery;
    } else {
        return;
    }
    if (onArrow && count_ > 0) {
        // The highlight goes to the window's edge first, so that each step scrolls.
        const int edge = scan == kUp ? offset_ + 1 : offset_ + visible_;
        if (current_ != edge) {
            current_ = edge;
            highlight();
        }
    }
    made = Extended(scan);
}

}  // namespace menus::detail
