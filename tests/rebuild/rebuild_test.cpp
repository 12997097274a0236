/*
 * Runs the whole rebuild in a scratch data directory and compares what is left on disk with the
 * expected bytes. A test writes layouts and records, queues any input the run will meet, calls
 * RunRebuild, and then looks at the return value, the files and the messages. Input has to be
 * queued in the order of the files, TIMESH, INVINP, RETINP and EMPLOY, because a look at the keys
 * during a file uses one up. RunRebuild returns 0 for a complete run and 1 when it was stopped or
 * a file was reported.
 */
#include "rebuild/rebuild.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "rebuild/convert.h"
#include "rebuild_fixture.h"

namespace rebuild::testing {
namespace {

using Rebuild = RebuildTest;

// Of the three marks here only '!' drops a record. CARL's 'X' counts as live, and kLive has it
// with a blank mark, since the rebuild writes the mark anew.
const std::string kRecords = PlainRecord(' ', "ANNE", 1.5, 5000) + PlainRecord('!', "BERT", 2, 5001) +
                             PlainRecord('X', "CARL", 3, 5002) + PlainRecord('!', "DORA", 4, 5003) +
                             PlainRecord(' ', "EMIL", 5, 5004);
const std::string kLive =
    PlainRecord(' ', "ANNE", 1.5, 5000) + PlainRecord(' ', "CARL", 3, 5002) + PlainRecord(' ', "EMIL", 5, 5004);

TEST_F(Rebuild, CompactsEveryFileKeepingTheLiveRecordsInOrder) {
    PlainFiles(kRecords);
    std::vector<std::string> shown;
    int steps = 0;
    // The first file's records written: after the file and the temporary one are opened and the
    // directory flushed.
    OnChange([&] {
        // The rows are copied in the middle of the run because the screen is cleared before
        // RunRebuild returns.
        if (++steps == 4) shown = {row(7), row(10), row(12), row(14)};
    });
    EXPECT_EQ(RunRebuild(), 0);
    // Fatal, so that the indexing below is not reached with an empty vector if the run made fewer
    // than four changes.
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_NE(shown[0].find("║ Rebuild Module Version 1.5 ║"), std::string::npos) << shown[0];
    EXPECT_NE(shown[1].find("Rebuilding ►│ TIMEFILL │"), std::string::npos) << shown[1];
    EXPECT_NE(shown[2].find("│      4 │◄ No Records in File"), std::string::npos) << shown[2];
    EXPECT_NE(shown[3].find("Please Stand By a Moment"), std::string::npos) << shown[3];
    for (const auto& file : kRebuiltFiles) {
        SCOPED_TRACE(file.base);
        EXPECT_EQ(ReadFile(std::string(file.base) + ".DB"), kLive);
        EXPECT_EQ(ReadFile(std::string(file.base) + ".AFF"), LayoutFile(kPlain));
        EXPECT_FALSE(Exists(std::string(file.base) + ".TMP"));
    }
    EXPECT_EQ(row(12).find("No Records"), std::string::npos) << "the screen is cleared at the end";
}

TEST_F(Rebuild, ConvertsToTheNewLayoutAndMakesItTheCurrentOne) {
    PlainFiles(kRecords);
    // NAME longer, HOURS now an integer, WORKED renamed: its dates are dropped for the empty date.
    const std::string next = LayoutFile({{"HOURS", 3, 2}, {"NAME", 1, 8}, {"DAY", 6, 2}, {"NOTE", 1, 3}});
    WriteFile("RETINP.NEW", next);
    EXPECT_EQ(RunRebuild(), 0);
    // Builds a record as the new layout orders it: mark, HOURS, NAME widened to eight, then DAY
    // and NOTE, which have no old field and so get the empty date and blanks.
    const auto record = [](int16_t hours, const std::string& name) {
        std::string text = name;
        text.resize(8, ' ');
        return " " + Int16Bytes(hours) + text + Int16Bytes(kNewDate) + "   ";
    };
    // ANNE's 1.5 hours become 2, as halves go to the even number.
    EXPECT_EQ(ReadFile("RETINP.DB"), record(2, "ANNE") + record(3, "CARL") + record(5, "EMIL"));
    EXPECT_EQ(ReadFile("RETINP.AFF"), next);
    EXPECT_FALSE(Exists("RETINP.NEW"));
    EXPECT_FALSE(Exists("RETINP.SWP"));
    EXPECT_EQ(ReadFile("TIMESH.DB"), kLive);

    // A shorter text cuts the old one.
    WriteFile("RETINP.NEW", LayoutFile({{"NAME", 1, 2}}));
    // This run starts from the output of the first, so NAME is cut from the eight characters of
    // the layout just made current.
    EXPECT_EQ(RunRebuild(), 0);
    EXPECT_EQ(ReadFile("RETINP.DB"), " AN CA EM");
}

TEST_F(Rebuild, EscDuringTheThirdFileLeavesItAndTheFourthAsTheyWere) {
    PlainFiles(kRecords);
    const std::string next = LayoutFile({{"NAME", 1, 3}});
    WriteFile("RETINP.NEW", next);
    WriteFile("EMPLOY.NEW", next);
    // The first look at the keys in each file takes one key: any key but Esc is passed over.
    backend.text("ab");
    // The two letters are used up by TIMESH and INVINP, which leaves Esc for the look made during
    // RETINP.
    backend.key(platform::CharKey(27));
    std::string last;
    // Overwritten before each change on disk, so it ends up with the row as it stood at the last
    // change, when the message was already showing.
    OnChange([&] { last = row(10); });
    EXPECT_EQ(RunRebuild(), 1);
    EXPECT_NE(last.find("REBUILD Terminated!  File Not Changed."), std::string::npos) << last;
    EXPECT_EQ(ReadFile("TIMESH.DB"), kLive);
    EXPECT_EQ(ReadFile("INVINP.DB"), kLive);
    for (const std::string base : {"RETINP", "EMPLOY"}) {
        SCOPED_TRACE(base);
        EXPECT_EQ(ReadFile(base + ".DB"), kRecords);
        EXPECT_EQ(ReadFile(base + ".AFF"), LayoutFile(kPlain));
        // The waiting layouts stay in place, so a later run can still convert both files.
        EXPECT_EQ(ReadFile(base + ".NEW"), next);
    }
    for (const auto& file : kRebuiltFiles) EXPECT_FALSE(Exists(std::string(file.base) + ".TMP"));
}

TEST_F(Rebuild, ALeftoverTemporaryFileIsStartedAfresh) {
    PlainFiles(kRecords);
    // Far longer than the 51 bytes of kLive, so any old contents kept in the file would show in
    // TIMESH.DB.
    WriteFile("TIMESH.TMP", std::string(10000, 'z'));
    ::chmod("TIMESH.TMP", 0644);
    // With no bits masked out, the mode checked below must come from the rebuild itself.
    const mode_t umask = ::umask(0);
    EXPECT_EQ(RunRebuild(), 0);
    ::umask(umask);
    EXPECT_EQ(ReadFile("TIMESH.DB"), kLive);
    EXPECT_FALSE(Exists("TIMESH.TMP"));
    for (const auto& file : kRebuiltFiles) {  // each made afresh, private whatever the umask
        struct stat st {};
        ASSERT_EQ(::stat((std::string(file.base) + ".DB").c_str(), &st), 0);
        // The mask drops the file type bits from st_mode and leaves the permissions.
        EXPECT_EQ(st.st_mode & 07777, 0600u) << file.base;
    }
}

TEST_F(Rebuild, AMissingRecordFileEndsUpEmpty) {
    PlainFiles(kRecords);
    std::filesystem::remove("INVINP.DB");
    // A missing record file is taken as one without records and not as a failure, so the return is
    // 0.
    EXPECT_EQ(RunRebuild(), 0);
    EXPECT_EQ(ReadFile("INVINP.DB"), "");
    EXPECT_EQ(ReadFile("RETINP.DB"), kLive);
}

// A file that cannot be rebuilt safely is reported and left exactly as it was; the others go on.
TEST_F(Rebuild, BadFilesAreReportedAndLeftAsTheyWere) {
    // The explicit length keeps the zero bytes, which a plain literal would lose.
    const std::vector<Field> nulName = {{std::string("NAME\0\0\0\0", 8), 1, 6}, {"HOURS", 5, 8}, {"WORKED", 6, 2}};
    // Each case spoils one property. A sound plain layout file has 47 + 3 * 40 = 167 bytes, so 100
    // is too short. Lengths -6 and 22 still add up to the right record length, 1 - 6 + 22 = 17, so
    // the sum alone would not show the negative one. A stated length of 20 disagrees with those 17
    // bytes, and the added "x" makes 86 bytes, which is not a multiple of 17.
    const struct {
        std::string name, bytes, message;
    } cases[] = {
        {"TIMESH.NEW", std::string(9, '\0'), "TIMESH.NEW is too short"},
        {"TIMESH.NEW", LayoutFile(kPlain).substr(0, 100), "TIMESH.NEW is too short"},
        {"TIMESH.NEW", LayoutFile(kPlain, 150), "TIMESH.NEW has over 149 fields"},
        {"TIMESH.NEW", LayoutFile({{"NAME", 1, -6}, {"HOURS", 5, 22}}), "TIMESH.NEW has a negative length"},
        {"TIMESH.AFF", LayoutFile(kPlain, -1, 20), "TIMESH.AFF has a bad record length"},
        {"TIMESH.AFF", "", "TIMESH.AFF cannot be read"},
        {"TIMESH.DB", kRecords + "x", "TIMESH.DB holds a part record"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        PlainFiles(kRecords);
        // A refused .NEW file is left where it was, so the one from the case before would be
        // reported again in place of this case's fault.
        std::filesystem::remove("TIMESH.NEW");
        WriteFile(c.name, c.bytes);
        backend.messages.clear();
        // The message waits for a key; without one queued the run would have nothing to dismiss
        // it.
        backend.key(platform::CharKey('\r'));
        EXPECT_EQ(RunRebuild(), 1);
        EXPECT_EQ(backend.messages, std::vector<std::string>{c.message});
        // When the record file is itself the spoiled one, it must keep its spoiled bytes.
        EXPECT_EQ(ReadFile("TIMESH.DB"), c.name == "TIMESH.DB" ? c.bytes : kRecords);
        EXPECT_EQ(ReadFile(c.name), c.bytes);
        EXPECT_FALSE(Exists("TIMESH.TMP"));
        EXPECT_EQ(ReadFile("INVINP.DB"), kLive);
    }
    // Zero bytes in a name count as blanks.
    PlainFiles(kRecords);
    WriteFile("TIMESH.NEW", LayoutFile(nulName));
    EXPECT_EQ(RunRebuild(), 0);
    // Had the name not matched, NAME would have come out blank, so equality with kLive proves the
    // match.
    EXPECT_EQ(ReadFile("TIMESH.DB"), kLive);
}

TEST_F(Rebuild, ATemporaryFileThatIsADirectoryLeavesTheFileAlone) {
    PlainFiles(kRecords);
    // A directory of this name cannot be opened as a file for writing.
    std::filesystem::create_directory("INVINP.TMP");
    backend.text("a");  // taken by the first file's look at the keys
    backend.click(16, 40);  // the message goes with a click as with a key
    EXPECT_EQ(RunRebuild(), 1);
    EXPECT_EQ(backend.messages, std::vector<std::string>{"INVINP.TMP cannot be written"});
    EXPECT_EQ(ReadFile("INVINP.DB"), kRecords);
    // Clearing away the temporary file must not take the directory with it.
    EXPECT_TRUE(std::filesystem::is_directory("INVINP.TMP"));
    EXPECT_EQ(ReadFile("RETINP.DB"), kLive);
}

TEST_F(Rebuild, AFullDiskStopsTheRunWithTheFileAsItWas) {
    PlainFiles(kRecords);
    WriteFile("INVINP.NEW", LayoutFile({{"NAME", 1, 3}}));
    // The second file's records half written, then the flush of its temporary file.
    for (const bool writing : {true, false}) {
        SCOPED_TRACE(writing ? "write" : "flush");
        backend.text("ab\r");  // a key for each file's look at the keys, then one for the message
        // The first write belongs to TIMESH, so the second one hits the records of INVINP. The
        // flush count is higher because TIMESH flushes several times before its swap is done.
        if (writing) platform::faults::FailWrite(2, platform::faults::Kind::ShortWrite, true);
        else platform::faults::FailSync(5, platform::faults::Kind::DiskFull, true);
        backend.messages.clear();
        EXPECT_EQ(RunRebuild(), 1);
        // Shows that the message came from the planned fault and not from some other failure.
        EXPECT_TRUE(platform::faults::Fired());
        EXPECT_EQ(backend.messages, std::vector<std::string>{"INVINP: the disk is full"});
        platform::faults::Clear();
        EXPECT_EQ(ReadFile("INVINP.DB"), kRecords);
        EXPECT_EQ(ReadFile("INVINP.AFF"), LayoutFile(kPlain));
        EXPECT_TRUE(Exists("INVINP.NEW"));
        EXPECT_FALSE(Exists("INVINP.TMP"));
        // Unlike a bad file, which is passed over, a full disk ends the run, so RETINP still has
        // its deleted records.
        EXPECT_EQ(ReadFile("RETINP.DB"), kRecords) << "the run ends at the full disk";
    }
}

}  // namespace
}  // namespace rebuild::testing
