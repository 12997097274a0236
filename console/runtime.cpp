/*
 * Carries out screen, keyboard, sound and clock statements directly on the current machine. Rows
 * and columns are 1-based for callers and 0-based in the video state, and the conversion happens
 * here. Both key calls look for new input and then take one key out of the buffer through ReadKey.
 */
#include "console/runtime.h"

#include <algorithm>

#include "platform/machine.h"

namespace console {

namespace {
platform::Machine& Machine() { return platform::machine(); }

std::string ReadKey(platform::Machine& machine) {
    const auto key = machine.keyboard.read();
    if (!key) return {};
    // The braces build a string of two characters, so the leading zero byte is kept and the length
    // tells an extended key from a plain one.
    if (key->extended()) return std::string{'\0', static_cast<char>(key->scan)};
    return std::string(1, static_cast<char>(key->character));
}
}  // namespace

std::string InKey() {
    platform::Machine& machine = Machine();
    machine.pollInput();
    return ReadKey(machine);
}

std::string InKeyWhileWorking() {
    platform::Machine& machine = Machine();
    machine.present();
    // Cleared before the pump, so an Alt seen earlier does not linger in AltKeyDown.
    machine.keyboard.altDown = false;
    machine.backend().pumpInput(machine, 0);
    return ReadKey(machine);
}

void ClearScreen() {
    auto& video = Machine().video;
    video.clear(0x07);
    video.cursor.row = 0;
    video.cursor.column = 0;
}

void Locate(int row, int column) {
    auto& video = Machine().video;
    // Row 0 goes to the top line and row 99 to the bottom one.
    video.cursor.row = std::clamp(row, 1, video.rows()) - 1;
    video.cursor.column = std::clamp(column, 1, video.columns()) - 1;
}

int CursorRow() { return Machine().video.cursor.row + 1; }
int CursorColumn() { return Machine().video.cursor.column + 1; }

void SetCursorVisible(int visible) { Machine().video.cursor.visible = visible != 0; }

void SetCursorShape(int startLine, int endLine) {
    auto& cursor = Machine().video.cursor;
    // Scan lines keep their low five bits, so 32 becomes 0.
    cursor.startLine = startLine & 31;
    cursor.endLine = endLine & 31;
}

void Beep() { Machine().backend().bell(); }

void Play(const std::string& music) { Machine().play(music); }

void SetSound(bool on) { Machine().soundOn = on; }

double Timer() { return platform::SecondsSinceMidnight(Machine().now()); }
std::string DateString() { return platform::DateText(Machine().now()); }
std::string TimeString() { return platform::TimeText(Machine().now()); }

}  // namespace console
