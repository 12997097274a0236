#include "platform/music.h"

#include <gtest/gtest.h>

#include "platform/headless.h"

namespace platform {
namespace {

TEST(MusicPlayer, WarningTuneKeepsTheLowByteOfTheLength) {
    MusicPlayer player;
    EXPECT_TRUE(player.play("MB").empty());
    EXPECT_TRUE(player.background());
    const auto notes = player.play("L6403AFA");
    EXPECT_EQ(player.length(), 3);  // 6403 = 25 × 256 + 3
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0].number, 58);
    EXPECT_DOUBLE_EQ(notes[0].frequency, 440.0);
    EXPECT_EQ(notes[1].number, 54);  // F below that A
    EXPECT_EQ(notes[2].number, 58);
    // A third of a whole note at 120 beats a minute is 667 ms, of which seven eighths sound.
    EXPECT_EQ(notes[0].milliseconds + notes[0].restMilliseconds, 667);
    EXPECT_EQ(notes[0].milliseconds, 583);
}

TEST(MusicPlayer, CommandsAndTheirLimits) {
    MusicPlayer player;
    auto notes = player.play("O2 C# D- E4. P8 N0 >C <<G T300 O9 L0 ML C xyz");
    ASSERT_EQ(notes.size(), 8u);
    EXPECT_EQ(notes[0].number, 2 * 12 + 1 + 1);
    EXPECT_EQ(notes[1].number, 2 * 12 + 1 + 1);
    EXPECT_EQ(notes[2].milliseconds + notes[2].restMilliseconds, 750);  // dotted quarter
    EXPECT_EQ(notes[3].number, 0);
    EXPECT_EQ(notes[3].restMilliseconds, 250);
    EXPECT_EQ(notes[4].number, 0);  // N0 is a pause
    EXPECT_EQ(notes[5].number, 3 * 12 + 1);
    EXPECT_EQ(notes[6].number, 1 * 12 + 7 + 1);
    // Out-of-range tempo, octave and length are ignored.
    EXPECT_EQ(player.tempo(), 120);
    EXPECT_EQ(player.octave(), 1);
    EXPECT_EQ(player.length(), 4);
    EXPECT_EQ(notes[7].restMilliseconds, 0);   // legato sounds the whole note
    EXPECT_EQ(player.play("MS C").front().milliseconds, 375);  // staccato: six eighths of 500
    // At most five digits belong to a number.
    player.play("L1234567");
    EXPECT_EQ(player.length(), 57);  // 12345 has low byte 57; the digits 67 that follow are skipped
}

TEST(MusicPlayer, MachineRingsTheBellOnceAndNeverWaits) {
    FakeClock clock;
    HeadlessBackend backend(clock);
    MachineScope scope(backend, clock);
    Machine& m = scope.get();
    const auto before = clock.now();
    EXPECT_EQ(m.play("MBL6403AFA").size(), 3u);
    EXPECT_EQ(backend.bells, 1);
    EXPECT_EQ(clock.now().second, before.second);
    m.play("P4");  // a pause alone is silent
    EXPECT_EQ(backend.bells, 1);
    m.soundOn = false;
    m.play("A");
    EXPECT_EQ(backend.bells, 1);
}

}  // namespace
}  // namespace platform
