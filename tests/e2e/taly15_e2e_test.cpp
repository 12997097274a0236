/*
 * Starts the program in an empty data directory, where it must end by itself with status 0 and
 * leave only its library message on the screen.
 */
#include "tests/e2e/fixture.h"

namespace e2e {
namespace {

TEST_F(EndToEnd, MissingLibraryShowsOnlyItsMessage) {
    Tmux session(TALY15_PATH, data_.string());
    ASSERT_TRUE(session.waitForExit());
    EXPECT_EQ(session.exitStatus(), 0);
    const std::string screen = session.screen();
    EXPECT_NE(screen.find("   There Was a Problem With The Application Library"), std::string::npos) << screen;
    EXPECT_EQ(screen.find_first_not_of(" \n"), screen.find("There"));  // nothing else was shown
}

}  // namespace
}  // namespace e2e
