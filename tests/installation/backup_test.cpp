// BUA and REA as an office uses them: the backup folder of TALY15.INI, a choice among the
// backups, the safety copy of what a restore replaces, the data directory's lock, and archives
// or folders that are not fit.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/dirlock.h"
#include "platform/changecount.h"
#include "platform/lockfile.h"
#include "platform/savelock.h"
#include "platform/settings.h"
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
    // An archive made of the files of craft_ by the shell command, run there with $archive its path.
    fs::path Craft(const std::string& command) {
        const fs::path archive = root_ / "crafted.tar";
        fs::remove(archive);
        EXPECT_EQ(std::system(("cd " + Quoted(craft_) + " && archive=" + Quoted(archive) + " && " + command).c_str()), 0)
            << command;
        return archive;
    }
    std::vector<std::string> Members(const fs::path& archive) {
        const fs::path list = root_ / "members";
        EXPECT_EQ(std::system(("tar -tf " + Quoted(archive) + " >" + Quoted(list)).c_str()), 0);
        std::vector<std::string> names;
        std::istringstream lines(ReadBytes(list));
        for (std::string name; std::getline(lines, name);) names.push_back(name);
        return names;
    }
    std::vector<fs::path> Archives(const fs::path& folder) {
        std::vector<fs::path> found;
        if (fs::is_directory(folder))
            for (const auto& entry : fs::directory_iterator(folder)) found.push_back(entry.path());
        std::sort(found.begin(), found.end());
        return found;
    }

    // The data directory's lock held as TALY15 holds it, from the data directory, until the test
    // ends whatever way.
    struct HeldAsTaly15 {
        const fs::path work = fs::current_path();
        explicit HeldAsTaly15(const fs::path& data) {
            fs::current_path(data);
            std::string problem;
            EXPECT_EQ(platform::LockDataDirectory(platform::DirectoryUse::Shared, "TALY15", problem),
                      platform::LockResult::Taken)
                << problem;
        }
        ~HeldAsTaly15() {
            platform::UnlockDataDirectory();
            fs::current_path(work);
        }
    };

    support::ScratchDirectory scratch_{"backup"};
    const fs::path root_ = scratch_.path();
    const fs::path data_ = root_ / "data";
    const fs::path stick_ = root_ / "stick";
    const fs::path craft_ = [this] {
        fs::create_directories(root_ / "craft");
        return root_ / "craft";
    }();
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

// While TALY15 or TALY15-2 works in the data directory (it holds the lock), a backup could catch a
// save half made and a restore replace a file under one: both are refused, saying who holds it.
// Started from TALY15's menu they are handed its lock, and work, the restore only while no other
// clerk works.
TEST_F(Backup, TheDataDirectoryInUseIsLeftAloneUnlessItsLockIsHandedOn) {
    fs::create_directories(stick_);
    const HeldAsTaly15 held(data_);
    std::string output;
    for (const char* command : {"BUA", "REA --yes"}) {
        EXPECT_EQ(Run(command, "", &output), 1) << command;
        EXPECT_NE(output.find("is in use by TALY15 ("), std::string::npos) << output;
        EXPECT_NE(output.find("process " + std::to_string(::getpid())), std::string::npos) << output;
    }
    EXPECT_TRUE(Archives(stick_).empty());

    const int other = ::open((data_ / "CLIENT.DB").c_str(), O_RDONLY);  // not the lock
    ::setenv("VERDIMO_LOCK_FD", std::to_string(other).c_str(), 1);
    EXPECT_EQ(Run("BUA", "", &output), 1) << output;
    ::unsetenv("VERDIMO_LOCK_FD");
    ::close(other);
    // As File Maintance starts each of them.
    const auto handed = [&](const char* command) {
        platform::LockHandover handover;
        return Run(command, "", &output);
    };
    EXPECT_EQ(handed("BUA"), 0) << output;
    Write(data_ / "CLIENT.DB", "changed since");
    EXPECT_EQ(handed("REA --yes"), 0) << output;
    EXPECT_EQ(ReadBytes(data_ / "CLIENT.DB"), "clients as backed up");

    // Another clerk shares the directory: the backup goes on, the restore would pull the files
    // from under that clerk's saves.
    const int clerk = ::open((data_ / "TALY15.LCK").c_str(), O_RDWR);
    ASSERT_EQ(platform::lockfile::SetLock(clerk, platform::lockfile::kDirectoryByte, 1, F_RDLCK, false), 0);
    for (const fs::path& archive : Archives(stick_)) fs::remove(archive);  // a second one in the same second
    EXPECT_EQ(handed("BUA"), 0) << output;
    EXPECT_EQ(handed("REA --yes"), 1) << output;
    EXPECT_NE(output.find("as well; a restore needs it alone"), std::string::npos) << output;
    EXPECT_NE(output.find("nothing was done"), std::string::npos) << output;
    ::close(clerk);
    EXPECT_EQ(Run("REA --yes", "", &output), 1) << "the lock stays TALY15's: " << output;
    platform::UnlockDataDirectory();
    EXPECT_EQ(Run("REA --yes", "", &output), 0) << "the lock is free again: " << output;
}

