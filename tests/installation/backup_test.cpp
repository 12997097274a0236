// BUA and REA as an office uses them: the backup folder of TALY15.INI, a choice among the
// backups, the safety copy of what a restore replaces, and archives or folders that are not fit.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "tests/library/library_fixture.h"
#include "tests/support/scratch.h"

namespace installation::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kPrograms = VERDIMO_PROGRAMS_DIR;

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

void Write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

class Backup : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(data_);
        Write(data_ / "CLIENT.DB", "clients as backed up");
        Write(data_ / "RETINP.DB", "returns as backed up");
        Write(data_ / "TALY15.INI", "sound = off\nbackup = ../stick\n");
    }
    // Runs the command ("REA --yes") in the data directory; `answers` are typed on a terminal of
    // its own. Its exit status, what it wrote in `output`.
    int Run(const std::string& command, const std::string& answers = "", std::string* output = nullptr) {
        const fs::path out = root_ / "output";
        const size_t blank = std::min(command.find(' '), command.size());
        std::string line = "cd " + Quoted(data_) + " && " + Quoted(kPrograms / command.substr(0, blank)) + command.substr(blank);
        if (!answers.empty()) {
            Write(root_ / "answers", answers);
            line = "script -qec " + Quoted(line) + " /dev/null < " + Quoted(root_ / "answers");
        } else {
            line += " </dev/null";
        }
        const int status = std::system((line + " >" + Quoted(out) + " 2>&1").c_str());
        if (output) *output = ReadBytes(out);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::vector<fs::path> Archives(const fs::path& folder) {
        std::vector<fs::path> found;
        if (fs::is_directory(folder))
            for (const auto& entry : fs::directory_iterator(folder)) found.push_back(entry.path());
        std::sort(found.begin(), found.end());
        return found;
    }

    support::ScratchDirectory scratch_{"backup"};
    const fs::path root_ = scratch_.path();
    const fs::path data_ = root_ / "data";
    const fs::path stick_ = root_ / "stick";
};

TEST_F(Backup, GoesToTheFolderOfTheSettingsAndOnlyWhenItIsThere) {
    std::string output;
    EXPECT_EQ(Run("BUA", "", &output), 1);
    EXPECT_NE(output.find("is not there"), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(stick_)) << "a stick that is not plugged in must not become a folder";
    EXPECT_EQ(Run("REA", "", &output), 1);
    EXPECT_NE(output.find("is not there"), std::string::npos) << output;

    Write(stick_, "a file where the folder should be");
    EXPECT_EQ(Run("BUA", "", &output), 1);
    EXPECT_NE(output.find("is a file"), std::string::npos) << output;
    fs::remove(stick_);

    fs::create_directories(stick_);
    ASSERT_EQ(Run("BUA", "", &output), 0) << output;
    ASSERT_EQ(Archives(stick_).size(), 1u);
    EXPECT_FALSE(fs::exists(data_ / "BACKUP"));
}

TEST_F(Backup, AReadOnlyFolderIsReportedAndNothingWritten) {
    // Root writes into any folder whose permissions forbid it, but not into /sys.
    const bool root = ::geteuid() == 0;
    fs::create_directories(stick_);
    if (root) Write(data_ / "TALY15.INI", "backup = /sys\n");
    else fs::permissions(stick_, fs::perms::owner_read | fs::perms::owner_exec);
    std::string output;
    EXPECT_EQ(Run("BUA", "", &output), 1);
    EXPECT_NE(output.find("cannot be written to"), std::string::npos) << output;
    fs::permissions(stick_, fs::perms::owner_all);
    EXPECT_TRUE(Archives(stick_).empty());
    EXPECT_FALSE(fs::exists("/sys/.verdimo-write-test"));
}

TEST_F(Backup, RestoreOffersTheBackupsNewestFirstAndKeepsWhatItReplaces) {
    fs::create_directories(stick_);
    const fs::path craft = root_ / "craft";
    fs::create_directories(craft);
    Write(craft / "CLIENT.DB", "clients in January");
    ASSERT_EQ(std::system(("cd " + Quoted(craft) + " && tar -cf ../stick/TALY15-20260105-090000.tar CLIENT.DB").c_str()), 0);
    Write(craft / "CLIENT.DB", "clients in February");
    ASSERT_EQ(std::system(("cd " + Quoted(craft) + " && tar -cf ../stick/TALY15-20260203-170000.tar CLIENT.DB").c_str()), 0);

    std::string output;
    EXPECT_EQ(Run("REA", "q\n\n", &output), 0);
    EXPECT_LT(output.find("1  2026-02-03 17:00:00"), output.find("2  2026-01-05 09:00:00")) << output;
    EXPECT_EQ(ReadBytes(data_ / "CLIENT.DB"), "clients as backed up");
    EXPECT_EQ(Run("REA", "7\n\n", &output), 0);
    EXPECT_NE(output.find("no backup number 7"), std::string::npos) << output;

    ASSERT_EQ(Run("REA", "2\ny\n\n", &output), 0) << output;
    EXPECT_EQ(ReadBytes(data_ / "CLIENT.DB"), "clients in January");
    EXPECT_EQ(ReadBytes(data_ / "RETINP.DB"), "returns as backed up") << "a file the backup does not hold stays";
    const std::vector<fs::path> safety = Archives(data_ / "SAFETY");
    ASSERT_EQ(safety.size(), 1u);
    EXPECT_NE(output.find(safety[0].filename().string()), std::string::npos) << output;
    fs::create_directories(root_ / "kept");
    ASSERT_EQ(std::system(("tar -xf " + Quoted(safety[0]) + " -C " + Quoted(root_ / "kept")).c_str()), 0);
    EXPECT_EQ(ReadBytes(root_ / "kept" / "CLIENT.DB"), "clients as backed up");

    // Enter takes the newest.
    ASSERT_EQ(Run("REA", "\ny\n\n", &output), 0) << output;
    EXPECT_EQ(ReadBytes(data_ / "CLIENT.DB"), "clients in February");
}

