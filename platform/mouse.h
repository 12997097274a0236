#pragma once
// The mouse driver (interrupt 33h) rebuilt: state fed by the back end, read by the program.
#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/video.h"

namespace platform {

class MouseDriver {
public:
    static constexpr int kCellPixels = 8;  // a text cell is 8 × 8 driver pixels

    struct State {
        int x = 0, y = 0;
        int buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle
    };
    struct Presses {
        int buttons = 0;  // current button bits
        int count = 0;    // presses (or releases) since the last call for that button
        int x = 0, y = 0;  // position of the last one
    };

    // Whether the terminal reports the mouse at all; set by the back end.
    bool installed = false;

    // Function 00h: true when a driver answered. Pointer hidden, centred, full-screen window.
    bool reset(int screenRows);
    void show();  // 01h
    void hide();  // 02h
    bool pointerVisible() const { return installed && showCounter_ >= 0; }
    State state() const { return state_; }                // 03h
    void setPosition(int x, int y);                       // 04h
    Presses presses(int button);                          // 05h; button 0 left, 1 right, 2 middle
    Presses releases(int button);                         // 06h
    void setHorizontalLimits(int minX, int maxX);         // 07h
    void setVerticalLimits(int minY, int maxY);           // 08h
    void setTextPointer(uint16_t screenMask, uint16_t cursorMask);  // 0Ah, software pointer
    Cell pointerCell(Cell under) const { return static_cast<Cell>((under & screenMask_) ^ cursorMask_); }
    static int stateSize();                               // 15h
    std::string saveState() const;                        // 16h
    void restoreState(const std::string& saved);          // 17h

    int row() const { return state_.y / kCellPixels; }     // 0-based cell of the pointer
    int column() const { return state_.x / kCellPixels; }

    // Events from the back end, in cell coordinates (0-based).
    void feedMotion(int row, int column);
    void feedButton(int button, bool pressed, int row, int column);
    // Wheel steps: positive towards the user (down the page), negative away.
    void feedWheel(int steps) { wheel_ += steps; }
    // The steps since the last call, as the wheel drivers count them.
    int takeWheel() { return std::exchange(wheel_, 0); }

private:
    struct Counter {
        int count = 0;
        int x = 0, y = 0;
    };
    struct Saved {
        State state;
        int showCounter;
        int minX, maxX, minY, maxY;
        uint16_t screenMask, cursorMask;
        std::array<Counter, 3> pressCounters, releaseCounters;
    };
    // The count since the last call for one button, which starts again from 0.
    Presses take(std::array<Counter, 3>& counters, int button);
    void clip();

    State state_;
    int showCounter_ = -1;
    int minX_ = 0, maxX_ = 639, minY_ = 0, maxY_ = 199;
    uint16_t screenMask_ = 0x77FF, cursorMask_ = 0x7700;
    std::array<Counter, 3> pressCounters_{}, releaseCounters_{};
    int wheel_ = 0;
};

}  // namespace platform
