// Backup and restore from the main program's menu, in a real terminal: a backup to the folder
// set in TALY15.INI, a record changed, a restore of the chosen backup bringing it back.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/e2e/fixture.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

using BackupStory = ProgramTest;

TEST_F(BackupStory, ABackupARecordChangedARestoreBringingItBack) {
    const fs::path office = data_ / "office", stick = data_ / "stick";
    fs::create_directories(stick);
    const std::string init = std::string(VERDIMO_INIT_PATH) + " --demo '" + office.string() + "' >/dev/null";
    ASSERT_EQ(std::system(init.c_str()), 0);
    std::ofstream(office / "TALY15.INI", std::ios::app) << "backup = " << stick.string() << "\n";
    const std::string company = Read(office / "COMPINF.DBF");
    ASSERT_EQ(company.substr(0, 23), "Linden Tax & Accounting");

    Tmux session(TALY15_PATH, office.string());
    start(session);
    ASSERT_TRUE(session.waitFor("Linden Tax")) << session.screen();

    // File Maintance, Backup Data Files.
    press(session, {"Right", "Enter"});
    ASSERT_TRUE(session.waitFor("Backed up")) << session.screen();
    press(session, {"Enter"});
    ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
    ASSERT_EQ(std::distance(fs::directory_iterator(stick), fs::directory_iterator{}), 1);

    // The company's name changed and saved.
    press(session, {"Right", "Enter"});
    ASSERT_TRUE(session.waitFor("Company name")) << session.screen();
    for (int i = 0; i < 30; ++i) press(session, {"Del"});
    type(session, "Zenith Bookkeeping");
    press(session, {"F3", "Escape"});
    ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();  // the form closed
    EXPECT_NE(settled(session).find("Zenith Bookkeeping"), std::string::npos) << session.screen();
    const std::string changed = Read(office / "COMPINF.DBF");
    ASSERT_EQ(changed.substr(0, 30), "Zenith Bookkeeping            ");

    // File Maintance, Restore Data Files: the one backup, chosen with Enter, and Y.
    press(session, {"Left", "Down", "Enter"});
    ASSERT_TRUE(session.waitFor("newest first")) << session.screen();
    press(session, {"Enter"});
    ASSERT_TRUE(session.waitFor("Type Y to restore")) << session.screen();
    press(session, {"Y", "Enter"});
    ASSERT_TRUE(session.waitFor("Restored")) << session.screen();
    press(session, {"Enter"});
    ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
    EXPECT_EQ(Read(office / "COMPINF.DBF"), company);
    // The record as it was before the restore is kept.
    ASSERT_TRUE(fs::is_directory(office / "SAFETY"));
    ASSERT_EQ(std::distance(fs::directory_iterator(office / "SAFETY"), fs::directory_iterator{}), 1);

    press(session, {"Escape"});
    quit(session);
}

}  // namespace
}  // namespace e2e
