#include "platform/dirlock.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/lockfile.h"
#include "tests/support/datadir.h"

extern char** environ;

namespace platform {
namespace {

constexpr const char* kChildVariable = "VERDIMO_DIRLOCK_CHILD";  // "shared" or "exclusive", ":hold" to keep it
constexpr int kReportFd = 50;                                    // the child's report to the test

// Run as a program of its own by the tests below: takes the lock as CHILD, reports the result
// and the problem on one line, and with ":hold" keeps the lock until its standard input closes.
TEST(DirLockChild, ReportsWhatLockingGave) {
    const char* mode = std::getenv(kChildVariable);
    if (!mode) GTEST_SKIP() << "only run as the child of the lock tests";
    const std::string_view text(mode);
    const DirectoryUse use = text.rfind("exclusive", 0) == 0 ? DirectoryUse::Exclusive : DirectoryUse::Shared;
    std::string problem;
    const LockResult result = LockDataDirectory(use, "CHILD", problem);
    const std::string report = std::to_string(static_cast<int>(result)) + " " + problem + "\n";
    if (::write(kReportFd, report.data(), report.size()) < 0) std::_Exit(1);
    if (text.ends_with(":hold")) {
        char c;
        while (::read(STDIN_FILENO, &c, 1) > 0) {
        }
    }
    std::_Exit(0);  // the lock goes with the process, as when it is killed
}

// This test program started again in the data directory, as TALY15 starts TALY15-2 or a clerk
// starts another TALY15.
class Program {
public:
    Program(const std::string& mode) {
        int report[2], input[2];
        EXPECT_EQ(::pipe2(report, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(input, O_CLOEXEC), 0);
        ::setenv(kChildVariable, mode.c_str(), 1);
        char self[] = "/proc/self/exe";
        char filter[] = "--gtest_filter=DirLockChild.ReportsWhatLockingGave";
        char* argv[] = {self, filter, nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);  // its own test report
        posix_spawn_file_actions_adddup2(&actions, report[1], kReportFd);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        EXPECT_EQ(::posix_spawn(&pid_, self, &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::unsetenv(kChildVariable);
        ::close(report[1]);
        ::close(input[0]);
        input_ = input[1];
        FILE* from = ::fdopen(report[0], "r");
        char line[1024] = {};
        if (!std::fgets(line, sizeof line, from)) line[0] = '\0';
        std::fclose(from);
        const std::string said(line);
        result_ = said.empty() ? LockResult::Failed : static_cast<LockResult>(std::atoi(said.c_str()));
        const size_t blank = said.find(' ');
        if (blank != std::string::npos) problem_ = said.substr(blank + 1, said.size() - blank - 2);
    }
    ~Program() { end(); }

    LockResult result() const { return result_; }
    const std::string& problem() const { return problem_; }
    pid_t pid() const { return pid_; }
    // Lets a holding program end (or, killed, die) and waits for it.
    void end(bool kill = false) {
        if (pid_ <= 0) return;
        if (kill) ::kill(pid_, SIGKILL);
        ::close(input_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = 0;
    }

private:
    pid_t pid_ = 0;
    int input_ = -1;
    LockResult result_ = LockResult::Failed;
    std::string problem_;
};

class DirLock : public support::DataDirTest {
protected:
    void TearDown() override {
        UnlockDataDirectory();
        ::unsetenv(kLockHandoverVariable);
        support::DataDirTest::TearDown();
    }
    static LockResult Lock(DirectoryUse use) {
        std::string problem;
        const LockResult result = LockDataDirectory(use, "TALY15", problem);
        EXPECT_TRUE(result == LockResult::Taken || result == LockResult::Handed) << problem;
        return result;
    }
    static LockResult Child(const std::string& mode) { return Program(mode).result(); }
};

TEST_F(DirLock, ClerksShareTheDirectoryAndWhoNeedsItAloneIsRefusedNamingThem) {
    struct Case {
        DirectoryUse held;
        const char* asked;
        LockResult result;
    };
    const Case cases[] = {
        {DirectoryUse::Shared, "shared", LockResult::Taken},
        {DirectoryUse::Shared, "exclusive", LockResult::InUse},
        {DirectoryUse::Exclusive, "shared", LockResult::InUse},
        {DirectoryUse::Exclusive, "exclusive", LockResult::InUse},
    };
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.held == DirectoryUse::Shared ? "shared, " : "exclusive, ") + c.asked);
        Lock(c.held);
        const Program child(c.asked);
        EXPECT_EQ(child.result(), c.result);
        if (c.result == LockResult::InUse) {
            const std::string& said = child.problem();
            EXPECT_EQ(said.rfind("TALY15 (", 0), 0u) << said;
            for (const std::string& part : {std::string(" on ") + host, "process " + std::to_string(::getpid()),
                                            std::string(", since 20")})
                EXPECT_NE(said.find(part), std::string::npos) << part << " in " << said;
        }
        UnlockDataDirectory();
    }
    EXPECT_EQ(Child("exclusive"), LockResult::Taken) << "the lock is free again";
}

TEST_F(DirLock, SeveralHoldersAreNamedAndOneThatEndedIsNot) {
    Lock(DirectoryUse::Shared);
    Program other("shared:hold");
    ASSERT_EQ(other.result(), LockResult::Taken);
    Program refused("exclusive");
    EXPECT_NE(refused.problem().find("TALY15 ("), std::string::npos) << refused.problem();
    EXPECT_NE(refused.problem().find("; CHILD ("), std::string::npos) << refused.problem();
    EXPECT_NE(refused.problem().find("process " + std::to_string(other.pid())), std::string::npos) << refused.problem();
    other.end();
    Program again("exclusive");
    EXPECT_EQ(again.result(), LockResult::InUse);
    EXPECT_EQ(again.problem().find("CHILD"), std::string::npos) << "its slot holds its text, but no lock: " << again.problem();
}

TEST_F(DirLock, AKilledHolderLeavesNothingLocked) {
    Program holder("exclusive:hold");
    ASSERT_EQ(holder.result(), LockResult::Taken);
    EXPECT_EQ(Child("shared"), LockResult::InUse);
    holder.end(true);
    EXPECT_EQ(Lock(DirectoryUse::Exclusive), LockResult::Taken);
}

// TALY15 shares the directory; the rebuild it starts needs it alone, and gets it only while no
// other clerk works. Afterwards TALY15 shares it again, whatever the program started left.
TEST_F(DirLock, AHandedLockServesTheProgramStartedAndComesBackAsItWas) {
    Lock(DirectoryUse::Shared);
    Program clerk("shared:hold");
    {
        LockHandover handover;
        const Program rebuild("exclusive");
        EXPECT_EQ(rebuild.result(), LockResult::InUse);
        EXPECT_NE(rebuild.problem().find("CHILD ("), std::string::npos) << rebuild.problem();
        EXPECT_EQ(rebuild.problem().find("TALY15"), std::string::npos) << "the program that started it is no other: "
                                                                       << rebuild.problem();
    }
    clerk.end();
    {
        LockHandover handover;
        EXPECT_EQ(Child("exclusive"), LockResult::Handed) << "and it ends holding the directory alone";
        EXPECT_EQ(Child("shared"), LockResult::Handed);
    }
    EXPECT_EQ(std::getenv(kLockHandoverVariable), nullptr);
    const Program shared("shared");
    EXPECT_EQ(shared.result(), LockResult::Taken) << "the directory is shared again";
    const Program alone("exclusive");
    EXPECT_EQ(alone.result(), LockResult::InUse) << "the lock stays with the program that handed it on";
    EXPECT_EQ(alone.problem().find("CHILD"), std::string::npos) << "the started programs' slots went: " << alone.problem();
    UnlockDataDirectory();
    EXPECT_EQ(Child("exclusive"), LockResult::Taken);
}

TEST_F(DirLock, AHandoverNamingAnyOtherDescriptorIsNotTrusted) {
    Lock(DirectoryUse::Shared);
    const int other = ::open("OTHER.DB", O_RDWR | O_CREAT, 0600);  // inherited, but not the lock file
    ASSERT_GE(other, 0);
    for (const std::string& value : std::vector<std::string>{std::to_string(other), "0", "x", "-1", ""}) {
        SCOPED_TRACE(value);
        ::setenv(kLockHandoverVariable, value.c_str(), 1);
        EXPECT_EQ(Child("exclusive"), LockResult::InUse);
    }
    ::close(other);
}

TEST_F(DirLock, TheLockFileIsFoundInAnyLetterCase) {
    WriteFile("taly15.lck", "");
    Lock(DirectoryUse::Exclusive);
    EXPECT_FALSE(std::filesystem::exists("TALY15.LCK"));
    EXPECT_EQ(Child("shared"), LockResult::InUse);
}

// What another machine wrote into its slot reaches a terminal only as plain text; a slot claimed
// but not yet written, or written by a holder that has ended, names no one.
TEST_F(DirLock, AHolderIsNamedOnlyAsPlainTextAndAsFarAsItsSlotTells) {
    struct Case {
        std::string slot;
        bool locked;
        std::string named;
    };
    const Case cases[] = {
        {"TALY15\t4242\tann\toffice-pc\tpts/3\t2027-01-05 09:12:07\n", true,
         "TALY15 (ann on office-pc, pts/3, process 4242, since 2027-01-05 09:12:07)"},
        {"\x1b]0;owned\x07TALY15\t42x\t\t\t\t\n", true, "]0;ownedTALY15"},
        {"\t\t\tserver\t\t\n", true, "a program (on server)"},
        {std::string(128, '\xff'), true, "a program"},
        {"", true, ""},
        {"TALY15\t4242\tann\toffice-pc\tpts/3\t2027-01-05 09:12:07\n", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        std::filesystem::remove("TALY15.LCK");
        const int fd = ::open("TALY15.LCK", O_RDWR | O_CREAT, 0600);  // another holder's open file
        ASSERT_GE(fd, 0);
        ASSERT_EQ(lockfile::SetLock(fd, lockfile::kDirectoryByte, 1, F_RDLCK, false), 0);
        std::string slot = c.slot;
        slot.resize(lockfile::kHolderSlotBytes, '\0');
        ASSERT_EQ(::pwrite(fd, slot.data(), slot.size(), lockfile::HolderSlotAt(5)), static_cast<ssize_t>(slot.size()));
        if (c.locked) {
            ASSERT_EQ(lockfile::SetLock(fd, lockfile::HolderSlotAt(5), 1, F_WRLCK, false), 0);
        }
        const Program child("exclusive");
        EXPECT_EQ(child.result(), LockResult::InUse);
        EXPECT_EQ(child.problem(), c.named);
        ::close(fd);
    }
}

// A directory that cannot be written, and so holds no lock file, is said to be read-only, not
// to lack its lock file.
TEST_F(DirLock, ADirectoryThatCannotBeWrittenIsToldApart) {
    // Root writes into any folder whose permissions forbid it, but not into /sys.
    const bool root = ::geteuid() == 0;
    if (root) std::filesystem::current_path("/sys");
    else std::filesystem::permissions(dir_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    std::string problem;
    const LockResult result = LockDataDirectory(DirectoryUse::Shared, "TALY15", problem);
    if (root) std::filesystem::current_path(dir_);
    else std::filesystem::permissions(dir_, std::filesystem::perms::owner_all);
    EXPECT_EQ(result, LockResult::ReadOnly) << problem;
    EXPECT_EQ(problem.find("No such file"), std::string::npos) << problem;
}

}  // namespace
}  // namespace platform
