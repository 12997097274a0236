/*
 * Turns the machine's keyboard buffer and mouse driver into plain integers and strings. MouseReset
 * has to come first: it stores in the shared module state whether a driver answered, and the other
 * mouse calls test that flag and otherwise do nothing or return their empty result. Flags come
 * back as -1 or 0, and text cells are converted to driver pixels here.
 */
#include "console/input.h"

#include <algorithm>

#include "console/state.h"
#include "platform/machine.h"

namespace console {

namespace {

platform::Machine& Machine() { return platform::machine(); }
bool Present() { return detail::State().mousePresent != 0; }

// Text rows and columns are 8 driver pixels each way.
constexpr int kCellWidth = platform::MouseDriver::kCellPixels;
constexpr int kCellHeight = platform::MouseDriver::kCellPixels;

// The pointer's masks act on the cell word: character in the low byte, then foreground bits
// 8..11, background bits 12..14, blink bit 15.
constexpr uint16_t kForeground = 0x0F00, kBackground = 0x7000;

}  // namespace

int AltKeyDown() { return Machine().keyboard.altDown ? -1 : 0; }

int PeekKey() {
    platform::Machine& machine = Machine();
    // Fresh input is fetched first, so a loop that only peeks still sees new keys.
    machine.pollInput();
    const auto key = machine.keyboard.peek();
    if (!key) return 0;
    // The sign separates the two kinds: an extended key with scan code 72 gives -72, the letter H
    // gives 72.
    return key->extended() ? -key->scan : key->character;
}

bool KeyWaiting() { return !Machine().keyboard.empty(); }

void StuffKeys(const std::string& keys) {
    platform::KeyboardBuffer& buffer = Machine().keyboard;
    buffer.clear();
    for (size_t i = 0; i < keys.size(); ++i) {
        const auto character = static_cast<uint8_t>(keys[i]);
        platform::BiosKey key = platform::CharKey(character);
        if (character == 0) {
            if (i + 1 == keys.size()) break;  // a zero without its scan code
            // The index moves on here, so the scan code is not stuffed again as a character of its
            // own.
            key = platform::ExtendedKey(static_cast<uint8_t>(keys[++i]));
        }
        // When the buffer takes no more, the keys already pushed stay and the rest are dropped.
        if (!buffer.push(key)) break;
    }
}

void MouseReset(int& present) {
    platform::Machine& machine = Machine();
    present = machine.mouse.reset(machine.video.rows()) ? -1 : 0;
    detail::State().mousePresent = present;
}

int MousePresent() { return detail::State().mousePresent; }

void MouseShow() {
    if (Present()) Machine().mouse.show();
}

void MouseHide() {
    if (Present()) Machine().mouse.hide();
}

void MouseGetState(int& x, int& y, int& buttons) {
    x = y = buttons = 0;
    if (!Present()) return;
    const auto state = Machine().mouse.state();
    x = state.x;
    y = state.y;
    // Only the three button bits are passed on.
    buttons = state.buttons & 7;
}

void MouseGetPresses(int button, int& status, int& count, int& x, int& y) {
    status = count = x = y = 0;
    // Buttons count from 1 here and from 0 in the driver; any other number leaves the four results
    // at 0.
    if (!Present() || button < 1 || button > 3) return;
    const auto presses = Machine().mouse.presses(button - 1);
    status = presses.buttons & 7;
    count = presses.count;
    x = presses.x;
    y = presses.y;
}

int MouseGetWheel() { return Present() ? Machine().mouse.takeWheel() : 0; }

void MouseSetWindow(int top, int left, int bottom, int right) {
    if (!Present()) return;
    // Far-off cells are as good as the screen's edge; bounding them keeps the products small.
    const auto pixels = [](int cell, int size) { return (std::clamp(cell, -4096, 4096) - 1) * size; };
    // Column 80 becomes (80 - 1) * 8 = 632, the first pixel of that cell.
    auto& mouse = Machine().mouse;
    mouse.setHorizontalLimits(pixels(left, kCellWidth), pixels(right, kCellWidth));
    mouse.setVerticalLimits(pixels(top, kCellHeight), pixels(bottom, kCellHeight));
}

void MouseSetPosition(int x, int y) {
    if (Present()) Machine().mouse.setPosition(x, y);
}

void MouseSetTextPointer(int foreground, int background) {
    if (!Present()) return;
    // The character and the blink bit always stay; each colour is kept, inverted or replaced.
    uint16_t screenMask = 0x80FF, cursorMask = 0;
    // The driver ANDs the cell with the screen mask, then XORs it with the cursor mask. Foreground
    // -2 with background 4 gives masks 0x8FFF and 0x4F00: the foreground bits are kept and
    // flipped, the background bits cleared and set to 4.
    if (foreground == -1 || foreground == -2) {
        screenMask |= kForeground;
        if (foreground == -2) cursorMask |= kForeground;
    } else {
        cursorMask |= static_cast<uint16_t>((foreground & 15) << 8);
    }
    if (background == -1 || background == -2) {
        screenMask |= kBackground;
        if (background == -2) cursorMask |= kBackground;
    } else {
        cursorMask |= static_cast<uint16_t>((background & 7) << 12);
    }
    Machine().mouse.setTextPointer(screenMask, cursorMask);
}

int MouseStateSize() { return Present() ? platform::MouseDriver::stateSize() : 0; }

int MouseSaveState(std::string& buffer) {
    const size_t size = static_cast<size_t>(MouseStateSize());
    // A size of 0 means no mouse, so this one test covers both failures.
    if (size == 0 || buffer.size() < size) return -1;
    // Only the front of the buffer is overwritten; bytes beyond the state stay as they were.
    buffer.replace(0, size, Machine().mouse.saveState());
    return 0;
}

int MouseRestoreState(const std::string& buffer) {
    const size_t size = static_cast<size_t>(MouseStateSize());
    if (size == 0 || buffer.size() < size) return -1;
    Machine().mouse.restoreState(buffer.substr(0, size));
    return 0;
}

}  // namespace console
