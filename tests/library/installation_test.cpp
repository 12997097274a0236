// What a new data directory is born with, how it is prepared, and the backup and restore
// commands beside the programs.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "formmodel/fieldconvert.h"
#include "library_fixture.h"
#include "platform/settings.h"
#include "tests/support/scratch.h"

namespace installation::testing {
namespace {

namespace fs = std::filesystem;

// Each macro must be defined by the build and expand to a path, so the tests read the tree they
// were compiled against, whatever folder they are started from.
const fs::path kStarterDir = VERDIMO_STARTER_DIR;
const fs::path kBuildDir = VERDIMO_BUILD_DIR;
const fs::path kSourceDir = VERDIMO_SOURCE_DIR;

// The temporary stream closes at the end of the statement, so the bytes are written out before a
// following Shell command reads the file. An existing file is replaced whole, and the parent
// folder has to exist already.
void WriteBytes(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Runs a shell command line with no terminal on its input; its exit status.
int Shell(const std::string& command) {
    // The redirections go after the whole text and therefore bind to its last command only. A
    // command that redirects its own output needs parentheses around it, or the /dev/null given
    // here would win.
    const int status = std::system((command + " </dev/null >/dev/null 2>&1").c_str());
    // A command ended by a signal has no exit status. It gives -1, which cannot be mistaken for
    // success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Single quotes keep blanks and dollar signs in a path from being read by the shell. The path
// itself must not contain a single quote, since that would end the quoting early.
std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

class StarterData : public BuiltLibraryTest {};

TEST_F(StarterData, CodeTablesHoldWholeRecordsOfTheirForms) {
    struct Table {
        const char* form;
        // Zero means that the number of records is left open; the file must still hold at least
        // one whole record.
        int records;
    };
    for (const Table& table : {Table{"WORKCO", 8}, Table{"STATUS", 0}, Table{"INVTERM", 0}, Table{"RETTYPE", 0},
                               Table{"FORMSEL", 1}, Table{"RETNUM", 1}}) {
        SCOPED_TRACE(table.form);
        forms::FieldDefTable defs;
        forms::FieldTextTable texts;
        Load(table.form, defs, texts);
        const std::string bytes = ReadBytes(kStarterDir / (std::string(table.form) + ".DB"));
        const size_t length = static_cast<size_t>(defs[0].recordLength());
        // An empty file would pass the remainder check below, because 0 % length is 0.
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(bytes.size() % length, 0u);
        if (table.records > 0) {
            EXPECT_EQ(bytes.size() / length, static_cast<size_t>(table.records));
        }
        // Looks at the first byte of each record. Numbers in the message count from 1: with
        // records of 26 bytes, offset 52 is reported as record 3.
        for (size_t at = 0; at < bytes.size(); at += length) {
            EXPECT_NE(bytes[at], '!') << "record " << at / length + 1;
        }
    }
    // Together with the single record required above, these contents also fix the record lengths
    // of the two forms at 3 and 4 bytes.
    EXPECT_EQ(ReadBytes(kStarterDir / "FORMSEL.DB"), "P  ");
    EXPECT_EQ(ReadBytes(kStarterDir / "RETNUM.DB"), "0000");
}

TEST_F(StarterData, WorkCodeRecordNHoldsCode0N) {
    forms::FieldDefTable defs;
    forms::FieldTextTable texts;
    Load("WORKCO", defs, texts);
    const std::string bytes = ReadBytes(kStarterDir / "WORKCO.DB");
    // Must stop the test on failure: the loop cuts out eight slices of 26 bytes, and substr throws
    // when a slice starts beyond the end.
    ASSERT_EQ(bytes.size(), 8u * 26u);
    for (int n = 1; n <= 8; ++n) {
        // The raw record has to be in the buffer before LoadFieldsFromRecord spreads it over the
        // fields. For n = 3 the slice starts at byte 52, and field 2 must then read "03".
        forms::RecordBuffer(texts) = bytes.substr(static_cast<size_t>(n - 1) * 26, 26);
        forms::LoadFieldsFromRecord(1, 0, texts, defs);
        EXPECT_EQ(texts[2].value, "0" + std::to_string(n));
        EXPECT_NE(texts[3].value, std::string(23, ' ')) << "work code 0" << n << " has no description";
    }
}

TEST_F(StarterData, SettingsFileReadsWithoutProblems) {
    std::vector<platform::SettingsProblem> problems;
    platform::ParseSettings(ReadBytes(kStarterDir / "TALY15.INI"), problems);
    // The message is evaluated only when the check fails, so front() is not reached with an empty
    // list.
    EXPECT_TRUE(problems.empty()) << "line " << problems.front().line << ": " << problems.front().message;
}

class ScratchDir : public ::testing::Test {
protected:
    support::ScratchDirectory scratch_{"installation"};
    // Initialised from scratch_, so it must stay declared after it.
    const fs::path root_ = scratch_.path();
};

using PrepareData = ScratchDir;

TEST_F(PrepareData, CopiesEverythingIntoANewDirectoryPrivately) {
    // Neither "office" nor "data" exists yet, so the script has to create the parent folder too.
    const fs::path data = root_ / "office" / "data";
    ASSERT_EQ(Shell("bash " + Quoted(kSourceDir / "scripts/prepare-data") + " " + Quoted(data) + " " + Quoted(kBuildDir)), 0);
    // Names the built files here and adds whatever the starter folder holds at run time, so a new
    // starter file is checked without a change to this list.
    std::vector<std::string> expected = {"TALY15.QSL", "TALY15.QFL", "TIMESH.AFF", "INVINP.AFF", "RETINP.AFF", "EMPLOY.AFF"};
    for (const auto& entry : fs::directory_iterator(kStarterDir)) expected.push_back(entry.path().filename().string());
    for (const std::string& name : expected) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::exists(data / name));
        // The mask leaves just the nine permission bits, which must be exactly 0600. The folder
        // itself is held to 0700 below.
        EXPECT_EQ(fs::status(data / name).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    }
    EXPECT_EQ(ReadBytes(data / "WORKCO.DB"), ReadBytes(kStarterDir / "WORKCO.DB"));
    EXPECT_EQ(fs::status(data).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(PrepareData, NeverOverwritesAFileOfTheSameNameInAnyCase) {
    fs::create_directories(root_ / "data");
    WriteBytes(root_ / "data" / "workco.db", "the office's own codes");
    WriteBytes(root_ / "data" / "TALY15.INI", "city = Elsewhere\n");
    const std::string prepare =
        "bash " + Quoted(kSourceDir / "scripts/prepare-data") + " " + Quoted(root_ / "data") + " " + Quoted(kBuildDir);
    // The second run meets a folder that is already prepared; it must succeed as well and leave
    // the existing files as they are.
    ASSERT_EQ(Shell(prepare), 0);
    ASSERT_EQ(Shell(prepare), 0);
    EXPECT_EQ(ReadBytes(root_ / "data" / "workco.db"), "the office's own codes");
    // The lower-case file counts as the same name, so no upper-case twin may appear beside it.
    // This can only be told apart on a file system that distinguishes case.
    EXPECT_FALSE(fs::exists(root_ / "data" / "WORKCO.DB"));
    EXPECT_EQ(ReadBytes(root_ / "data" / "TALY15.INI"), "city = Elsewhere\n");
    EXPECT_TRUE(fs::exists(root_ / "data" / "STATUS.DB"));
}

TEST_F(PrepareData, RefusesATreeThatIsNotBuilt) {
    EXPECT_NE(Shell("bash " + Quoted(kSourceDir / "scripts/prepare-data") + " " + Quoted(root_ / "data") + " " +
                  Quoted(root_ / "nothing")),
              0);
    // The refusal has to come before the target folder is created.
    EXPECT_FALSE(fs::exists(root_ / "data"));
}

class BackupRestore : public ScratchDir {
protected:
    void SetUp() override {
        ScratchDir::SetUp();
        data_ = root_ / "data";
        fs::create_directories(data_);
        WriteBytes(data_ / "CLIENT.DB", "client records");
        WriteBytes(data_ / "client.not", "notes");
        WriteBytes(data_ / "TALY15.INI", "sound = off\n");
        // The one file of the four that a backup leaves out; the restore test uses it to show that
        // files missing from the archive survive.
        WriteBytes(data_ / "PRINTER.PRN", "printed output");
    }
    // Runs the program from inside the data folder, with VERDIMO_BACKUP set for that one command.
    // The arguments are pasted in as they are, so callers quote paths themselves.
    int Command(const std::string& name, const std::string& arguments = "") {
        return Shell("cd " + Quoted(data_) + " && VERDIMO_BACKUP=" + Quoted(root_ / "backups") + " " +
                   Quoted(kBuildDir / "programs" / name) + " " + arguments);
    }
    // Gives an empty list while the folder does not exist, where directory_iterator would throw.
    // The order is unspecified, so tests check that there is one entry before using the first.
    std::vector<fs::path> Backups() {
        std::vector<fs::path> found;
        if (fs::exists(root_ / "backups"))
            for (const auto& entry : fs::directory_iterator(root_ / "backups")) found.push_back(entry.path());
        return found;
    }
    fs::path data_;
};

TEST_F(BackupRestore, RestoresWhatWasBackedUp) {
    ASSERT_EQ(Command("BUA"), 0);
    ASSERT_EQ(Backups().size(), 1u);
    WriteBytes(data_ / "CLIENT.DB", "changed since");
    fs::remove(data_ / "client.not");
    WriteBytes(data_ / "TALY15.INI", "sound = on\n");

    // Shell gives the program /dev/null as input, so nobody can confirm. The command must fail and
    // leave the changed file alone; --yes below replaces the answer.
    EXPECT_NE(Command("REA"), 0) << "without a terminal to ask, nothing is restored unasked";
    EXPECT_EQ(ReadBytes(data_ / "CLIENT.DB"), "changed since");

    ASSERT_EQ(Command("REA", "--yes"), 0);
    EXPECT_EQ(ReadBytes(data_ / "CLIENT.DB"), "client records");
    EXPECT_EQ(ReadBytes(data_ / "client.not"), "notes");
    EXPECT_EQ(ReadBytes(data_ / "TALY15.INI"), "sound = off\n");
    EXPECT_EQ(ReadBytes(data_ / "PRINTER.PRN"), "printed output");
    for (const auto& entry : fs::directory_iterator(data_)) {
        // rfind with position 0 can match only at the start of the name, so a result of 0 means
        // that the name begins with ".restore".
        EXPECT_NE(entry.path().filename().string().rfind(".restore", 0), 0u) << "work folder left behind";
    }
}

TEST_F(BackupRestore, BackupHoldsOnlyDataFiles) {
    ASSERT_EQ(Command("BUA"), 0);
    ASSERT_EQ(Backups().size(), 1u);
    fs::create_directories(root_ / "list");
    // The parentheses keep the list of names in its file, because the redirection added by Shell
    // then applies to the subshell and not to tar.
    ASSERT_EQ(Shell("(tar -tf " + Quoted(Backups()[0]) + " > " + Quoted(root_ / "list" / "names") + ")"), 0);
    std::istringstream lines(ReadBytes(root_ / "list" / "names"));
    std::set<std::string> names;
    for (std::string name; std::getline(lines, name);) names.insert(name);
    // A set makes the order inside the archive irrelevant. Names must be bare: "./CLIENT.DB" or an
    // entry for a folder would fail.
    EXPECT_EQ(names, (std::set<std::string>{"CLIENT.DB", "TALY15.INI", "client.not"}));
}

TEST_F(BackupRestore, RefusesArchivesThatReachOutsideTheDataFiles) {
    // An archive whose names climb out of the folder, or that holds other files, restores nothing.
    fs::create_directories(root_ / "craft" / "inner");
    WriteBytes(root_ / "craft" / "CLIENT.DB", "planted");
    WriteBytes(root_ / "craft" / "run.sh", "echo planted");
    const fs::path climbing = root_ / "climbing.tar", foreign = root_ / "foreign.tar";
    // Without -P, tar would strip the leading "../" from the stored name. Running in "inner" makes
    // that name resolve to the planted file.
    ASSERT_EQ(Shell("cd " + Quoted(root_ / "craft" / "inner") + " && tar -P -cf " + Quoted(climbing) + " ../CLIENT.DB"), 0);
    ASSERT_EQ(Shell("cd " + Quoted(root_ / "craft") + " && tar -cf " + Quoted(foreign) + " CLIENT.DB run.sh"), 0);
    for (const fs::path& archive : {climbing, foreign}) {
        SCOPED_TRACE(archive.filename().string());
        // The second archive also holds a valid CLIENT.DB, so one foreign name must reject the
        // whole archive, not just its own entry.
        EXPECT_NE(Command("REA", "--yes " + Quoted(archive)), 0);
        EXPECT_EQ(ReadBytes(data_ / "CLIENT.DB"), "client records");
        EXPECT_FALSE(fs::exists(data_ / "run.sh"));
        // This is where "../CLIENT.DB" would land if it were unpacked in the data folder.
        EXPECT_FALSE(fs::exists(root_ / "CLIENT.DB"));
    }
}

TEST_F(BackupRestore, RestoreReplacesTheFileTheProgramWouldOpen) {
    ASSERT_EQ(Command("BUA"), 0);
    // Leaves only the lower-case name in place, so the restore must remove a file whose name
    // differs from the archived one in case alone.
    fs::remove(data_ / "CLIENT.DB");
    WriteBytes(data_ / "client.db", "newer, in small letters");
    ASSERT_EQ(Command("REA", "--yes"), 0);
    EXPECT_EQ(ReadBytes(data_ / "CLIENT.DB"), "client records");
    EXPECT_FALSE(fs::exists(data_ / "client.db")) << "two names for one file would leave the program guessing";
}

}  // namespace
}  // namespace installation::testing
