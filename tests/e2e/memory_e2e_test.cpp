// Record files larger than the memory the programs may take (a damaged file reads as a file of
// records that are all there): each program says so and ends cleanly, or, in TALY15, stops
// the action and goes on. The files are sparse, so they cost no disk.
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

#include "tests/e2e/fixture.h"

namespace e2e {
namespace {

const std::filesystem::path kBuildDir = std::filesystem::path(TALY15_PATH).parent_path().parent_path();
const std::string kRebuildPath = (kBuildDir / "programs" / "TALY15-2").string();
const std::string kLimit = "--as=300000000";  // bytes of address space
constexpr std::uintmax_t kTwoGiB = std::uintmax_t{2} << 30;

class OutOfMemory : public ProgramTest {
protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "the address sanitizer does not start under a limit of the address space";
#endif
        ProgramTest::SetUp();
    }
    // A sparse record file of zero bytes, with an index beside it that its screen or the check
    // must make from every record.
    void bigFile(const char* name, const char* index, std::uintmax_t size = kTwoGiB) const {
        std::ofstream(data_ / name).close();
        std::filesystem::resize_file(data_ / name, size);
        write(index, "");
    }
};

// The check keeps of the records only what it compares: over files larger than its memory it
// reports as ever, and only an index by name, whose entries it must make, is too much for it.
TEST_F(OutOfMemory, TheCheckReadsFilesLargerThanItsMemoryAndSaysSoWhenAnIndexIsTooMuch) {
    const auto check = [&](int& status) {
        const std::string command = "cd '" + data_.string() + "' && prlimit " + kLimit + " '" + kRebuildPath +
                                    "' --check 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        std::string said;
        char buffer[256];
        while (const size_t got = pipe ? std::fread(buffer, 1, sizeof buffer, pipe) : 0) said.append(buffer, got);
        status = pipe ? ::pclose(pipe) : -1;
        return said;
    };
    for (const char* name : {"CLIENT.DB", "TIMESH.DB"}) {
        std::ofstream(data_ / name).close();
        std::filesystem::resize_file(data_ / name, std::uintmax_t{1} << 30);
    }
    int status = 0;
    std::string said = check(status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << said;  // part records
    EXPECT_NE(said.find("CLIENT.DB      4994148 records\n"), std::string::npos) << said;
    EXPECT_NE(said.find("TIMESH.DB      8196502 records\n"), std::string::npos) << said;

    bigFile("CLIENT.DB", "CLIENT.NDX");
    said = check(status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
    EXPECT_EQ(said, "TALY15-2: there is not enough memory for the check\n");
}

// The employees' index is rewritten after the rebuild, which leaves a file with a part record
// as it is: no copy of it is written.
TEST_F(OutOfMemory, TheRebuildSaysSoOnTheRestoredTerminalAndEnds) {
    for (const char* name : {"TIMESH.AFF", "INVINP.AFF", "RETINP.AFF", "EMPLOY.AFF"})
        std::filesystem::copy_file(kLibraryDir / name, data_ / name);
    bigFile("EMPLOY.DB", "EMPLOY.NDX", kTwoGiB + 1);
    Tmux session("prlimit", data_.string(), {kLimit, kRebuildPath});
    ASSERT_TRUE(session.waitFor("holds a part record")) << session.screen();
    press(session, {"Enter"});
    ASSERT_TRUE(session.waitForExit(std::chrono::seconds(30))) << session.screen();
    EXPECT_EQ(session.exitStatus(), 1);
    EXPECT_NE(session.screen().find("TALY15-2: there is not enough memory to go on"), std::string::npos)
        << session.screen();
    EXPECT_FALSE(std::filesystem::exists(data_ / "EMPLOY.TMP"));
}

// Opening a screen over the file is the one action stopped: its message, then the main screen.
TEST_F(OutOfMemory, AScreenOverTheFileIsStoppedWithAMessageAndTheProgramGoesOn) {
    bigFile("CLIENT.DB", "CLIENT.NDX");
    Tmux session("prlimit", data_.string(), {kLimit, TALY15_PATH});
    start(session);
    press(session, {"Right", "Right", "Right", "Right", "Down", "Enter"});
    ASSERT_TRUE(session.waitFor("Out of Memory", std::chrono::seconds(30))) << session.screen();
    EXPECT_NE(session.screen().find("There was not enough memory to go on"), std::string::npos) << session.screen();
    press(session, {"Enter"});
    ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
    quit(session);
}

}  // namespace
}  // namespace e2e
