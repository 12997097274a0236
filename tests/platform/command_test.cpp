/*
 * Starts external programs for real and checks how they are found, run and reported. RunProgram
 * and Shell suspend the terminal only around a program that was found, and FindProgram passes over
 * files planted in the data directory, which is also the current directory here. The tests rewrite
 * PATH for the whole process, so the fixture saves it before each test and puts it back
 * afterwards. Word splitting is checked without the fixture, as it touches neither files nor
 * environment.
 */
#include "platform/command.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/headless.h"
#include "tests/support/datadir.h"

namespace platform {
namespace {

class CommandTest : public support::DataDirTest {
protected:
    void SetUp() override {
        DataDirTest::SetUp();
        const char* path = std::getenv("PATH");
        // Copied at once, because a later setenv may invalidate the pointer getenv returned.
        savedPath_ = path ? path : "";
    }
    void TearDown() override {
        setenv("PATH", savedPath_.c_str(), 1);
        DataDirTest::TearDown();
    }
    std::string savedPath_;
};

TEST_F(CommandTest, RunsProgramsAroundASuspendedTerminal) {
    FakeClock clock;
    HeadlessBackend backend(clock);
    MachineScope scope(backend, clock);
    // After "sh -c" and its script, the next argument becomes $0. A second shell in between would
    // cut "arg;$(x)" at the semicolon and try to run x.
    const CommandResult ok = RunProgram("sh", {"-c", "echo $0 > ran.txt; exit 3", "arg;$(x)"});
    EXPECT_TRUE(ok.started);
    EXPECT_EQ(ok.exitCode, 3);
    EXPECT_EQ(ReadFile("ran.txt"), "arg;$(x)\n");  // arguments reach it untouched
    EXPECT_EQ(backend.suspends, 1);
    EXPECT_EQ(backend.resumes, 1);
    EXPECT_EQ(backend.presentCount(), 1);

    EXPECT_FALSE(RunProgram("no-such-program-here", {}).started);
    EXPECT_EQ(backend.suspends, 1);  // nothing to run, the screen stays

    setenv("SHELL", "/bin/true", 1);
    EXPECT_EQ(Shell("").exitCode, 0);
    EXPECT_EQ(Shell("  false  ").exitCode, 1);
}

TEST_F(CommandTest, NeverRunsAProgramOfTheDataDirectory) {
    for (const char* planted : {"BUA", "TALY15-2"}) {
        WriteFile(planted, "#!/bin/sh\necho ran > ran.txt\n");
        chmod(planted, 0700);
    }
    // An empty PATH entry means the current directory, so the leading colon, "." and dir_ name the
    // data directory three ways, all ahead of the system directories.
    setenv("PATH", (":.:" + dir_.string() + ":/usr/bin:/bin").c_str(), 1);
    EXPECT_EQ(FindProgram("BUA"), "");
    EXPECT_EQ(FindProgram("./BUA"), "");
    EXPECT_FALSE(RunProgram("BUA", {}).started);
    EXPECT_FALSE(RunProgram("TALY15-2", {}).started);
    EXPECT_FALSE(Shell("BUA").started);
    EXPECT_FALSE(std::filesystem::exists("ran.txt"));
    EXPECT_EQ(FindProgram((dir_ / "BUA").string()), (dir_ / "BUA").string());  // an absolute name is explicit
    EXPECT_EQ(FindProgram("sh"), "/usr/bin/sh");
    EXPECT_FALSE(OwnDirectory().empty());
    // A relative entry lies inside the data directory too.
    ASSERT_EQ(mkdir("sub", 0700), 0);
    WriteFile("sub/BUA", "#!/bin/sh\necho ran > ran.txt\n");
    chmod("sub/BUA", 0700);
    setenv("PATH", "sub:./sub:/usr/bin:/bin", 1);
    EXPECT_EQ(FindProgram("BUA"), "");
}

TEST(SplitWords, BlanksAndTabsOnly) {
    EXPECT_EQ(SplitWords("  lp\t-o  raw "), (std::vector<std::string>{"lp", "-o", "raw"}));
    // Quotes and semicolons are ordinary characters here, so 'c d' still splits at its blank.
    EXPECT_EQ(SplitWords("a;b 'c d'"), (std::vector<std::string>{"a;b", "'c", "d'"}));
    EXPECT_TRUE(SplitWords(" \t ").empty());
}

}  // namespace
}  // namespace platform
