// Client data holds social security numbers: whatever the umask the program is started with,
// every file it makes is its user's alone.
#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/dirlock.h"
#include "platform/files.h"
#include "platform/headless.h"
#include "platform/printer.h"
#include "tests/support/datadir.h"

namespace platform {
namespace {

class FileModesTest : public support::DataDirTest {
protected:
    void SetUp() override {
        DataDirTest::SetUp();
        saved_ = ::umask(0);
    }
    void TearDown() override {
        files().closeAll();
        UnlockDataDirectory();
        ::umask(saved_);
        DataDirTest::TearDown();
    }
    mode_t saved_ = 0;
};

TEST_F(FileModesTest, EveryFileMadeIsPrivateUnderAnOpenUmask) {
    auto& table = files();
    table.open(1, "CLIENT.DB", FileMode::Random, 215);
    table.putRecord(1, 1, std::string(215, 'x'));
    table.open(2, "CLIENT.NOT", FileMode::Binary);
    table.open(3, "REPORT.TXT", FileMode::Output);
    table.open(4, "ERCODE.LOG", FileMode::Append);
    table.closeAll();
    ReplaceFile("CLIENT.NDX", "index");  // through a temporary file
    std::string problem;
    ASSERT_EQ(LockDataDirectory(DirectoryUse::Shared, "TALY15", problem), LockResult::Taken) << problem;
    {
        Printer file("PRINTER.PRN");
        file.print("invoice");
        file.close();
    }
    {
        FakeClock clock({2026, 12, 30, 14, 15, 3, 0});
        HeadlessBackend backend(clock);
        MachineScope scope(backend, clock);
        ASSERT_EQ(::mkdir("pdf", 0700), 0);
        Printer pdf("pdf pdf");
        pdf.print("invoice");
        pdf.lineEnd();
        pdf.close();
    }

    int seen = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) {
        struct stat st {};
        ASSERT_EQ(::lstat(entry.path().c_str(), &st), 0);
        if (S_ISDIR(st.st_mode)) continue;  // made by the test
        EXPECT_EQ(st.st_mode & 07777, 0600u) << entry.path();
        ++seen;
    }
    EXPECT_EQ(seen, 8);  // four numbered files, the index, the lock, the printer file, the PDF
}

}  // namespace
}  // namespace platform
