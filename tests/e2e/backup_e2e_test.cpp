// Backup and restore in a real terminal: from the main program's menu, a backup to the folder set
// in TALY15.INI, a record changed, a restore of the chosen backup bringing it back, and the main
// screen showing the restored company; from a second terminal while the program works, a backup
// and a restore that are refused and leave the program's save alone.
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

const fs::path kPrograms = VERDIMO_PROGRAMS_DIR;

class BackupStory : public ProgramTest {
protected:
    // The demo office in office_, its backups going to stick_.
    void makeOffice() {
        office_ = data_ / "office";
        stick_ = data_ / "stick";
        fs::create_directories(stick_);
        const std::string init = std::string(VERDIMO_INIT_PATH) + " --demo '" + office_.string() + "' >/dev/null";
        ASSERT_EQ(std::system(init.c_str()), 0);
        std::ofstream(office_ / "TALY15.INI", std::ios::app) << "backup = " << stick_.string() << "\n";
    }
    size_t backups() const { return static_cast<size_t>(std::distance(fs::directory_iterator(stick_), fs::directory_iterator{})); }

    fs::path office_, stick_;
};

TEST_F(BackupStory, ABackupARecordChangedARestoreBringingItBack) {
    makeOffice();
    const fs::path& office = office_;
    const fs::path& stick = stick_;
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
    // The main screen is drawn from the restored company record.
    const std::string after = settled(session);
    EXPECT_NE(after.find("Linden Tax"), std::string::npos) << after;
    EXPECT_EQ(after.find("Zenith"), std::string::npos) << after;
    // The record as it was before the restore is kept.
    ASSERT_TRUE(fs::is_directory(office / "SAFETY"));
    ASSERT_EQ(std::distance(fs::directory_iterator(office / "SAFETY"), fs::directory_iterator{}), 1);

    press(session, {"Escape"});
    quit(session);
}

// The restore that lost a save: TALY15 has a new client typed on its Clients screen when a restore
// (and a backup) is started in another terminal. Both find the data directory in use and do
// nothing, and F3 then saves the client into the CLIENT.DB the program has open.
TEST_F(BackupStory, ARestoreFromASecondTerminalWhileAClientIsTypedRestoresNothing) {
    makeOffice();
    const std::string clients = Read(office_ / "CLIENT.DB");
    ASSERT_EQ(std::system(("cd '" + office_.string() + "' && '" + (kPrograms / "BUA").string() + "' >/dev/null").c_str()), 0);
    ASSERT_EQ(backups(), 1u);

    Tmux session(TALY15_PATH, office_.string());
    start(session);
    press(session, {"Right", "Right", "Right", "Right", "Down", "Enter"});  // Enter, Clients
    ASSERT_TRUE(session.waitFor("═ Clients ═")) << session.screen();
    press(session, {"Tab"});
    type(session, "ZZ9");
    press(session, {"Tab", "Tab"});
    type(session, "Zabel, Zoe");

    for (const std::vector<std::string>& command : {std::vector<std::string>{"REA", "--yes"}, {"BUA"}}) {
        SCOPED_TRACE(command.front());
        Tmux other((kPrograms / command.front()).string(), office_.string(),
                   std::vector<std::string>(command.begin() + 1, command.end()));
        ASSERT_TRUE(other.waitFor("is in use by TALY15")) << other.screen();
        EXPECT_NE(other.screen().find("nothing was done"), std::string::npos) << other.screen();
        other.keys({"Enter"});
        ASSERT_TRUE(other.waitForExit()) << other.screen();
        EXPECT_EQ(other.exitStatus(), 1);
    }
    EXPECT_EQ(backups(), 1u);
    EXPECT_EQ(Read(office_ / "CLIENT.DB"), clients);

    press(session, {"F3"});
    const std::string saved = Read(office_ / "CLIENT.DB");
    ASSERT_EQ(saved.size(), clients.size() + 215) << "the client is saved into the file the program has open";
    EXPECT_EQ(saved.compare(0, clients.size(), clients), 0);
    EXPECT_EQ(saved.substr(clients.size() + 3, 3), "ZZ9");
    EXPECT_EQ(saved.substr(clients.size() + 8, 10), "Zabel, Zoe");
    EXPECT_NE(Read(office_ / "CLIENT.NDX").find("ZZ9 Zabel, Zoe"), std::string::npos);
    press(session, {"Escape"});
    ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
    quit(session);
}

}  // namespace
}  // namespace e2e
