// Rebuild Files from the real program in a terminal: TALY15 hands its data directory lock to the
// TALY15-2 it starts, whose counter counts down while it drops the deleted time sheets and
// returns; it says per file what it kept and dropped until a key, then the main screen comes
// back and the files are smaller by exactly those records.
#include <chrono>
#include <cstring>
#include <filesystem>
#include <set>
#include <thread>

#include "tests/e2e/fixture.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

const std::filesystem::path kBuildDir = std::filesystem::path(TALY15_PATH).parent_path().parent_path();

constexpr int kTimeSheetLength = 131, kReturnLength = 113;

// Records numbered in bytes 1..4; every `deleteEvery`-th one is deleted.
std::string RecordFile(int records, int length, int deleteEvery, int& live) {
    std::string file(static_cast<size_t>(records) * length, 'x');
    live = 0;
    for (int n = 0; n < records; ++n) {
        char* record = file.data() + static_cast<size_t>(n) * length;
        record[0] = n % deleteEvery == 0 ? '!' : ' ';
        std::memcpy(record + 1, &n, sizeof n);
        if (record[0] == ' ') ++live;
    }
    return file;
}

std::string LiveRecords(const std::string& file, int length) {
    std::string live;
    for (size_t at = 0; at < file.size(); at += length)
        if (file[at] != '!') live.append(file, at, length);
    return live;
}

class Rebuild : public EndToEnd {
protected:
    void SetUp() override {
        EndToEnd::SetUp();
        if (IsSkipped()) return;
        for (const char* name : {"TALY15.QSL", "TALY15.QFL", "TIMESH.AFF", "INVINP.AFF", "RETINP.AFF", "EMPLOY.AFF"})
            std::filesystem::copy_file(kBuildDir / "library" / name, data_ / name);
        std::filesystem::copy_file(kBuildDir / "installation/data/TALY15-2.SCR", data_ / "TALY15-2.SCR");
    }
    static void press(Tmux& session, const std::vector<std::string>& keys) {
        for (const auto& key : keys) {
            session.keys({key});
            std::this_thread::sleep_for(25ms);
        }
    }
};

TEST_F(Rebuild, RebuildFilesDropsTheDeletedRecordsWhileTheCounterCountsDown) {
    // Enough time sheets for the counter to be seen at work.
    int liveTimeSheets = 0, liveReturns = 0;
    const std::string timeSheets = RecordFile(900000, kTimeSheetLength, 10, liveTimeSheets);
    const std::string returns = RecordFile(20, kReturnLength, 7, liveReturns);
    support::WriteFile(data_ / "TIMESH.DB", timeSheets);
    support::WriteFile(data_ / "RETINP.DB", returns);

    Tmux session(TALY15_PATH, data_.string());
    ASSERT_TRUE(session.waitFor("Verdimo")) << session.screen();
    std::this_thread::sleep_for(200ms);
    press(session, {"x"});
    ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
    std::this_thread::sleep_for(200ms);
    press(session, {"Right", "Down", "Down", "Down"});
    ASSERT_TRUE(session.waitFor("Rebuild Files")) << session.screen();
    session.keys({"Enter"});

    // The rebuild's screen, its counter read as often as the terminal can be read.
    std::vector<long> counts;
    bool sawScreen = false;
    std::string summary;
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < end) {
        const std::string screen = session.screen();
        if (screen.find("Rebuild Module Version 1.5") == std::string::npos) continue;
        sawScreen = true;
        if (screen.find("Rebuild Finished") != std::string::npos) {
            summary = screen;
            break;
        }
        const size_t at = screen.find("◄ No Records in File");
        if (at == std::string::npos || screen.find("TIMEFILL") == std::string::npos) continue;
        const size_t box = screen.rfind("│", at - 1);
        const size_t open = screen.rfind("│", box - 1);
        const std::string counter = screen.substr(open + std::strlen("│"), box - open - std::strlen("│"));
        if (counter.find_first_of("0123456789") == std::string::npos) continue;
        const long count = std::stol(counter);
        if (counts.empty() || counts.back() != count) counts.push_back(count);
    }
    ASSERT_TRUE(sawScreen);
    // A fast machine may finish between two looks at the screen: one value is enough there.
    ASSERT_GE(counts.size(), 1u) << "the counter was never seen";
    for (size_t i = 1; i < counts.size(); ++i) EXPECT_LT(counts[i], counts[i - 1]);

    // What was done, file by file, stays until a key.
    ASSERT_FALSE(summary.empty()) << session.screen();
    for (const std::string& line :
         {"TIMESH.DB: " + std::to_string(liveTimeSheets) + " records, 90000 deleted ones dropped",
          std::string("INVINP.DB: 0 records, no deleted ones"),
          "RETINP.DB: " + std::to_string(liveReturns) + " records, 3 deleted ones dropped",
          std::string("EMPLOY.DB: 0 records, no deleted ones"), std::string("Press a key or click to go on.")})
        EXPECT_NE(summary.find(line), std::string::npos) << line << "\n" << summary;
    std::this_thread::sleep_for(300ms);
    EXPECT_NE(session.screen().find("Rebuild Finished"), std::string::npos) << "it waits for the key";
    session.keys({"Space"});

    ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
    EXPECT_NE(session.screen().find("Company"), std::string::npos) << "the main screen is back";
    EXPECT_EQ(std::filesystem::file_size(data_ / "TIMESH.DB"), static_cast<uintmax_t>(liveTimeSheets) * kTimeSheetLength);
    EXPECT_EQ(std::filesystem::file_size(data_ / "RETINP.DB"), static_cast<uintmax_t>(liveReturns) * kReturnLength);
    EXPECT_TRUE(support::ReadFile(data_ / "TIMESH.DB") == LiveRecords(timeSheets, kTimeSheetLength));
    EXPECT_EQ(support::ReadFile(data_ / "RETINP.DB"), LiveRecords(returns, kReturnLength));
    EXPECT_FALSE(std::filesystem::exists(data_ / "TIMESH.TMP"));

    // A second clerk's TALY15 works beside the first one; a rebuild run by hand meanwhile is
    // turned away, naming who works there.
    Tmux second(TALY15_PATH, data_.string());
    ASSERT_TRUE(second.waitFor("Press any key")) << second.screen();
    const std::string rebuild = (std::filesystem::path(TALY15_PATH).parent_path() / "TALY15-2").string();
    Tmux byHand(rebuild, data_.string());
    ASSERT_TRUE(byHand.waitForExit()) << byHand.screen();
    EXPECT_EQ(byHand.exitStatus(), 1);
    std::string said = byHand.screen();
    std::erase(said, '\n');  // the message runs over several lines
    EXPECT_NE(said.find("TALY15 ("), std::string::npos) << said;
    EXPECT_NE(said.find(", process "), std::string::npos) << said;
}

}  // namespace
}  // namespace e2e