TEST_F(Backup, ADamagedArchiveRestoresNothing) {
    fs::create_directories(stick_);
    Write(data_ / "CLIENT.DB", std::string(40000, 'c'));
    ASSERT_EQ(Run("BUA"), 0);
    const fs::path archive = Archives(stick_).at(0);
    Write(data_ / "CLIENT.DB", "changed since");
    fs::resize_file(archive, 20000);  // cut inside the first file
    std::string output;
    EXPECT_EQ(Run("REA", "", &output), 1);  // no terminal: refused before anything
    EXPECT_EQ(Run("REA --yes", "", &output), 1);
    EXPECT_NE(output.find("damaged or cut short"), std::string::npos) << output;
    EXPECT_EQ(ReadBytes(data_ / "CLIENT.DB"), "changed since");
    EXPECT_FALSE(fs::exists(data_ / "SAFETY"));
}

TEST_F(Backup, ARestoreThatFailsHalfWayPutsEveryFileBack) {
    fs::create_directories(stick_);
    ASSERT_EQ(Run("BUA"), 0);
    Write(data_ / "CLIENT.DB", "clients changed since");
    // RETINP.DB cannot be replaced: a folder of that name with a file in it stands there now.
    fs::remove(data_ / "RETINP.DB");
    fs::create_directories(data_ / "RETINP.DB");
    Write(data_ / "RETINP.DB" / "inside", "x");
    std::string output;
    EXPECT_EQ(Run("REA --yes", "", &output), 1);
    EXPECT_NE(output.find("back as they were"), std::string::npos) << output;
    EXPECT_EQ(ReadBytes(data_ / "CLIENT.DB"), "clients changed since");
    EXPECT_EQ(ReadBytes(data_ / "TALY15.INI"), "sound = off\nbackup = ../stick\n");
    EXPECT_TRUE(fs::is_directory(data_ / "RETINP.DB"));
    for (const auto& entry : fs::directory_iterator(data_))
        EXPECT_NE(entry.path().filename().string().rfind(".restore", 0), 0u) << "work folder left behind";
}

TEST_F(Backup, AnArchiveWithANameTwiceRestoresNothing) {
    const fs::path craft = root_ / "craft";
    fs::create_directories(craft);
    Write(craft / "CLIENT.DB", "one");
    Write(craft / "client.db", "two");
    ASSERT_EQ(std::system(("cd " + Quoted(craft) + " && tar -cf ../twice.tar CLIENT.DB client.db").c_str()), 0);
    std::string output;
    EXPECT_EQ(Run("REA --yes " + Quoted(root_ / "twice.tar"), "", &output), 1);
    EXPECT_NE(output.find("twice"), std::string::npos) << output;
    EXPECT_EQ(ReadBytes(data_ / "CLIENT.DB"), "clients as backed up");
}

TEST_F(Backup, ArchivesFoldersAndRestoredFilesArePrivateUnderAnOpenUmask) {
    const mode_t umask = ::umask(0);
    ::unsetenv("VERDIMO_BACKUP");
    Write(data_ / "TALY15.INI", "sound = off\n");  // the folder made in the data directory
    fs::permissions(data_ / "CLIENT.DB", fs::perms::all);
    std::string output;
    EXPECT_EQ(Run("BUA", "", &output), 0) << output;
    EXPECT_EQ(Run("REA --yes", "", &output), 0) << output;
    ::umask(umask);
    const auto mode = [](const fs::path& path) { return fs::status(path).permissions() & fs::perms::all; };
    const fs::perms file = fs::perms::owner_read | fs::perms::owner_write;
    EXPECT_EQ(mode(data_ / "BACKUP"), fs::perms::owner_all);
    EXPECT_EQ(mode(data_ / "SAFETY"), fs::perms::owner_all);
    ASSERT_EQ(Archives(data_ / "BACKUP").size(), 1u);
    ASSERT_EQ(Archives(data_ / "SAFETY").size(), 1u);
    EXPECT_EQ(mode(Archives(data_ / "BACKUP")[0]), file);
    EXPECT_EQ(mode(Archives(data_ / "SAFETY")[0]), file);
    EXPECT_EQ(mode(data_ / "CLIENT.DB"), file) << "restored from an archive that holds it as 0777";
}

}  // namespace
}  // namespace installation::testing
