#include "platform/headless.h"

#include <gtest/gtest.h>

namespace platform {

TEST(Headless, ScriptedKeysArriveOnePerPoll) {
    FakeClock clock;
    HeadlessBackend backend(clock);
    MachineScope scope(backend, clock);
    Machine& m = scope.get();
    backend.text("ab");
    backend.key(ExtendedKey(scan::kF10));
    m.pollInput();
    EXPECT_EQ(m.keyboard.size(), 1);
    m.pollInput();
    m.pollInput();
    EXPECT_EQ(m.keyboard.size(), 3);
    EXPECT_EQ(m.keyboard.read()->character, 'a');
    EXPECT_EQ(m.keyboard.read()->character, 'b');
    EXPECT_EQ(*m.keyboard.read(), ExtendedKey(68));
}

// The fake clock moves by what each idle poll sleeps: until the clock is due when the screen
// only changes on its own, briefly while something runs on the clock.
TEST(Headless, IdlePollSleepsUntilTheClockIsDue) {
    FakeClock clock;
    HeadlessBackend backend(clock);
    MachineScope scope(backend, clock);
    Machine& m = scope.get();
    const auto slept = [&] {
        const double before = SecondsSinceMidnight(clock.now());
        m.pollInput();
        return static_cast<int>((SecondsSinceMidnight(clock.now()) - before) * 1000.0 + 0.5);
    };
    EXPECT_EQ(slept(), Machine::kClockPeriodMs);
    EXPECT_EQ(backend.presentCount(), 1);
    // The clock redraws after the wake-up: the next one is a period after it.
    m.video.at(23, 70) = MakeCell('1', 0x4E);
    clock.advanceMilliseconds(3);
    EXPECT_EQ(slept(), Machine::kClockPeriodMs - 3);
    // Due, and nothing redrew (its rounding): look again soon, then give up on it.
    int shortSleeps = 0;
    while (slept() == Machine::kIdleWaitMs) ++shortSleeps;
    EXPECT_EQ(shortSleeps, Machine::kClockLateMs / Machine::kIdleWaitMs);
    EXPECT_EQ(slept(), Machine::kClockPeriodMs);
    // A mouse button held: list boxes repeat by the clock.
    backend.mouseButton(0, true, 5, 5);
    m.pollInput();
    EXPECT_EQ(slept(), Machine::kIdleWaitMs);
    backend.mouseButton(0, false, 5, 5);
    m.pollInput();
    EXPECT_EQ(slept(), Machine::kClockPeriodMs);
}

TEST(Headless, AltHoldsForThePollThatDeliversIt) {
    FakeClock clock;
    HeadlessBackend backend(clock);
    MachineScope scope(backend, clock);
    Machine& m = scope.get();
    // The second argument marks Alt as held; the next poll without such a key releases it.
    backend.key(ExtendedKey(scan::AltLetterScan('f')), true);
    m.pollInput();
    EXPECT_TRUE(m.keyboard.altDown);
    m.pollInput();
    EXPECT_FALSE(m.keyboard.altDown);
}

TEST(Headless, ExhaustedScriptThrowsInsteadOfHanging) {
    FakeClock clock;
    HeadlessBackend backend(clock);
    // Five idle polls are allowed before the backend throws, which ends a loop waiting for a key
    // that is not in the script.
    backend.idleLimit = 5;
    MachineScope scope(backend, clock);
    EXPECT_THROW(
        for (;;) scope.get().pollInput(), ScriptExhausted);
}

TEST(Headless, ScreenTextShowsCp437Glyphs) {
    FakeClock clock;
    HeadlessBackend backend(clock);
    MachineScope scope(backend, clock);
    Machine& m = scope.get();
    m.video.at(0, 0) = MakeCell(201, 0x1F);
    m.video.at(0, 1) = MakeCell(3, 0x1F);
    m.video.at(0, 2) = MakeCell('A', 0x1F);
    // RowText counts rows from 1, while video.at counts from 0. The two symbols take three UTF-8
    // bytes each, so 7 bytes cover three cells.
    EXPECT_EQ(HeadlessBackend::RowText(m, 1).substr(0, 7), "╔♥A");
    EXPECT_EQ(HeadlessBackend::AttributeAt(m, 1, 1), 0x1F);
}

TEST(Clock, TicksAndTexts) {
    const LocalTime noon{2026, 12, 22, 12, 0, 0, 0};
    EXPECT_EQ(TicksSinceMidnight(noon), kTicksPerDay / 2);
    EXPECT_EQ(DateText(noon), "12-22-2026");
    EXPECT_EQ(TimeText({2026, 1, 2, 3, 4, 5, 0}), "03:04:05");
    FakeClock clock({2026, 12, 31, 23, 59, 59, 900});
    // 59.900 s plus 200 ms is 60.100 s: the carry runs through minute, hour, day and month into
    // the year.
    clock.advanceMilliseconds(200);
    EXPECT_EQ(DateText(clock.now()), "01-01-2027");
    EXPECT_EQ(clock.now().millisecond, 100);
}

}  // namespace platform