// Started from File Maintance while other clerks save, a backup is read between their saves: the
// clerk here saves CLIENT.DB in two halves, slowly and one save shortly after the other, so that a
// plain tar of the folder nearly always catches a save half made.
TEST_F(Backup, ABackupWhileClerksSaveHoldsNoSaveHalfMade) {
    fs::create_directories(stick_);
    const HeldAsTaly15 held(data_);
    Write(data_ / "CLIENT.DB", std::string(8192, 'a'));
    int stop[2];
    ASSERT_EQ(::pipe(stop), 0);
    const pid_t clerk = ::fork();
    if (clerk == 0) {
        ::close(stop[1]);
        platform::UnlockDataDirectory();
        std::string problem;
        if (platform::LockDataDirectory(platform::DirectoryUse::Shared, "CLERK", problem) != platform::LockResult::Taken)
            ::_exit(1);
        const int fd = ::open("CLIENT.DB", O_RDWR);
        pollfd told{stop[0], POLLIN, 0};
        for (char mark = 'b'; ::poll(&told, 1, 0) == 0; mark = mark == 'z' ? 'a' : static_cast<char>(mark + 1)) {
            {
                platform::SaveLock save;
                const std::string half(4096, mark);
                if (::pwrite(fd, half.data(), half.size(), 0) < 0) ::_exit(2);
                ::usleep(20'000);
                if (::pwrite(fd, half.data(), half.size(), 4096) < 0) ::_exit(2);
                platform::CountChange("CLIENT.DB");
            }
            ::usleep(2'000);  // the next save is another key away
        }
        ::_exit(0);
    }
    const auto wholeIn = [&](const fs::path& archive) {
        const fs::path out = root_ / "out";
        fs::remove_all(out);
        fs::create_directories(out);
        EXPECT_EQ(std::system(("tar -xf " + Quoted(archive) + " -C " + Quoted(out) + " CLIENT.DB").c_str()), 0);
        const std::string bytes = ReadBytes(out / "CLIENT.DB");
        return bytes.size() == 8192 && bytes.find_first_not_of(bytes[0]) == std::string::npos;
    };
    int torn = 0;
    for (int attempt = 0; attempt < 5; ++attempt) {
        // tar's status 1: the file changed as it was read.
        const int status = std::system(("cd " + Quoted(data_) + " && tar -cf ../plain.tar CLIENT.DB 2>/dev/null").c_str());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) <= 1) << status;
        torn += WEXITSTATUS(status) == 1 || !wholeIn(root_ / "plain.tar") ? 1 : 0;
    }
    EXPECT_GT(torn, 0) << "the fixture never caught a save half made";
    std::string output;
    for (int backup = 0; backup < 3; ++backup) {
        for (const fs::path& archive : Archives(stick_)) fs::remove(archive);
        {
            platform::LockHandover handover;
            ASSERT_EQ(Run("BUA", "", &output), 0) << output;
        }
        ASSERT_EQ(Archives(stick_).size(), 1u);
        EXPECT_TRUE(wholeIn(Archives(stick_)[0])) << "backup " << backup;
    }
    ::close(stop[1]);
    int status = 0;
    ::waitpid(clerk, &status, 0);
    EXPECT_EQ(status, 0);
}

// A journal left by a save that was stopped goes into the backup with the files it names, so that
// the restored files finish that save. A journal here belongs to the files a restore replaces.
TEST_F(Backup, APendingSaveJournalGoesWithTheFilesItNames) {
    fs::create_directories(stick_);
    Write(data_ / "SAVE.JNL", "a save stopped half way");
    ASSERT_EQ(Run("BUA"), 0);
    const std::vector<std::string> members = Members(Archives(stick_).at(0));
    EXPECT_NE(std::find(members.begin(), members.end(), "SAVE.JNL"), members.end());
    fs::remove(data_ / "SAVE.JNL");
    std::string output;
    ASSERT_EQ(Run("REA --yes", "", &output), 0) << output;
    EXPECT_EQ(ReadBytes(data_ / "SAVE.JNL"), "a save stopped half way");

    Write(craft_ / "CLIENT.DB", "clients of a backup without a journal");
    ASSERT_EQ(Run("REA --yes " + Quoted(Craft("tar -cf \"$archive\" CLIENT.DB")), "", &output), 0)
        << output;
    EXPECT_FALSE(fs::exists(data_ / "SAVE.JNL"));
    bool kept = false;
    for (const fs::path& safety : Archives(data_ / "SAFETY")) {
        const std::vector<std::string> members = Members(safety);
        kept = kept || std::find(members.begin(), members.end(), "SAVE.JNL") != members.end();
    }
    EXPECT_TRUE(kept) << "the journal is kept with the files it belongs to";
}

