#include <filesystem>

#include "tests/e2e/fixture.h"

namespace e2e {
namespace {

// A shell runs the program and says its exit status: tmux may lose the status of a program that
// ends at once.
TEST_F(EndToEnd, MissingLibraryShowsItsMessageThenSaysWhichFileWhereAndFails) {
    Tmux session("/bin/sh", data_.string(), {"-c", std::string(TALY15_PATH) + "; echo exit status $?"});
    ASSERT_TRUE(session.waitFor("exit status")) << session.screen();
    const std::string screen = session.screen();
    EXPECT_NE(screen.find("exit status 1"), std::string::npos) << screen;
    EXPECT_NE(screen.find("   There Was a Problem With The Application Library"), std::string::npos) << screen;
    EXPECT_EQ(screen.find_first_not_of(" \n"), screen.find("There"));  // nothing before it
    const std::string where = "TALY15: the form library TALY15.QSL was not found in " +
                              std::filesystem::canonical(data_).string();
    EXPECT_GT(screen.find(where), screen.find("There")) << screen;
}

}  // namespace
}  // namespace e2e
