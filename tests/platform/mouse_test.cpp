/*
 * Feeds button and motion events in text cells, row first, and checks what a program asking the
 * driver would see: positions in units of 8 per cell, press and release counts, and pointer
 * visibility. Each test sets installed and calls reset first, except the last, which shows what
 * happens without a driver.
 */
#include "platform/mouse.h"

#include <gtest/gtest.h>

namespace platform {

TEST(MouseDriver, ShowHideCounterNeverShowsAboveZero) {
    MouseDriver mouse;
    mouse.installed = true;
    ASSERT_TRUE(mouse.reset(25));
    EXPECT_FALSE(mouse.pointerVisible());
    mouse.show();
    mouse.show();  // a second show does not need a second hide
    EXPECT_TRUE(mouse.pointerVisible());
    mouse.hide();
    EXPECT_FALSE(mouse.pointerVisible());
    mouse.hide();
    // Two hides are outstanding, so the first show only cancels one of them and the second brings
    // the pointer back.
    mouse.show();
    EXPECT_FALSE(mouse.pointerVisible());
    mouse.show();
    EXPECT_TRUE(mouse.pointerVisible());
}

TEST(MouseDriver, PressCountsAndLastPositionPerButton) {
    MouseDriver mouse;
    mouse.installed = true;
    mouse.reset(25);
    mouse.feedButton(0, true, 4, 9);
    mouse.feedButton(0, false, 4, 9);
    mouse.feedButton(0, true, 5, 10);
    const auto left = mouse.presses(0);
    EXPECT_EQ(left.count, 2);
    // Column 10 and row 5 times 8 give 80 and 40. The button bit is set because the second press
    // has not been released.
    EXPECT_EQ(left.x, 80);
    EXPECT_EQ(left.y, 40);
    EXPECT_EQ(left.buttons, 1);
    EXPECT_EQ(mouse.presses(0).count, 0);  // counted since the last call
    EXPECT_EQ(mouse.presses(1).count, 0);
    EXPECT_EQ(mouse.releases(0).count, 1);
}

TEST(MouseDriver, WindowConfinesPointerAndStateRestores) {
    MouseDriver mouse;
    mouse.installed = true;
    mouse.reset(25);
    const std::string saved = mouse.saveState();
    mouse.setHorizontalLimits(80, 160);
    mouse.setVerticalLimits(16, 32);
    // Cell (24, 79) would be x 632, y 192, and is pulled back to the far corner of the window.
    mouse.feedMotion(24, 79);
    EXPECT_EQ(mouse.state().x, 160);
    EXPECT_EQ(mouse.state().y, 32);
    mouse.feedButton(1, true, 0, 0);
    mouse.restoreState(saved);
    EXPECT_EQ(mouse.presses(1).count, 0);  // the press came after the save
    mouse.feedMotion(24, 79);
    // The full width is reachable again, so the saved state includes the limits.
    EXPECT_EQ(mouse.state().x, 79 * 8);
    EXPECT_EQ(static_cast<int>(saved.size()), MouseDriver::stateSize());
}

TEST(MouseDriver, WithoutDriverResetFails) {
    MouseDriver mouse;
    EXPECT_FALSE(mouse.reset(25));
    mouse.show();
    EXPECT_FALSE(mouse.pointerVisible());
}

}  // namespace platform
