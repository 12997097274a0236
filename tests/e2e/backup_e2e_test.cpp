// Backup and restore from the main program's menu, in a real terminal: a backup to the folder
// set in TALY15.INI, a record changed, a restore of the chosen backup bringing it back.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "tests/e2e/fixture.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void Press(Tmux& session, const std::vector<std::string>& keys) {
    for (const auto& key : keys) {
        session.keys({key});
        std::this_thread::sleep_for(40ms);
    }
}

class BackupStory : public EndToEnd {};

TEST_F(BackupStory, ABackupARecordChangedARestoreBringingItBack) {
    const fs::path office = data_ / "office", stick = data_ / "stick";
    fs::create_directories(stick);
    const std::string init = std::string(VERDIMO_INIT_PATH) + " --demo '" + office.string() + "' >/dev/null";
    ASSERT_EQ(std::system(init.c_str()), 0);
    std::ofstream(office / "TALY15.INI", std::ios::app) << "backup = " << stick.string() << "\n";
    const std::string company = Read(office / "COMPINF.DBF");
    ASSERT_EQ(company.substr(0, 23), "Linden Tax & Accounting");

    Tmux session(TALY15_PATH, office.string());
    ASSERT_TRUE(session.waitFor("Verdimo")) << session.screen();
    std::this_thread::sleep_for(200ms);
    Press(session, {"x"});
    ASSERT_TRUE(session.waitFor("Linden Tax")) << session.screen();

    // File Maintance, Backup Data Files.
    Press(session, {"Right", "Enter"});
    ASSERT_TRUE(session.waitFor("Backed up")) << session.screen();
    Press(session, {"Enter"});
    ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
    ASSERT_EQ(std::distance(fs::directory_iterator(stick), fs::directory_iterator{}), 1);

    // The company's name changed and saved.
    Press(session, {"Right", "Enter"});
    ASSERT_TRUE(session.waitFor("Company name")) << session.screen();
    for (int i = 0; i < 30; ++i) Press(session, {"Del"});
    for (const char c : std::string("Zenith Bookkeeping")) session.text(std::string(1, c)), std::this_thread::sleep_for(25ms);
    Press(session, {"F3", "Escape"});
    ASSERT_TRUE(session.waitFor("Zenith Bookkeeping")) << session.screen();
    const std::string changed = Read(office / "COMPINF.DBF");
    ASSERT_EQ(changed.substr(0, 30), "Zenith Bookkeeping            ");

    // File Maintance, Restore Data Files: the one backup, chosen with Enter, and Y.
    Press(session, {"Left", "Down", "Enter"});
    ASSERT_TRUE(session.waitFor("newest first")) << session.screen();
    Press(session, {"Enter"});
    ASSERT_TRUE(session.waitFor("Type Y to restore")) << session.screen();
    Press(session, {"Y", "Enter"});
    ASSERT_TRUE(session.waitFor("Restored")) << session.screen();
    Press(session, {"Enter"});
    ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
    EXPECT_EQ(Read(office / "COMPINF.DBF"), company);
    // The record as it was before the restore is kept.
    ASSERT_TRUE(fs::is_directory(office / "SAFETY"));
    ASSERT_EQ(std::distance(fs::directory_iterator(office / "SAFETY"), fs::directory_iterator{}), 1);

    Press(session, {"Escape"});
    session.click(1, 6);
    std::this_thread::sleep_for(100ms);
    Press(session, {"Q", "Enter"});
    ASSERT_TRUE(session.waitForExit()) << session.screen();
}

}  // namespace
}  // namespace e2e
