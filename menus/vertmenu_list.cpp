/*
 * Keeps a boxed, scrolling list alive across calls: an opening call works out the box, saves the
 * screen beneath it and draws, later calls poll or redraw, and closing puts the screen back. A
 * poll reads the keyboard, lets mouseStep supply a key if none was typed, and hands the result to
 * applyKey, so typed and mouse-made keys share one path. Movement changes current_ (1-based) and
 * offset_ (entries scrolled off above the window), then showCurrent brings the screen into line,
 * using drawnOffset_, highlightRow_ and markRow_ to know what is displayed.
 */
#include "menus/vertmenu_list.h"

#include <algorithm>

#include "console/dosfiles.h"
#include "console/input.h"
#include "console/runtime.h"
#include "console/video.h"
#include "platform/keyboard.h"

namespace menus::detail {

namespace {

constexpr int kColumns = 80;
constexpr int kShadowAttr = 8;
using platform::ascii::kEnter;
using platform::ascii::kEsc;
using platform::scan::kDown, platform::scan::kEnd, platform::scan::kHome, platform::scan::kPgDn, platform::scan::kPgUp,
    platform::scan::kUp;
constexpr char kLine = '\xC4';

std::string Fit(const std::string& text, int width) {
    std::string out = text.substr(0, static_cast<size_t>(width));
    out.resize(static_cast<size_t>(width), ' ');
    return out;
}

// Foreground and background exchanged, without the blink bit.
int Reversed(int attribute) {
    // Attribute 31 (foreground 15, background 1) gives 15 * 16 + 1 - 128 = 113, which is
    // foreground 1 on background 7.
    const int foreground = attribute & 15, background = (attribute >> 4) & 7;
    return foreground * 16 + background - (foreground >= 8 ? 128 : 0);
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

void ListBox::Run(std::span<const std::string> items, int count, int16_t& current, int width, int16_t& bottomLimit,
                  std::string& key, int16_t& action, const ScreenSetup& colours) {
    // Both are borrowed from the caller and so taken anew on every call. count_ is set only at
    // opening, so a list that has grown must be opened again.
    items_ = items;
    colours_ = &colours;
    key.clear();
    if (action == 4) action = 1;
    switch (action) {
        case 0:
        case 1:
            // Entry numbers travel in 16 bits.
            count_ = std::clamp(count, 0, static_cast<int>(std::min<size_t>(items.size(), INT16_MAX)));
            current_ = current;
            open(width, bottomLimit);
            break;
        case 2:
        case 3:
            if (!open_) return;
            if (current != current_) {
                // The caller moved the highlight between calls.
                current_ = std::clamp<int>(current, count_ > 0 ? 1 : 0, count_);
                settle(1);
                showCurrent();
            }
            if (action == 2) {
                redrawEntries();
                highlight();
            }
            break;
        case 5:
            close();
            return;
        default:
            return;
    }
    if (action == 0) {
        // Modal use ends when applyKey closes the box on Enter or Esc.
        do poll(key, action);
        while (open_);
    } else if (action == 3) {
        poll(key, action);
    } else {
        action = 3;  // opened or redrawn: a key typed meanwhile waits for the next call
    }
    current = static_cast<int16_t>(current_);
}

void ListBox::open(int width, int16_t& bottomLimit) {
    if (open_) close();  // opened again: first put back what the old box covered
    int mode, page, pageSize, columns;
    console::GetVideoState(mode, page, pageSize, rows_, columns);
    console::MouseSetWindow(1, 1, rows_, kColumns);
    const int dos = console::DosVersion();
    // mouseStep divides the pointer's y by this height to get a row: y = 70 is row 11 with 7 and
    // row 9 with 8.
    cellHeight_ = rows_ > 43 && (style_.cellHeightExactDos10 ? dos == 1000 : dos > 999) ? 7 : 8;
    captured_ = clickPending_ = handedBack_ = rightPending_ = false;
    grip_ = Grip::None;
    repeating_ = 0;

    // Geometry. A box that would run off the screen is moved up or left instead, keeping
    // at least three rows (or all entries, if fewer) in the window.
    width_ = std::clamp(width, 0, kMaxListWidth);
    const int wanted = std::max(count_, 1);  // an empty list still shows one blank row
    const int least = std::min(wanted, 3);
    int limit = bottomLimit <= 0 || bottomLimit > rows_ - 1 ? rows_ - 1 : bottomLimit;
    // The limit is the lowest row the bottom border may take. At least least + 2, it leaves row 1
    // for the top border when the box is pushed up.
    limit = std::max(limit, least + 2);
    bottomLimit = static_cast<int16_t>(limit);
    top_ = console::CursorRow() + 1;
    left_ = console::CursorColumn();
    scrollBar_ = top_ + wanted - 1 >= limit;
    // With 25 rows, 10 entries and the cursor on row 22, top_ is 23 and limit 24, which would show
    // one entry. top_ becomes 21, and rows 21 to 23 show three entries beside a scroll bar. Three
    // entries in all would end on row 23 and need no bar, hence the second test.
    if (scrollBar_ && limit - top_ < least) {
        top_ = limit - least;
        scrollBar_ = top_ + wanted - 1 >= limit;
    }
    bottom_ = scrollBar_ ? limit - 1 : top_ + wanted - 1;
    visible_ = bottom_ - top_ + 1;
    right_ = left_ + width_ + 3;
    if (right_ > kColumns) {
        left_ = kColumns - 3 - width_;
        right_ = kColumns;
    }

    if (current_ < 1 || current_ > count_) current_ = count_ > 0 ? 1 : 0;
    settle(1);
    offset_ = 0;
    // With 20 entries, 5 visible and entry 8 current, the offset is 3 and entry 8 sits on the last
    // row; with startAtTop it is 7 and entry 8 comes first.
    if (current_ > visible_)
        offset_ = style_.startAtTop ? std::min(current_ - 1, count_ - visible_) : current_ - visible_;

    // The saved area takes in the borders and the shadow, which reaches two columns right of the
    // box and one row below it.
    savedTop_ = top_ - 1;
    savedLeft_ = left_;
    savedBottom_ = bottom_ + 2;
    savedRight_ = std::min(right_ + 2, kColumns);
    saved_.assign(static_cast<size_t>(savedBottom_ - savedTop_ + 1) * static_cast<size_t>(savedRight_ - savedLeft_ + 1),
                  platform::Cell{});
    console::SaveArea(savedTop_, savedLeft_, savedBottom_, savedRight_, saved_);
    open_ = true;
    console::SetCursorVisible(0);
    draw();
}

void ListBox::close() {
    if (!open_) return;
    // The box may be closed while the button is still held; the pointer must not stay confined to
    // an area that is gone.
    if (captured_) freePointer();
    console::RestoreArea(savedTop_, savedLeft_, savedBottom_, savedRight_, saved_);
    saved_.clear();
    open_ = false;
    grip_ = Grip::None;
    repeating_ = 0;
}

void ListBox::draw() {
    const int frame = colours_->frameAttr, text = colours_->textAttr;
    const std::string rule(static_cast<size_t>(width_ + 2), '\xCD');
    std::string topLine = "\xC9" + rule + "\xBB";
    if (style_.lookupTitle) {
        const std::string half(static_cast<size_t>(std::max(0, width_ - 8) / 2), '\xCD');
        topLine = "\xC9" + half + "\xB5 LOOKUP \xC6" + half + "\xBB";
    }
    console::MouseHide();
    console::PrintAt(topLine, top_ - 1, left_, frame);
    for (int r = 0; r < visible_; ++r) {
        const int row = top_ + r;
        const int i = offset_ + r + 1;
        console::PrintAt("\xBA ", row, left_, frame);
        console::PrintAt(std::string(static_cast<size_t>(width_ + 1), ' '), row, left_ + 2, text);
        if (i <= count_) console::PrintAt(Fit(entry(i), width_), row, left_ + 2, text);
        if (scrollBar_) {
            const char bar = r == 0 ? '\x18' : r == visible_ - 1 ? '\x19' : '\xB2';
            console::PrintAt(std::string(1, bar), row, right_, Reversed(frame));
        } else {
            console::PrintAt("\xBA", row, right_, frame);
        }
    }
    console::PrintAt("\xC8" + rule + "\xBC", bottom_ + 1, left_, frame);
    console::MouseShow();
    console::PaintArea(top_, right_ + 1, bottom_ + 1, right_ + 2, kShadowAttr);
    console::PaintArea(bottom_ + 2, left_ + 2, bottom_ + 2, right_ + 2, kShadowAttr);
    drawnOffset_ = offset_;
    // A fresh box carries neither highlight nor position mark, so the old rows are forgotten;
    // otherwise highlight() could skip a mark it believes is already there.
    highlightRow_ = markRow_ = 0;
    highlight();
}

// Rewrites the window's entries without touching the frame or highlightRow_; callers follow it
// with highlight() to put the bar on the right row.
void ListBox::redrawEntries() {
    const size_t first = std::min(static_cast<size_t>(offset_), items_.size());
    console::Locate(top_, left_ + 2);
    console::MouseHide();
    console::PrintLinesOnPage(items_.subspan(first), std::min(visible_, count_ - offset_), 1, width_,
                              console::kKeepAttribute, -1);
    console::MouseShow();
    drawnOffset_ = offset_;
}

void ListBox::highlight() {
    int row = 0;
    // Row 0 stands for no highlight: an empty list, a separator, or a current entry outside the
    // window.
    if (current_ >= 1 && current_ <= count_ && !separator(current_)) row = top_ + current_ - offset_ - 1;
    if (row < top_ || row > bottom_) row = 0;
    if (highlightRow_ != 0 && highlightRow_ != row)
        console::PaintArea(highlightRow_, left_ + 1, highlightRow_, left_ + width_ + 2, colours_->textAttr);
    if (row != 0) console::PaintArea(row, left_ + 1, row, left_ + width_ + 2, colours_->highlightAttr);
    highlightRow_ = row;
    if (scrollBar_ && count_ > 1) {
        // The mark moves between the two arrows. With top_ 5, 10 visible rows and 20 entries,
        // entry 1 gives row 6 and entry 20 gives 5 + 1 + 7 * 20 / 19 = 13, just above the arrow on
        // row 14.
        const int mark = top_ + 1 + (visible_ - 3) * current_ / (count_ - 1);
        if (mark != markRow_) {
            if (markRow_ != 0) console::PrintAt("\xB2", markRow_, right_, Reversed(colours_->frameAttr));
            console::PrintAt(std::string(1, static_cast<char>(style_.mark)), mark, right_, colours_->frameAttr);
            markRow_ = mark;
        }
    }
    console::Locate(row != 0 ? row : top_, left_ + 2);
}

void ListBox::showCurrent() {
    if (count_ == 0) return;
    // Scrolls no further than needed: with 5 visible rows and offset 0, entry 8 gives offset 3.
    // The second clamp keeps blank rows from appearing after the last entry.
    offset_ = std::clamp(offset_, current_ - visible_, current_ - 1);
    offset_ = std::clamp(offset_, 0, std::max(0, count_ - visible_));
    if (offset_ != drawnOffset_) redrawEntries();
    highlight();
}

void ListBox::poll(std::string& key, int16_t& action) {
    key = console::InKey();
    if (mouseState_.empty()) mouseState_.assign(static_cast<size_t>(console::MouseStateSize()), '\0');
    // Saved before mouseStep queries the presses, so that a press outside the box can be put back
    // for the caller.
    console::MouseSaveState(mouseState_);
    mouseStep(key);
    applyKey(key, action);
}

void ListBox::applyKey(const std::string& key, int16_t& action) {
    if (key.size() == 1) {
        const auto c = static_cast<uint8_t>(key[0]);
        if (c == kEnter || c == kEsc) {
            console::SetCursorVisible(-1);
            if (action == 0) {
                close();
            } else {
                // A polled box stays on screen after Enter or Esc until the caller closes it or
                // opens it again.
                action = 4;
            }
        } else if (c >= 33 && c <= 122) {
            letterSearch(key[0]);
        }
        return;
    }
    if (key.size() != 2 || key[0] != 0 || count_ == 0) return;
    switch (static_cast<uint8_t>(key[1])) {
        case kUp:
            step(-1);
            break;
        case kDown:
            step(1);
            break;
        case kPgUp:
            page(-1);
            break;
        case kPgDn:
            page(1);
            break;
        case kHome:
            current_ = 1;
            offset_ = 0;
            // If entry 1 is a separator the highlight goes to the next entry, while offset 0 keeps
            // the separator in view.
            settle(1);
            showCurrent();
            break;
        case kEnd:
            current_ = count_;
            offset_ = std::max(0, count_ - visible_);
            settle(-1);
            showCurrent();
            break;
        default:
            break;
    }
}

// Moves to the next entry that is not a separator: from entry 2 past a line at 3 to entry 4. A
// list that fits the window wraps round at its ends; one with a scroll bar stops there.
void ListBox::step(int direction) {
    int i = current_ + direction;
    while (i >= 1 && i <= count_ && separator(i)) i += direction;
    if (i < 1 || i > count_) {
        if (scrollBar_) return;
        i = direction < 0 ? count_ : 1;
        while (i >= 1 && i <= count_ && separator(i)) i += direction;
        if (i < 1 || i > count_) return;
    }
    current_ = i;
    showCurrent();
}

// Moves offset_ and current_ by the same amount, so the highlight keeps its row unless it lands on
// a separator. With 25 entries, 10 visible and entry 4 current, page down gives offset 10 and
// entry 14, then offset 15 and entry 19, then nothing more.
void ListBox::page(int direction) {
    const int target = direction < 0 ? std::max(0, offset_ - visible_)
                                     : std::min(offset_ + visible_, std::max(0, count_ - visible_));
    if (target == offset_) return;
    current_ = std::clamp(current_ + target - offset_, 1, count_);
    offset_ = target;
    settle(direction);
    showCurrent();
}

// Moves current_ off a separator, first in the given direction and then the other way. If there
// are only separators it stays put, and highlight() shows no bar.
void ListBox::settle(int direction) {
    if (current_ < 1 || current_ > count_ || !separator(current_)) return;
    for (int i = current_ + direction; i >= 1 && i <= count_; i += direction)
        if (!separator(i)) {
            current_ = i;
            return;
        }
    for (int i = current_ - direction; i >= 1 && i <= count_; i -= direction)
        if (!separator(i)) {
            current_ = i;
            return;
        }
}

void ListBox::letterSearch(char key) {
    if (count_ == 0) return;
    for (int n = 1; n <= count_; ++n) {
        // Starts after the current entry and wraps round, reaching the current one last, so
        // repeating a letter walks through its matches. From entry 5 of 5, n = 1 gives 5 % 5 + 1 =
        // 1.
        const int i = (current_ - 1 + n) % count_ + 1;
        const std::string& text = entry(i);
        if (text.empty()) continue;
        char first = text[0];
        if (style_.bracketSearch && first == '[') {
            // Shorter texts have no third character to compare.
            if (text.size() < 3) continue;
            first = text[2];
        }
        if (Upper(first) == Upper(key)) {
            current_ = i;
            showCurrent();
            return;
        }
    }
}

// Out of range gives an empty text, since a later call may pass fewer items than count_ was set
// from.
const std::string& ListBox::entry(int i) const {
    static const std::string empty;
    return i >= 1 && i <= static_cast<int>(items_.size()) ? items_[static_cast<size_t>(i - 1)] : empty;
}

bool ListBox::separator(int i) const {
    if (!style_.separators) return false;
    const std::string& text = entry(i);
    return !text.empty() && text[0] == kLine;
}

int ListBox::entryAt(int row) const {
    if (row < top_ || row > bottom_) return 0;
    const int i = offset_ + row - top_ + 1;
    return i <= count_ ? i : 0;
}

// The borders above and below count as inside because holding the button there scrolls. The right
// border counts only when it is the scroll bar, matching the area capture() confines the pointer
// to.
bool ListBox::insideBox(int row, int column) const {
    return row >= top_ - 1 && row <= bottom_ + 1 && column > left_ && (scrollBar_ ? column <= right_ : column < right_);
}

double ListBox::elapsed(double since) const {
    const double d = style_.now() - since;
    // The clock restarts at midnight: from 5 before it to 3 after it, the difference is negative
    // and adding the day gives 8.
    return d < 0 ? d + style_.day : d;
}

}  // namespace menus::detail
