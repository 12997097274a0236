/*
 * Runs a Machine without a screen or real time: keys come from a script, the clock moves when told
 * to, and the tests read the video memory back as text. MachineScope ties backend and clock to the
 * machine, so both are created before it. The last test checks the clock's own arithmetic and
 * texts.
 */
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

TEST(Headless, IdlePollPresentsAndAdvancesClock) {
    FakeClock clock;
    HeadlessBackend backend(clock);
    MachineScope scope(backend, clock);
    const double before = SecondsSinceMidnight(clock.now());
    scope.get().pollInput();
    EXPECT_EQ(backend.presentCount(), 1);
    // With no key waiting, the poll moves the fake clock by its idle wait, so waiting code makes
    // progress without sleeping.
    EXPECT_NEAR(SecondsSinceMidnight(clock.now()) - before, Machine::kIdleWaitMs / 1000.0, 1e-6);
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
