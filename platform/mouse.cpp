/*
 * Holds the pointer position, button bits and press counts that the back end feeds and the program
 * reads. Positions are in driver pixels; moves and changes of the limits end in clip, which keeps
 * the pointer inside its window. A button event updates both the live bits and a counter, and the
 * program empties that counter by reading it.
 */
#include "platform/mouse.h"

#include <algorithm>
#include <cstring>

namespace platform {

bool MouseDriver::reset(int screenRows) {
    if (!installed) return false;
    showCounter_ = -1;
    minX_ = 0;
    maxX_ = 80 * kCellPixels - 1;
    minY_ = 0;
    maxY_ = screenRows * kCellPixels - 1;
    // With 25 rows the pointer starts at 320, 96, inside limits of 639 and 199. The button bits
    // are kept, since a reset does not release a held button.
    state_ = State{40 * kCellPixels, (screenRows / 2) * kCellPixels, state_.buttons};
    screenMask_ = 0x77FF;
    cursorMask_ = 0x7700;
    pressCounters_ = {};
    releaseCounters_ = {};
    return true;
}

void MouseDriver::show() {
    // The counter stops at 0, so extra calls to show are not saved up; two calls to hide from 0
    // need two calls to show.
    if (showCounter_ < 0) ++showCounter_;
}

void MouseDriver::hide() { --showCounter_; }

void MouseDriver::setPosition(int x, int y) {
    state_.x = x;
    state_.y = y;
    clip();
}

MouseDriver::Presses MouseDriver::take(std::array<Counter, 3>& counters, int button) {
    Presses result{state_.buttons, 0, 0, 0};
    if (button < 0 || button > 2) return result;
    Counter& counter = counters[button];
    result.count = counter.count;
    result.x = counter.x;
    result.y = counter.y;
    // Only the count is cleared; the next call still reports the last position.
    counter.count = 0;
    return result;
}

MouseDriver::Presses MouseDriver::presses(int button) { return take(pressCounters_, button); }

MouseDriver::Presses MouseDriver::releases(int button) { return take(releaseCounters_, button); }

void MouseDriver::setHorizontalLimits(int minX, int maxX) {
    // Put in order because std::clamp in clip needs a low bound that is not above the high one.
    minX_ = std::min(minX, maxX);
    maxX_ = std::max(minX, maxX);
    clip();
}

void MouseDriver::setVerticalLimits(int minY, int maxY) {
    minY_ = std::min(minY, maxY);
    maxY_ = std::max(minY, maxY);
    clip();
}

void MouseDriver::setTextPointer(uint16_t screenMask, uint16_t cursorMask) {
    screenMask_ = screenMask;
    cursorMask_ = cursorMask;
}

int MouseDriver::stateSize() { return static_cast<int>(sizeof(Saved)); }

std::string MouseDriver::saveState() const {
    const Saved saved{state_, showCounter_, minX_, maxX_, minY_, maxY_,
                      screenMask_, cursorMask_, pressCounters_, releaseCounters_};
    std::string bytes(sizeof saved, '\0');
    std::memcpy(bytes.data(), &saved, sizeof saved);
    return bytes;
}

void MouseDriver::restoreState(const std::string& bytes) {
    if (bytes.size() < sizeof(Saved)) return;
    Saved saved;
    std::memcpy(&saved, bytes.data(), sizeof saved);
    // Position and buttons stay live: they belong to the hand on the mouse, not to the program.
    showCounter_ = saved.showCounter;
    minX_ = saved.minX;
    maxX_ = saved.maxX;
    minY_ = saved.minY;
    maxY_ = saved.maxY;
    screenMask_ = saved.screenMask;
    cursorMask_ = saved.cursorMask;
    pressCounters_ = saved.pressCounters;
    releaseCounters_ = saved.releaseCounters;
    // The live position may lie outside the restored window.
    clip();
}

void MouseDriver::feedMotion(int row, int column) {
    state_.x = column * kCellPixels;
    state_.y = row * kCellPixels;
    clip();
}

void MouseDriver::feedButton(int button, bool pressed, int row, int column) {
    // Moves first so that the counter records the clipped position; a button outside 0 to 2 still
    // moves the pointer.
    feedMotion(row, column);
    if (button < 0 || button > 2) return;
    const int bit = 1 << button;
    Counter& counter = pressed ? pressCounters_[button] : releaseCounters_[button];
    ++counter.count;
    counter.x = state_.x;
    counter.y = state_.y;
    state_.buttons = pressed ? (state_.buttons | bit) : (state_.buttons & ~bit);
}

void MouseDriver::clip() {
    state_.x = std::clamp(state_.x, minX_, maxX_);
    state_.y = std::clamp(state_.y, minY_, maxY_);
}

}  // namespace platform
