/*
 * Exercises the data file layer on real files: name lookup without regard to case, the table of
 * numbered files, the DOS-style handle calls, whole-file replacement and what a power cut leaves
 * behind. The table and path functions report failure by throwing RuntimeError, which ErrorOf
 * turns into a number, while the dos calls return the code themselves. The table behind files()
 * and the injected faults outlive a single test, so the fixture resets both. The later tests work
 * on the disk calls beneath the table, logging them, making a chosen one fail or undoing what was
 * not flushed.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/diskio.h"
#include "platform/errors.h"
#include "tests/support/datadir.h"

namespace platform {
namespace {

// Gives the code of the RuntimeError the action throws, or 0 when it returns normally, so success
// and failure compare in one expression. An exception of another type passes through and fails the
// test.
int ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const RuntimeError& e) {
        return e.code();
    }
    return 0;
}

class FilesTest : public support::DataDirTest {
protected:
    // Runs even when an ASSERT has left the test early. Without it, file numbers would stay taken
    // and an armed fault could strike a call of the next test.
    void TearDown() override {
        files().closeAll();
        faults::Clear();
        DataDirTest::TearDown();
    }
};

TEST_F(FilesTest, NamesMatchWithoutCaseAndNewFilesAreUpperCaseAndPrivate) {
    WriteFile("client.db", "x");
    EXPECT_EQ(ResolveDataPath("CLIENT.DB"), "client.db");
    EXPECT_TRUE(DataFileExists("Client.Db"));
    // With no spelling of the name on disk, the answer is the upper-case form, the name a new file
    // will get.
    EXPECT_EQ(ResolveDataPath("retinp.db"), "RETINP.DB");

    auto& table = files();
    table.open(1, "retinp.db", FileMode::Random, 10);
    table.close(1);
    struct stat st {};
    ASSERT_EQ(stat("RETINP.DB", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(std::filesystem::exists("retinp.db"));

    // Two spellings of one name: the one asked for wins, then the upper-case one.
    WriteFile("Client.db", "y");
    EXPECT_EQ(ResolveDataPath("Client.db"), "Client.db");
    WriteFile("CLIENT.DB", "z");
    // Three spellings exist by now and none is exactly "cLIENT.DB", so the upper-case one is
    // chosen.
    EXPECT_EQ(ResolveDataPath("cLIENT.DB"), "CLIENT.DB");
}

TEST_F(FilesTest, NamesOutsideTheDataDirectoryAreRefused) {
    for (const char* name : {"", ".", "..", "../CLIENT.DB", "/etc/passwd", "sub/X.DB"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ErrorOf([&] { ResolveDataPath(name); }), kBadFileName);
        // The existence check answers false for a bad name instead of throwing, unlike
        // ResolveDataPath just above.
        EXPECT_FALSE(DataFileExists(name));
        int handle = 0;
        EXPECT_EQ(dos::OpenReadOnly(name, handle), kBadFileName);
    }
    // The explicit length keeps the NUL inside the name. A system call would stop at it and act on
    // a file called "A".
    EXPECT_EQ(ErrorOf([] { ResolveDataPath(std::string_view("A\0B", 3)); }), kBadFileName);
}

// What is not a plain file is refused at once in every mode, never opened: a FIFO would hold
// the program up until a writer came.
TEST_F(FilesTest, AFifoADirectoryOrADeviceIsRefusedUnopened) {
    ASSERT_EQ(mkfifo("PIPE.DB", 0600), 0);
    ASSERT_EQ(mkdir("DIR.DB", 0700), 0);
    // The link itself lies in the data directory, but its target is a device, so the check has to
    // look at what the link leads to.
    ASSERT_EQ(symlink("/dev/null", "DEVICE.DB"), 0);
    for (const char* name : {"PIPE.DB", "DIR.DB", "DEVICE.DB"}) {
        for (const FileMode mode : {FileMode::Random, FileMode::Binary, FileMode::Input, FileMode::Output, FileMode::Append}) {
            SCOPED_TRACE(std::string(name) + " mode " + std::to_string(static_cast<int>(mode)));
            EXPECT_EQ(ErrorOf([&] { files().open(1, name, mode, 10); }), kPathFileAccess);
        }
        int handle = 0;
        EXPECT_EQ(dos::OpenReadOnly(name, handle), kPathFileAccess);
        EXPECT_EQ(dos::Open(name, handle), kPathFileAccess);
    }
}

TEST_F(FilesTest, RandomRecords) {
    auto& table = files();
    table.open(3, "STATUS.DB", FileMode::Random, 4);
    // Records count from 1, so with length 4 record 2 covers bytes 4 to 7 and the file becomes 8
    // bytes long although only "ab" was given.
    table.putRecord(3, 2, "ab");  // padded with NULs; record 1 is a hole
    EXPECT_EQ(table.length(3), 8);
    std::string buffer;
    // The buffer comes in empty and goes out exactly one record long, so callers need not size it.
    table.getRecord(3, 2, buffer);
    EXPECT_EQ(buffer, std::string("ab\0\0", 4));
    table.getRecord(3, 1, buffer);
    EXPECT_EQ(buffer, std::string(4, '\0'));
    table.getRecord(3, 9, buffer);  // past the end
    EXPECT_EQ(buffer, std::string(4, '\0'));
    // Unlike record numbers, this offset counts from 0. Asking for 100 bytes at 4 gives the 4 that
    // exist, and an offset past the end gives an empty string, not an error.
    EXPECT_EQ(table.readBlock(3, 4, 100), std::string("ab\0\0", 4));
    EXPECT_EQ(table.readBlock(3, 100, 4), "");

    EXPECT_EQ(ErrorOf([&] { table.getRecord(3, 0, buffer); }), kBadRecordNumber);
    EXPECT_EQ(ErrorOf([&] { table.putRecord(3, -1, "x"); }), kBadRecordNumber);
    EXPECT_EQ(ErrorOf([&] { table.putRecord(3, 1, "12345"); }), kBadRecordLength);
    // Byte access belongs to Binary files, so a number opened as Random refuses it whatever the
    // position.
    EXPECT_EQ(ErrorOf([&] { table.getBytes(3, 1, buffer); }), kBadFileMode);
    EXPECT_EQ(ErrorOf([&] { table.open(4, "X.DB", FileMode::Random, 0); }), kBadRecordLength);
}

TEST_F(FilesTest, BinaryBytesAndReadingPastTheEnd) {
    auto& table = files();
    table.open(1, "CLIENT.NOT", FileMode::Binary);
    table.putBytes(1, 1, "hello");
    // Positions count from 1: "hello" fills 1 to 5, and writing "LO!" at 4 replaces "lo" and adds
    // a sixth byte, giving "helLO!".
    table.putBytes(1, 4, "LO!");
    std::string two(2, '\0');
    table.getBytes(1, 5, two);
    EXPECT_EQ(two, "O!");
    // The buffer's size sets how much is read. Two bytes from position 6 need a seventh that does
    // not exist, and a partial read counts as an error here, whereas getRecord fills up with NULs.
    EXPECT_EQ(ErrorOf([&] { table.getBytes(1, 6, two); }), kInputPastEnd);
    EXPECT_EQ(ErrorOf([&] { table.getBytes(1, 0, two); }), kBadRecordNumber);
    EXPECT_EQ(ReadFile("CLIENT.NOT"), "helLO!");
}

TEST_F(FilesTest, TextFilesReadLineByLine) {
    auto& table = files();
    table.open(1, "T.TXT", FileMode::Output);
    // Both CR LF and a bare LF end a line. "three" has no line end, so the text appended next
    // joins it and is read back as "three more".
    table.writeText(1, "one\r\ntwo\nthree");
    table.close(1);
    table.open(1, "T.TXT", FileMode::Append);
    table.writeText(1, " more");
    table.close(1);
    table.open(1, "t.txt", FileMode::Input);
    EXPECT_EQ(table.readLine(1), "one");
    EXPECT_EQ(table.readLine(1), "two");
    EXPECT_FALSE(table.endOfFile(1));
    EXPECT_EQ(table.readLine(1), "three more");
    EXPECT_TRUE(table.endOfFile(1));
    EXPECT_EQ(ErrorOf([&] { table.readLine(1); }), kInputPastEnd);
    EXPECT_EQ(ErrorOf([&] { table.writeText(1, "x"); }), kPathFileAccess);
}

TEST_F(FilesTest, FileNumbers) {
    auto& table = files();
    EXPECT_EQ(ErrorOf([&] { table.open(1, "MISSING.TXT", FileMode::Input); }), kFileNotFound);
    EXPECT_EQ(ErrorOf([&] { table.open(0, "A.DB", FileMode::Random); }), kBadFileNumber);
    EXPECT_EQ(ErrorOf([&] { table.length(2); }), kBadFileNumber);
    for (int i = 1; i <= FileTable::kMaxFiles; ++i) {
        // Gives the lowest number not open. Each one is opened before the next request, so the
        // answers run from 1 to kMaxFiles and the request after that fails.
        const int n = table.freeFile();
        EXPECT_EQ(n, i);
        table.open(n, "F" + std::to_string(i) + ".DB", FileMode::Random);
    }
    EXPECT_EQ(ErrorOf([&] { table.freeFile(); }), kTooManyFiles);
    // The clash is over the number, not the name: OTHER.DB is open nowhere, but 7 still belongs to
    // F7.DB.
    EXPECT_EQ(ErrorOf([&] { table.open(7, "OTHER.DB", FileMode::Random); }), kFileAlreadyOpen);
    table.close(7);
    EXPECT_EQ(table.freeFile(), 7);
    table.closeAll();
    EXPECT_EQ(table.freeFile(), 1);
    std::filesystem::create_directory("DIR.DB");
    EXPECT_EQ(ErrorOf([&] { table.open(1, "DIR.DB", FileMode::Random); }), kPathFileAccess);
}

TEST_F(FilesTest, InjectedFaultsFailTheNthWriteOrSync) {
    auto& table = files();
    table.open(1, "A.DB", FileMode::Random, 8);
    // Counting starts here, so record 1 is written whole and the fault strikes record 2. Of its 8
    // bytes 4 arrive, which leaves a file of 12.
    faults::FailWrite(2, faults::Kind::ShortWrite);
    table.putRecord(1, 1, "11111111");
    EXPECT_FALSE(faults::Fired());
    EXPECT_EQ(ErrorOf([&] { table.putRecord(1, 2, "22222222"); }), kDiskFull);
    EXPECT_TRUE(faults::Fired());
    EXPECT_EQ(ReadFile("A.DB"), "111111112222");  // half of the record reached the disk
    table.putRecord(1, 2, "33333333");            // not sticky: the disk recovers

    // The last argument makes the fault sticky: it strikes from the first write on, and both
    // attempts fail until Clear.
    faults::FailWrite(1, faults::Kind::DiskFull, true);
    EXPECT_EQ(ErrorOf([&] { table.putRecord(1, 3, "x"); }), kDiskFull);
    EXPECT_EQ(ErrorOf([&] { table.putRecord(1, 3, "x"); }), kDiskFull);
    faults::Clear();

    faults::FailSync(1, faults::Kind::IoError);
    EXPECT_EQ(ErrorOf([&] { table.sync(1); }), kDeviceIoError);
    // This call is itself the check: the sync fault was for one call only, and an exception here
    // would fail the test.
    table.sync(1);
}

TEST_F(FilesTest, ReplaceFileLeavesTheOldOrTheNewContents) {
    WriteFile("client.ndx", "old");
    // Every failure point in turn, as a crash-safety loop would walk them.
    for (int n = 1;; ++n) {
        // Both faults are set to the nth call of their kind, and n grows until neither is reached.
        // That round is a replacement that ran undisturbed, and it ends the loop.
        faults::FailWrite(n, faults::Kind::ShortWrite);
        faults::FailSync(n, faults::Kind::IoError);
        bool notFlushed = false;
        const int code = ErrorOf([&] {
            try {
                ReplaceFile("CLIENT.NDX", "new contents");
            } catch (const NotFlushed&) {
                // Noted and thrown on, so ErrorOf still returns a code. In this case alone a
                // failed call has already put the new contents in place.
                notFlushed = true;  // only the directory flush after the rename failed
                throw;
            }
        });
        const bool fired = faults::Fired();
        faults::Clear();
        const std::string now = ReadFile("client.ndx");
        EXPECT_EQ(now, notFlushed || !fired ? "new contents" : "old") << n;
        if (!fired) {
            EXPECT_EQ(code, 0);
            EXPECT_EQ(now, "new contents");
            break;
        }
        EXPECT_NE(code, 0);
        // Stops the loop should a fault fire in every round.
        ASSERT_LT(n, 10);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);  // no temporary left

    RenameDataFile("client.ndx", "CLIENT.TMP");
    EXPECT_TRUE(DataFileExists("CLIENT.TMP"));
    RemoveDataFile("client.tmp");
    EXPECT_EQ(ErrorOf([] { RemoveDataFile("CLIENT.TMP"); }), kFileNotFound);
}

// A crash at any moment leaves the old file or the new one only if the temporary file is on
// the disk before it takes the name, and the name change itself is flushed afterwards.
TEST_F(FilesTest, ReplaceFileFlushesTheTemporaryBeforeTheRenameAndTheDirectoryAfter) {
    WriteFile("client.ndx", "old");
    diskio::StartLog();
    ReplaceFile("CLIENT.NDX", "new contents");
    const std::vector<std::string> log = diskio::StopLog();
    // Position of the first log line that starts with the prefix, or -1 when there is none.
    const auto at = [&](const std::string& prefix) {
        const auto it = std::find_if(log.begin(), log.end(), [&](const std::string& line) { return line.starts_with(prefix); });
        return it == log.end() ? -1 : static_cast<int>(it - log.begin());
    };
    const int write = at("write .client.ndx."), sync = at("sync .client.ndx."), rename = at("rename .client.ndx.");
    // Checking write alone is enough: once it is 0 or more, a sync or rename missing from the log,
    // at -1, fails one of the comparisons below.
    ASSERT_GE(write, 0);
    EXPECT_LT(write, sync);
    EXPECT_LT(sync, rename);
    // The rename goes to the spelling already on disk, not to the upper-case name passed in, which
    // would leave two index files side by side.
    EXPECT_TRUE(log.at(static_cast<size_t>(rename)).ends_with(" client.ndx")) << log.at(static_cast<size_t>(rename));
    EXPECT_EQ(log.back(), "syncdir");
}

// Opens, reads, renames and removals fail through the same hook as writes and syncs, and a
// failed one changes nothing.
TEST_F(FilesTest, EveryKindOfFileCallCanBeMadeToFail) {
    auto& table = files();
    WriteFile("client.ndx", "old");
    table.open(1, "A.DB", FileMode::Random, 4);
    table.putRecord(1, 1, "abcd");
    struct Case { faults::Call call; std::function<void()> action; };
    // Each action makes one kind of call fail at its first use. The cases share A.DB and
    // client.ndx, which works because a failed call leaves both as they were; the checks after the
    // loop rely on this.
    const Case cases[] = {
        {faults::Call::Open, [&] { table.open(2, "B.DB", FileMode::Random, 4); }},
        {faults::Call::Read, [&] { std::string record; table.getRecord(1, 1, record); }},
        {faults::Call::Rename, [] { ReplaceFile("CLIENT.NDX", "new"); }},
        {faults::Call::Unlink, [] { RemoveDataFile("client.ndx"); }},
        {faults::Call::Truncate, [&] { table.truncate(1, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.call));
        faults::Fail(c.call, 1, faults::Kind::IoError);
        EXPECT_EQ(ErrorOf(c.action), kDeviceIoError);
        EXPECT_TRUE(faults::Fired());
        faults::Clear();
    }
    EXPECT_FALSE(table.isOpen(2));
    EXPECT_EQ(ReadFile("A.DB"), "abcd");
    EXPECT_EQ(ReadFile("client.ndx"), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 2);  // A.DB and client.ndx alone

    int handle = -1;
    faults::Fail(faults::Call::Open, 1, faults::Kind::DiskFull);
    EXPECT_EQ(dos::Open("A.DB", handle), kDiskFull);
    EXPECT_EQ(handle, -1);
}

// Maps each file name in the data directory to its contents, so one comparison catches a missing
// file, an extra one and a wrong byte, in whatever order the directory lists them.
std::map<std::string, std::string> DirectoryNow() {
    std::map<std::string, std::string> now;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        now[entry.path().filename().string()] = support::ReadFile(entry.path());
    return now;
}

// After a power cut the disk holds what was flushed and nothing else: a file's bytes and length
// as at its last flush, a new or renamed name only once the directory was flushed after it.
TEST_F(FilesTest, APowerCutTakesBackEveryChangeNotYetOnTheDisk) {
    WriteFile("A.DB", "old-a");
    WriteFile("B.DB", "bbbb");
    WriteFile("CLIENT.NDX", "old index");
    WriteFile("GONE.DB", "removed");
    WriteFile("REPORT.TXT", "old text");
    auto& table = files();
    // Comes after the files above are written, so their contents count as already on the disk and
    // are what unflushed changes fall back to.
    diskio::StartPowerCuts();

    table.open(1, "A.DB", FileMode::Random, 5);
    table.putRecord(1, 1, "new-a");
    table.sync(1);
    // Neither this rewrite nor the second record is followed by a sync, so A.DB returns to the 5
    // bytes "new-a".
    table.putRecord(1, 1, "later");
    table.putRecord(1, 2, "added");
    table.open(2, "B.DB", FileMode::Random, 4);
    table.putRecord(2, 1, "XXXX");
    table.truncate(2, 2);
    table.open(3, "NEW.DB", FileMode::Random, 3);  // the table flushes the directory for a new file
    table.putRecord(3, 1, "new");
    table.sync(3);
    // Output mode empties the file on opening. Without a flush even that is undone, and "old text"
    // comes back.
    table.open(4, "REPORT.TXT", FileMode::Output);
    table.writeText(4, "emptied and rewritten");
    ReplaceFile("CLIENT.NDX", "index one");  // flushed all the way
    int fd = -1;
    // Opened beneath the table, which would have flushed the directory for a new file. The bytes
    // are synced but the name is not, so LOST.DB is gone after the cut.
    ASSERT_EQ(diskio::Open("LOST.DB", O_RDWR | O_CREAT, 0600, fd), 0);
    ASSERT_EQ(diskio::WriteAt(fd, 0, "flushed, but not its name"), 0);
    ASSERT_EQ(diskio::Sync(fd, true), 0);
    diskio::Close(fd);
    // The steps of a replacement by hand, short of the last flush. The cut undoes this rename
    // only, so CLIENT.NDX holds "index one" from the finished ReplaceFile and not "old index".
    std::string temporary = ".CLIENT.NDX.XXXXXX";
    ASSERT_EQ(diskio::OpenTemporary(temporary, fd), 0);
    ASSERT_EQ(diskio::WriteAt(fd, 0, "index two"), 0);
    ASSERT_EQ(diskio::Sync(fd, true), 0);
    diskio::Close(fd);
    ASSERT_EQ(diskio::Rename(temporary, "CLIENT.NDX"), 0);  // the directory is not flushed after it
    RemoveDataFile("GONE.DB");
    // Closing is no flush: the unsynced changes to A.DB, B.DB and REPORT.TXT are still lost in the
    // cut.
    table.closeAll();

    diskio::PowerCut();
    const std::map<std::string, std::string> expected = {
        {"A.DB", "new-a"}, {"B.DB", "bbbb"}, {"NEW.DB", "new"}, {"REPORT.TXT", "old text"}, {"CLIENT.NDX", "index one"}};
    EXPECT_EQ(DirectoryNow(), expected);

    // The cut ends the mode: what comes after it stays.
    table.open(1, "A.DB", FileMode::Random, 5);
    // Not synced on purpose: were the mode still on, the second cut would bring back "new-a".
    table.putRecord(1, 1, "kept!");
    table.close(1);
    diskio::PowerCut();
    EXPECT_EQ(ReadFile("A.DB"), "kept!");
}

TEST_F(FilesTest, DosHandleCalls) {
    WriteFile("taly15.qsl", "0123456789");
    int handle = -1;
    ASSERT_EQ(dos::OpenReadOnly("TALY15.QSL", handle), 0);
    EXPECT_GE(handle, 5);
    char buffer[8];
    int64_t got = 0;
    EXPECT_EQ(dos::Seek(handle, 6), 0);
    // From offset 6 of 10 bytes only 4 remain. The short read returns an error code, yet got still
    // tells how many bytes arrived.
    EXPECT_EQ(dos::Read(handle, buffer, 8, got), kInputPastEnd);
    EXPECT_EQ(got, 4);
    int64_t size = 0;
    EXPECT_EQ(dos::Size(handle, size), 0);
    EXPECT_EQ(size, 10);
    EXPECT_EQ(dos::Close(handle), 0);
    EXPECT_EQ(dos::Close(handle), kBadFileNumber);
    EXPECT_EQ(dos::Read(3, buffer, 1, got), kBadFileNumber);  // never a descriptor of the process
    EXPECT_EQ(dos::Open("NONE.DB", handle), kFileNotFound);
    EXPECT_EQ(handle, -1);
    EXPECT_EQ(dos::FindFirst("Taly15.Qsl", size), 0);
    EXPECT_EQ(size, 10);
    std::filesystem::create_directory("SUB");
    // A directory does not count as a file, even when its name matches exactly.
    EXPECT_EQ(dos::FindFirst("SUB", size), kFileNotFound);
}

}  // namespace
}  // namespace platform