// A backup's TALY15.INI brings its own city, state, ZIP and sound, never a printer command, a
// backup folder or any other setting that names a program or a place: this office's stay (none
// means the built-in ones), unless the option named for it asks for the backup's.
TEST_F(Backup, ACraftedSettingsFileChoosesNoPrinterAndNoBackupFolder) {
    const std::string crafted = "sound = off\n  Printer\t= | touch planted\r\nBACKUP=/tmp\ncity = Boston\n"
                                "viewer = ../../bin/sh\n";
    Write(craft_ / "TALY15.INI", crafted);
    Write(craft_ / "CLIENT.DB", "crafted clients");
    const fs::path archive = Craft("tar -cf \"$archive\" TALY15.INI CLIENT.DB");
    struct Case {
        const char* office;  // nullptr: no settings file
        const char* printer;
        const char* backup;
    };
    const Case cases[] = {{"sound = on\nbackup = ../stick\nprinter = | lp -o raw\n", "| lp -o raw", "../stick"},
                          {nullptr, "PRINTER.PRN", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printer);
        if (c.office) Write(data_ / "TALY15.INI", c.office);
        else fs::remove(data_ / "TALY15.INI");
        std::string output;
        ASSERT_EQ(Run("REA --yes " + Quoted(archive), "", &output), 0) << output;
        for (const char* said : {"printer = | touch planted", "--take-printer-and-backup", "settings were kept"})
            EXPECT_NE(output.find(said), std::string::npos) << said << "\n" << output;
        EXPECT_EQ(ReadBytes(data_ / "CLIENT.DB"), "crafted clients");
        const std::string restored = ReadBytes(data_ / "TALY15.INI");
        std::vector<platform::SettingsProblem> problems;
        const platform::Settings settings = platform::ParseSettings(restored, problems);
        EXPECT_EQ(settings.printer, c.printer) << restored;
        EXPECT_EQ(settings.backup, c.backup) << restored;
        EXPECT_EQ(settings.city, "Boston") << restored;
        EXPECT_FALSE(settings.sound) << restored;
        EXPECT_TRUE(problems.empty()) << "not one of the backup's own outside settings is left: " << restored;
    }
    std::string output;
    ASSERT_EQ(Run("REA --yes --take-printer-and-backup " + Quoted(archive), "", &output), 0) << output;
    EXPECT_EQ(ReadBytes(data_ / "TALY15.INI"), crafted);
}

// BUA archives plain files, each whole: a link, or a member larger than a data file can be or than
// the archive holding it (sparse, it would unpack to fill the disk), is refused and said.
TEST_F(Backup, ALinkOrAMemberLargerThanItCanBeRestoresNothing) {
    Write(craft_ / "CLIENT.DB", "planted clients");
    fs::create_hard_link(craft_ / "CLIENT.DB", craft_ / "CLIENT.NOT");
    Write(craft_ / "outside", "a file of someone else");
    fs::create_hard_link(craft_ / "outside", craft_ / "RETINP.DB");
    fs::create_symlink("/etc/passwd", craft_ / "EMPLOY.DB");
    for (const char* sparse : {"TIMESH.DB", "RETINP.NOT"}) {  // 3 GiB of nothing
        Write(craft_ / sparse, "");
        fs::resize_file(craft_ / sparse, 3ull << 30);
    }
    const std::pair<const char*, const char*> cases[] = {
        {"tar -cf \"$archive\" CLIENT.DB CLIENT.NOT", "holds CLIENT.NOT as a hard link"},
        {"tar -cf \"$archive\" outside RETINP.DB && tar --delete -f \"$archive\" outside", "holds RETINP.DB as a hard link"},
        {"tar -cf \"$archive\" EMPLOY.DB", "holds EMPLOY.DB as a symbolic link"},
        {"tar --sparse -cf \"$archive\" TIMESH.DB", "larger than the archive itself"},
        {"tar --sparse -cf \"$archive\" RETINP.NOT", "larger than such a data file can be"},
    };
    for (const auto& [command, said] : cases) {
        SCOPED_TRACE(command);
        std::string output;
        EXPECT_EQ(Run("REA --yes " + Quoted(Craft(command)), "", &output), 1);
        EXPECT_NE(output.find(said), std::string::npos) << output;
        EXPECT_EQ(ReadBytes(data_ / "CLIENT.DB"), "clients as backed up");
        EXPECT_FALSE(fs::exists(data_ / "CLIENT.NOT"));
        EXPECT_FALSE(fs::exists(data_ / "SAFETY"));
    }
}

}  // namespace
}  // namespace installation::testing
