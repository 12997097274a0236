#include "platform/dirlock.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/support/datadir.h"

extern char** environ;

namespace platform {
namespace {

constexpr const char* kChildVariable = "VERDIMO_DIRLOCK_CHILD";

// Run as a program of its own by the tests below: the exit code is what locking gave it.
TEST(DirLockChild, ExitsWithWhatLockingGave) {
    if (!std::getenv(kChildVariable)) GTEST_SKIP() << "only run as the child of the lock tests";
    std::string problem;
    std::_Exit(static_cast<int>(LockDataDirectory(problem)));
}

class DirLock : public support::DataDirTest {
protected:
    void TearDown() override {
        UnlockDataDirectory();
        ::unsetenv(kLockHandoverVariable);
        support::DataDirTest::TearDown();
    }

    // This test program started again in the data directory, as TALY15 starts TALY15-2.
    static LockResult Child() {
        ::setenv(kChildVariable, "1", 1);
        char self[] = "/proc/self/exe";
        char filter[] = "--gtest_filter=DirLockChild.ExitsWithWhatLockingGave";
        char* argv[] = {self, filter, nullptr};
        posix_spawn_file_actions_t quiet;  // its own test report is of no interest
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const int error = ::posix_spawn(&pid, self, &quiet, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&quiet);
        ::unsetenv(kChildVariable);
        EXPECT_EQ(error, 0);
        int status = 0;
        EXPECT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status));
        return static_cast<LockResult>(WEXITSTATUS(status));
    }
};

TEST_F(DirLock, ASecondProgramIsRefusedUnlessTheLockIsHandedOn) {
    std::string problem;
    ASSERT_EQ(LockDataDirectory(problem), LockResult::Taken) << problem;
    EXPECT_EQ(Child(), LockResult::InUse);
    {
        LockHandover handover;
        EXPECT_EQ(Child(), LockResult::Handed);
    }
    EXPECT_EQ(std::getenv(kLockHandoverVariable), nullptr);
    EXPECT_EQ(Child(), LockResult::InUse) << "the lock stays with the program that handed it on";
    UnlockDataDirectory();
    EXPECT_EQ(Child(), LockResult::Taken);
}

TEST_F(DirLock, AHandoverNamingAnyOtherDescriptorIsNotTrusted) {
    std::string problem;
    ASSERT_EQ(LockDataDirectory(problem), LockResult::Taken) << problem;
    const int other = ::open("OTHER.DB", O_RDWR | O_CREAT, 0600);  // inherited, but not the lock file
    ASSERT_GE(other, 0);
    for (const std::string& value : std::vector<std::string>{std::to_string(other), "0", "x", "-1", ""}) {
        SCOPED_TRACE(value);
        ::setenv(kLockHandoverVariable, value.c_str(), 1);
        EXPECT_EQ(Child(), LockResult::InUse);
    }
    ::close(other);
}

TEST_F(DirLock, TheLockFileIsFoundInAnyLetterCase) {
    WriteFile("taly15.lck", "");
    std::string problem;
    ASSERT_EQ(LockDataDirectory(problem), LockResult::Taken) << problem;
    EXPECT_FALSE(std::filesystem::exists("TALY15.LCK"));
    EXPECT_EQ(Child(), LockResult::InUse);
}

// A directory that cannot be written, and so holds no lock file, is said to be read-only, not
// to lack its lock file.
TEST_F(DirLock, ADirectoryThatCannotBeWrittenIsToldApart) {
    // Root writes into any folder whose permissions forbid it, but not into /sys.
    const bool root = ::geteuid() == 0;
    if (root) std::filesystem::current_path("/sys");
    else std::filesystem::permissions(dir_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    std::string problem;
    const LockResult result = LockDataDirectory(problem);
    if (root) std::filesystem::current_path(dir_);
    else std::filesystem::permissions(dir_, std::filesystem::perms::owner_all);
    EXPECT_EQ(result, LockResult::ReadOnly) << problem;
    EXPECT_EQ(problem.find("No such file"), std::string::npos) << problem;
}

}  // namespace
}  // namespace platform
