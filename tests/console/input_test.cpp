/*
 * Drives the keyboard, mouse, clock and memory-peek calls against a headless machine and checks
 * both their results and the machine's own fields. A test first builds a Screen, which owns the
 * fake clock and the backend, puts its machine in scope and resets the console state; the free
 * functions called after that work on this machine. Queued keys and clicks reach the machine
 * through a poll, made by PeekKey or directly by pollInput, so a test queues, polls and then
 * reads.
 */
#include "console/input.h"

#include <gtest/gtest.h>

#include "console/runtime.h"
#include "console/timing.h"
#include "screen.h"

namespace console {
namespace {

using platform::ExtendedKey;
using testing::Screen;

// PeekKey gives 0 for no key, the character code for a plain key and the negated scan code for an
// extended one. InKey takes the key out, as one character or as a zero byte and the scan code: F1
// has scan code 59, so it reads as -59 and then as a zero and ';', which is character 59.
TEST(Keyboard, PeekKeyPollsAndLeavesTheKeyWaiting) {
    Screen screen;
    EXPECT_EQ(PeekKey(), 0);
    screen.backend.text("a");
    screen.backend.key(ExtendedKey(platform::scan::kF1));
    EXPECT_EQ(PeekKey(), 'a');
    EXPECT_EQ(PeekKey(), 'a');
    EXPECT_EQ(InKey(), "a");
    EXPECT_EQ(PeekKey(), -59);
    EXPECT_EQ(InKey(), std::string("\0;", 2));
    EXPECT_EQ(InKey(), "");
    screen.backend.text("\xE9");
    EXPECT_EQ(PeekKey(), 0xE9);  // character codes are not negative
}

TEST(Keyboard, StuffKeysReplacesTheBuffer) {
    Screen screen;
    screen.backend.text("z");
    // The poll brings "z" into the keyboard buffer, so that StuffKeys has an old key to discard.
    screen.machine.pollInput();
    StuffKeys(std::string("ab\0H\0", 5));  // a zero without its scan code is dropped
    EXPECT_EQ(screen.machine.keyboard.size(), 3);
    EXPECT_EQ(InKey(), "a");
    EXPECT_EQ(InKey(), "b");
    EXPECT_EQ(InKey(), std::string("\0H", 2));
    EXPECT_EQ(InKey(), "");
    // The buffer holds 15 keys, so 5 of these 20 are lost.
    StuffKeys(std::string(20, 'k'));
    EXPECT_EQ(screen.machine.keyboard.size(), 15);
    StuffKeys("");
    EXPECT_EQ(screen.machine.keyboard.size(), 0);
}

// AltKeyDown does not poll but answers from the last poll: 0 while the key is still queued, -1
// once PeekKey has fetched it, 0 again after a second poll. Bit 3 of the byte at 0x40:0x17 follows
// the same state.
TEST(Keyboard, AltHeldForThePollThatDeliversIt) {
    Screen screen;
    screen.backend.key(ExtendedKey(platform::scan::AltLetterScan('F')), true);
    EXPECT_EQ(AltKeyDown(), 0);
    EXPECT_EQ(PeekKey(), -33);
    EXPECT_EQ(AltKeyDown(), -1);
    EXPECT_EQ(PeekByte(0x40, 0x17) & 8, 8);
    PeekKey();
    EXPECT_EQ(AltKeyDown(), 0);
    EXPECT_EQ(PeekByte(0x40, 0x17), 0);
}

TEST(Mouse, WithoutADriverEveryCallReturnsZeros) {
    for (const bool driver : {false, true}) {
        Screen screen(true, driver);
        int present = 1;
        if (!driver) {
            MouseReset(present);
            EXPECT_EQ(present, 0);
        }  // with a driver but no reset, the calls are just as dead
        EXPECT_EQ(MousePresent(), 0);
        screen.backend.click(5, 10);
        screen.machine.pollInput();
        screen.machine.pollInput();
        // Starting from 9 proves that the calls write zeros and do not merely leave their
        // arguments alone.
        int x = 9, y = 9, buttons = 9, status = 9, count = 9;
        MouseSetPosition(100, 100);
        MouseGetState(x, y, buttons);
        EXPECT_EQ(x + y + buttons, 0);
        MouseGetPresses(1, status, count, x, y);
        EXPECT_EQ(status + count + x + y, 0);
        EXPECT_EQ(MouseStateSize(), 0);
        std::string state(1000, '\0');
        EXPECT_EQ(MouseSaveState(state), -1);
        EXPECT_EQ(MouseRestoreState(state), -1);
        MouseShow();
        EXPECT_FALSE(screen.machine.mouse.pointerVisible());
    }
}

// Clicks are queued as a 1-based row and column, but the mouse calls report pixels, 8 to a cell:
// row 5, column 10 gives y = (5 - 1) * 8 = 32 and x = (10 - 1) * 8 = 72.
TEST(Mouse, StatePressesAndWindowInDriverPixels) {
    Screen screen;
    int present = 0;
    MouseReset(present);
    EXPECT_EQ(present, -1);
    EXPECT_EQ(MousePresent(), -1);
    screen.backend.click(5, 10);
    screen.machine.pollInput();
    screen.machine.pollInput();
    int status, count, x, y, buttons;
    MouseGetPresses(1, status, count, x, y);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(x, 72);
    EXPECT_EQ(y, 32);
    EXPECT_EQ(status, 0);  // released again
    // Reading the presses also clears their count, so the same click is not reported twice.
    MouseGetPresses(1, status, count, x, y);
    EXPECT_EQ(count, 0);
    MouseGetPresses(4, status, count, x, y);
    EXPECT_EQ(count + x + y, 0);

    MouseSetPosition(80, 40);
    MouseGetState(x, y, buttons);
    EXPECT_EQ(x, 80);
    EXPECT_EQ(y, 40);
    // The window is given as top, left, bottom, right in cells, and positions are clamped to it in
    // pixels: column 3 to 20 is x 16 to 152, row 2 to 10 is y 8 to 72.
    MouseSetWindow(2, 3, 10, 20);
    MouseSetPosition(0, 0);
    MouseGetState(x, y, buttons);
    EXPECT_EQ(x, 16);
    EXPECT_EQ(y, 8);
    MouseSetPosition(1000, 1000);
    MouseGetState(x, y, buttons);
    EXPECT_EQ(x, 152);
    EXPECT_EQ(y, 72);
    // Times 8, these edges no longer fit an int; the call only has to return.
    MouseSetWindow(-2147483647, -2147483647, 2147483647, 2147483647);
}

// For each colour -1 keeps, -2 inverts and another value replaces. In 0x1E41 the foreground E
// inverts over four bits to 1 and the background 1 over three bits to 6, giving 0x6141; the blink
// bit and the character 0x41 stay.
TEST(Mouse, TextPointerKeepsInvertsOrReplacesEachColour) {
    const struct {
        int foreground, background;
        platform::Cell under, shown;
    } cases[] = {
        {-1, -1, 0x1E41, 0x1E41},
        {-2, -2, 0x1E41, 0x6141},
        {-2, -1, 0x9E41, 0x9141},  // blink stays
        {4, 2, 0x1E41, 0x2441},
        {4, 2, 0x9E41, 0xA441},
        {-1, 7, 0x1E41, 0x7E41},
    };
    for (const auto& c : cases) {
        Screen screen;
        int present = 0;
        MouseReset(present);
        MouseSetTextPointer(c.foreground, c.background);
        EXPECT_EQ(screen.machine.mouse.pointerCell(c.under), c.shown) << c.foreground << " " << c.background;
    }
}

TEST(Mouse, SaveAndRestoreTheDriverState) {
    Screen screen;
    int present = 0;
    MouseReset(present);
    MouseShow();
    const int size = MouseStateSize();
    ASSERT_GT(size, 0);
    std::string shortBuffer(static_cast<size_t>(size - 1), '\0');
    EXPECT_EQ(MouseSaveState(shortBuffer), -1);
    // The five extra bytes must survive, since a save writes no more than MouseStateSize() bytes.
    std::string saved(static_cast<size_t>(size) + 5, '*');
    EXPECT_EQ(MouseSaveState(saved), 0);
    EXPECT_EQ(saved.substr(static_cast<size_t>(size)), "*****");
    // Both visibility and pointer colours are changed here, so the restore has to bring back each
    // of them.
    MouseHide();
    MouseSetTextPointer(1, 1);
    ASSERT_FALSE(screen.machine.mouse.pointerVisible());
    EXPECT_EQ(MouseRestoreState(saved), 0);
    EXPECT_TRUE(screen.machine.mouse.pointerVisible());
    EXPECT_EQ(screen.machine.mouse.pointerCell(0x1E41), (0x1E41 & 0x77FF) ^ 0x7700);  // the reset's pointer again
    EXPECT_EQ(MouseRestoreState(shortBuffer), -1);
}

TEST(Runtime, ScreenAndCursor) {
    Screen screen;
    screen.pattern();
    Locate(7, 12);
    // The pattern left attribute 0xCF in the last cell, so finding 0x07 there shows that the whole
    // screen was cleared.
    ClearScreen();
    EXPECT_EQ(screen.chars(1, 1, 80), std::string(80, ' '));
    EXPECT_EQ(screen.attr(25, 80), 0x07);
    EXPECT_EQ(CursorRow(), 1);
    EXPECT_EQ(CursorColumn(), 1);
    Locate(7, 12);
    // Locate counts from 1 and clamps to the screen, while the machine's cursor counts from 0.
    EXPECT_EQ(screen.machine.video.cursor.row, 6);
    EXPECT_EQ(screen.machine.video.cursor.column, 11);
    Locate(99, -4);
    EXPECT_EQ(CursorRow(), 25);
    EXPECT_EQ(CursorColumn(), 1);
    SetCursorVisible(0);
    EXPECT_FALSE(screen.machine.video.cursor.visible);
    SetCursorVisible(-1);
    EXPECT_TRUE(screen.machine.video.cursor.visible);
    SetCursorShape(0, 7);
    EXPECT_EQ(screen.machine.video.cursor.startLine, 0);
    EXPECT_EQ(screen.machine.video.cursor.endLine, 7);
}

TEST(Runtime, ClockAndSound) {
    Screen screen;
    screen.clock.set({2024, 2, 29, 13, 5, 9, 500});
    EXPECT_DOUBLE_EQ(Timer(), 13 * 3600 + 5 * 60 + 9.5);
    EXPECT_EQ(DateString(), "02-29-2024");
    EXPECT_EQ(TimeString(), "13:05:09");
    Beep();
    EXPECT_EQ(screen.backend.bells, 1);
    // A string with notes rings the bell once, not once per note.
    Play("MBL6403AFA");
    EXPECT_EQ(screen.backend.bells, 2);
    Play("MB");  // no note: silence
    Play("");
    EXPECT_EQ(screen.backend.bells, 2);
}

TEST(Timing, TicksAndWaits) {
    Screen screen;
    screen.clock.set({2024, 1, 2, 12, 0, 0, 0});
    EXPECT_EQ(TickCount(), static_cast<int32_t>(platform::TicksSinceMidnight(screen.clock.now())));
    EXPECT_EQ(TickCount(), 786520);  // noon: half the day's ticks
    const int32_t before = TickCount();
    WaitTicks(3);
    EXPECT_EQ(TickCount(), before + 3);
    WaitTicks(0);
    WaitTicks(-5);
    EXPECT_EQ(TickCount(), before + 3);

    const double start = Timer();
    // A tick is 86400 s / 1573040, about 54.9 ms.
    Delay(44, CalibrateDelay());  // 44 units are one tick
    EXPECT_NEAR((Timer() - start) * 1000.0, 54.9, 1.0);
    const double later = Timer();
    Delay(0, CalibrateDelay());
    Delay(10, 43);  // a calibration below one turn per unit waits nothing
    EXPECT_EQ(Timer(), later);
}

TEST(Timing, PeekByteReadsTheBiosDataArea) {
    for (const bool colour : {true, false}) {
        Screen screen(colour);
        // The word at 0x40:0x63 is the display controller's port, 0x3D4 for colour and 0x3B4 for
        // mono, low byte first.
        EXPECT_EQ(PeekByte(0x40, 0x63), colour ? 0xD4 : 0xB4);
        EXPECT_EQ(PeekByte(0x40, 0x64), 0x03);
        EXPECT_EQ(PeekByte(0x40, 0x84), 24);
        screen.machine.video.setRows(43);
        EXPECT_EQ(PeekByte(0x40, 0x84), 42);
        // Segment 0 with offset 0x484 is the same address as 0x40 * 16 + 0x84.
        EXPECT_EQ(PeekByte(0, 0x484), 42);  // the same byte through another segment
        EXPECT_EQ(PeekByte(0x40, 0x10), 0);
        EXPECT_EQ(PeekByte(0xB800, 0), 0);
    }
}

}  // namespace
}  // namespace console
