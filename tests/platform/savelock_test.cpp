// The office's save lock and change counts between processes, as several clerks' programs hold
// them: each test forks a second program of the office.
#include "platform/savelock.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

#include "platform/changecount.h"
#include "platform/dirlock.h"
#include "platform/lockfile.h"
#include "tests/support/datadir.h"

namespace platform {
namespace {

// A second clerk's program: runs `body` in a process of its own that holds the directory shared.
// It tells the test through say() and waits for go(). Made while the test holds no save lock,
// whose state a forked process would inherit.
class Clerk {
public:
    explicit Clerk(const std::function<void(Clerk&)>& body) {
        EXPECT_EQ(::pipe(toTest_), 0);
        EXPECT_EQ(::pipe(toClerk_), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            UnlockDataDirectory();  // the test's copy; the clerk opens the lock file itself
            std::string problem;
            if (LockDataDirectory(DirectoryUse::Shared, "CLERK", problem) != LockResult::Taken) ::_exit(1);
            try {
                body(*this);
            } catch (...) {
                ::_exit(4);
            }
            ::_exit(0);
        }
    }
    ~Clerk() { end(); }

    // In the clerk.
    void say(char c) {
        if (::write(toTest_[1], &c, 1) != 1) ::_exit(2);
    }
    void waitForGo() {
        char c;
        if (::read(toClerk_[0], &c, 1) != 1) ::_exit(3);
    }
    bool toldToGo() {
        pollfd ready{toClerk_[0], POLLIN, 0};
        return ::poll(&ready, 1, 0) == 1;
    }
    // In the test.
    char heard() {
        char c = 0;
        return ::read(toTest_[0], &c, 1) == 1 ? c : 0;
    }
    bool saidAlready() {
        pollfd ready{toTest_[0], POLLIN, 0};
        return ::poll(&ready, 1, 0) == 1;
    }
    void go() { EXPECT_EQ(::write(toClerk_[1], "g", 1), 1); }
    void kill() { ::kill(pid_, SIGKILL); }
    void end() {
        if (pid_ <= 0) return;
        ::close(toClerk_[1]);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = 0;
    }

private:
    pid_t pid_ = 0;
    int toTest_[2] = {-1, -1}, toClerk_[2] = {-1, -1};
};

class SaveLockTest : public support::DataDirTest {
protected:
    void SetUp() override {
        DataDirTest::SetUp();
        alarm(20);  // a lock never let go fails the test instead of hanging it
    }
    void TearDown() override {
        alarm(0);
        UnlockDataDirectory();
        DataDirTest::TearDown();
    }
    static void Lock() {
        std::string problem;
        ASSERT_EQ(LockDataDirectory(DirectoryUse::Shared, "TALY15", problem), LockResult::Taken) << problem;
    }
    static bool SaveHeldByOther() {
        return lockfile::LockedByOther(lockfile::Descriptor(), lockfile::kSaveByte, F_RDLCK);
    }
};

TEST_F(SaveLockTest, TwoClerksSavesExcludeEachOther) {
    Lock();
    Clerk clerk([](Clerk& self) {
        SaveLock save;
        self.say('H');
        self.waitForGo();
        ::usleep(50'000);
    });
    ASSERT_EQ(clerk.heard(), 'H');
    EXPECT_TRUE(SaveHeldByOther());
    const auto asked = std::chrono::steady_clock::now();
    clerk.go();
    {
        SaveLock save;  // waits for the clerk's save
        EXPECT_TRUE(save.holds());
        EXPECT_GE(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(40)) << "taken before the clerk let go";
    }
    EXPECT_FALSE(SaveHeldByOther());
}

TEST_F(SaveLockTest, AKilledSaverLeavesNothingLocked) {
    Lock();
    Clerk clerk([](Clerk& self) {
        SaveLock save;
        self.say('H');
        self.waitForGo();  // killed here, in the middle of its save
    });
    ASSERT_EQ(clerk.heard(), 'H');
    EXPECT_TRUE(SaveHeldByOther());
    clerk.kill();
    clerk.end();
    EXPECT_FALSE(SaveHeldByOther());
    SaveLock save;
    EXPECT_TRUE(save.holds());
}

// The data check and the reports read between saves: readers share, a save waits for them and
// they for it. A reader holds no directory lock, only the lock file open for reading.
TEST_F(SaveLockTest, ReadersShareAndWaitForASave) {
    Lock();
    Clerk saver([](Clerk& self) {
        self.waitForGo();
        SaveLock save;
        self.say('H');
        self.waitForGo();
        ::usleep(50'000);
    });
    Clerk reader([](Clerk& self) {
        self.waitForGo();
        SaveLock read(SaveLock::Use::Read);
        self.say('r');
    });
    UnlockDataDirectory();
    ASSERT_TRUE(WatchDataDirectory());
    {
        SaveLock read(SaveLock::Use::Read);
        reader.go();
        EXPECT_EQ(reader.heard(), 'r') << "a second reader does not wait for the first";
    }
    saver.go();
    ASSERT_EQ(saver.heard(), 'H');
    const auto asked = std::chrono::steady_clock::now();
    saver.go();
    SaveLock read(SaveLock::Use::Read);
    EXPECT_GE(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(40)) << "read while the save was under way";
}

TEST_F(SaveLockTest, NestedLocksTakeAndLetGoOnceAndASaveInsideAReadIsRefused) {
    Lock();
    {
        SaveLock outer;
        {
            SaveLock inner;
            SaveLock read(SaveLock::Use::Read);
            EXPECT_TRUE(inner.holds());
        }
        Clerk clerk([](Clerk& self) { self.say(SaveHeldByOther() ? 'y' : 'n'); });
        EXPECT_EQ(clerk.heard(), 'y') << "an inner lock's end let the outer one go";
    }
    EXPECT_FALSE(SaveHeldByOther());
    Clerk clerk([](Clerk& self) {
        self.waitForGo();
        SaveLock save;
        self.say('s');
    });
    auto read = std::make_unique<SaveLock>(SaveLock::Use::Read);
    EXPECT_THROW(SaveLock save, std::logic_error);
    clerk.go();
    ::usleep(20'000);
    EXPECT_FALSE(clerk.saidAlready()) << "the refused save let the read go";
    read.reset();
    EXPECT_EQ(clerk.heard(), 's');
}

TEST_F(SaveLockTest, AStopWaitsUntilTheSaveIsDone) {
    const auto stopBlocked = [] {
        sigset_t now;
        pthread_sigmask(SIG_SETMASK, nullptr, &now);
        return sigismember(&now, SIGTSTP) == 1;
    };
    Lock();
    {
        SaveLock save;
        EXPECT_TRUE(stopBlocked());
    }
    EXPECT_FALSE(stopBlocked());
}

// The data check started before any clerk: a clerk who starts while it reads makes the lock file,
// and may save at once, so what was read is read again, between the saves.
TEST_F(SaveLockTest, AReadBegunBeforeAnyClerkIsReadAgainOnceOneStarted) {
    int reads = 0;
    ReadBetweenSaves([&] {
        if (++reads == 1) WriteFile("TALY15.LCK", "");
    });
    EXPECT_EQ(reads, 2);
    reads = 0;
    UnlockDataDirectory();
    std::filesystem::remove("TALY15.LCK");
    ReadBetweenSaves([&] { ++reads; });
    EXPECT_EQ(reads, 1) << "no clerk, no lock file: read once";
}

TEST_F(SaveLockTest, WithoutALockFileThereIsNothingToHoldAndNothingCounts) {
    SaveLock save;
    EXPECT_FALSE(save.holds());
    ChangeWatch watch("CLIENT.DB");
    CountChange("CLIENT.DB");
    EXPECT_FALSE(watch.changed());
    EXPECT_EQ(ChangeCount("CLIENT.DB"), 0u);
    EXPECT_FALSE(std::filesystem::exists("TALY15.LCK"));
}

// A screen sees another clerk's save of its file by the count, in any letter case of the name,
// and not a save of another file (unless the two share a count, which only costs a re-read).
TEST_F(SaveLockTest, AClerksSaveIsSeenByTheChangeCountOfTheFile) {
    Lock();
    ChangeWatch clients("CLIENT.DB"), sheets("TIMESH.DB");
    EXPECT_FALSE(clients.changed());
    Clerk clerk([](Clerk&) {
        SaveLock save;
        CountChange("client.db");
    });
    clerk.end();
    EXPECT_TRUE(clients.changed());
    EXPECT_FALSE(sheets.changed());
    clients.take();
    EXPECT_FALSE(clients.changed());
    EXPECT_EQ(ChangeCount("CLIENT.DB"), 1u);
    CountChange("CLIENT.DB");
    EXPECT_EQ(ChangeCount("Client.Db"), 2u);
    EXPECT_TRUE(clients.changed());
}

// A reader that reads between saves sees every save whole, though it holds no save up for
// longer than a save; one that reads as it likes catches saves half made. The clerk's saves write
// a record file in two halves with a pause between.
TEST_F(SaveLockTest, AReadBetweenSavesSeesEverySaveWhole) {
    Lock();
    WriteFile("CLIENT.DB", std::string(4096, 'a'));
    Clerk clerk([](Clerk& self) {
        const int fd = ::open("CLIENT.DB", O_RDWR);
        self.say('H');
        for (char mark = 'b'; !self.toldToGo(); mark = mark == 'z' ? 'a' : static_cast<char>(mark + 1)) {
            {
                SaveLock save;
                const std::string half(2048, mark);
                if (::pwrite(fd, half.data(), half.size(), 0) < 0) ::_exit(5);
                ::usleep(300);
                if (::pwrite(fd, half.data(), half.size(), 2048) < 0) ::_exit(5);
                CountChange("CLIENT.DB");
            }
            ::usleep(200);
        }
    });
    ASSERT_EQ(clerk.heard(), 'H');
    const auto whole = [] {
        const std::string bytes = ReadFile("CLIENT.DB");
        return bytes.find_first_not_of(bytes[0]) == std::string::npos;
    };
    bool torn = false;
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
         !torn && std::chrono::steady_clock::now() < until;)
        torn = !whole();
    EXPECT_TRUE(torn) << "the fixture never caught a save half made";

    for (int read = 0; read < 300; ++read) {
        bool seen = false;
        ReadBetweenSaves([&] { seen = whole(); });
        ASSERT_TRUE(seen) << "read " << read;
    }
    // A read that takes longer than the pause between saves is overtaken every time, and is
    // read at last under the lock.
    int slowTries = 0;
    bool seen = false;
    ReadBetweenSaves([&] {
        ++slowTries;
        ::usleep(3000);
        seen = whole();
    });
    EXPECT_TRUE(seen);
    EXPECT_EQ(slowTries, kOptimisticReads + 1);
    clerk.go();
}

}  // namespace
}  // namespace platform
