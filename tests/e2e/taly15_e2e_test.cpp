#include <filesystem>

#include "tests/e2e/fixture.h"

namespace e2e {
namespace {

TEST_F(EndToEnd, MissingLibraryShowsItsMessageThenSaysWhichFileWhereAndFails) {
    Tmux session(TALY15_PATH, data_.string());
    ASSERT_TRUE(session.waitForExit());
    EXPECT_EQ(session.exitStatus(), 1);
    const std::string screen = session.screen();
    EXPECT_NE(screen.find("   There Was a Problem With The Application Library"), std::string::npos) << screen;
    EXPECT_EQ(screen.find_first_not_of(" \n"), screen.find("There"));  // nothing before it
    const std::string where = "TALY15: the form library TALY15.QSL was not found in " +
                              std::filesystem::canonical(data_).string();
    EXPECT_GT(screen.find(where), screen.find("There")) << screen;
}

}  // namespace
}  // namespace e2e
