// The journal of a change of records in two files: there while the change is made, gone after;
// a change that a killed program left half made is completed at the next start.
#include "forms/savejournal.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/headless.h"
#include "platform/machine.h"
#include "tests/support/datadir.h"

namespace forms {
namespace {

class SaveJournalTest : public support::DataDirTest {
protected:
    SaveJournalTest() : backend(clock), scope(backend, clock) {}
    void SetUp() override {
        DataDirTest::SetUp();
        WriteFile("INVINP.DB", "inv1");
        WriteFile("TIMESH.DB", "aaa bbb ccc ");
    }
    void TearDown() override {
        platform::files().closeAll();
        DataDirTest::TearDown();
    }
    // In a child that ends dead while the journal stands, as a killed program does: the change
    // is left with only the files written here.
    void StopHalfWay(const std::vector<std::pair<std::string, std::string>>& written) { Leave(change, written); }
    void Leave(const std::vector<JournaledRecord>& journaled, const std::vector<std::pair<std::string, std::string>>& written) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const SaveJournal journal(journaled);
            for (const auto& [name, bytes] : written) WriteFile(name, bytes);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(platform::DataFileExists(kJournalFile));
    }

    // A new invoice (record 2) and the first and third lines marked billed.
    const std::vector<JournaledRecord> change = {
        {"INVINP.DB", 2, "", "inv2"}, {"TIMESH.DB", 1, "aaa ", "aaaB"}, {"TIMESH.DB", 3, "ccc ", "cccB"}};

    platform::FakeClock clock;
    platform::HeadlessBackend backend;
    platform::MachineScope scope;
};

TEST_F(SaveJournalTest, StandsWhileTheChangeIsMadeAndGoesAfter) {
    {
        const SaveJournal journal(change);
        EXPECT_TRUE(platform::DataFileExists(kJournalFile));
    }
    EXPECT_FALSE(platform::DataFileExists(kJournalFile));
    EXPECT_FALSE(FinishJournal());
    { const SaveJournal nothing({}); }
    EXPECT_EQ(ReadFile("TIMESH.DB"), "aaa bbb ccc ");
}

TEST_F(SaveJournalTest, AChangeStoppedAtAnyPointIsCompletedAtTheNextStart) {
    const std::vector<std::vector<std::pair<std::string, std::string>>> stops = {
        {}, {{"INVINP.DB", "inv1inv2"}}, {{"INVINP.DB", "inv1inv2"}, {"TIMESH.DB", "aaaBbbb ccc "}}};
    for (const auto& written : stops) {
        SCOPED_TRACE(written.size());
        SetUp();
        StopHalfWay(written);
        EXPECT_TRUE(FinishJournal());
        EXPECT_EQ(ReadFile("INVINP.DB"), "inv1inv2");
        EXPECT_EQ(ReadFile("TIMESH.DB"), "aaaBbbb cccB");
        EXPECT_FALSE(platform::DataFileExists(kJournalFile));
    }
}

// A record that stands neither as before nor as after was changed since by other means.
TEST_F(SaveJournalTest, ARecordChangedSinceIsLeftAlone) {
    StopHalfWay({{"TIMESH.DB", "aaa bbb CCC "}});
    EXPECT_TRUE(FinishJournal());
    EXPECT_EQ(ReadFile("INVINP.DB"), "inv1inv2");
    EXPECT_EQ(ReadFile("TIMESH.DB"), "aaaBbbb CCC ");
}

TEST_F(SaveJournalTest, ADamagedJournalIsRemovedUnused) {
    for (const std::string& damaged : {std::string("Verdimo journal 1\n\x05\0\0\0", 22), std::string("junk")}) {
        WriteFile(kJournalFile, damaged);
        EXPECT_TRUE(FinishJournal());
        EXPECT_FALSE(platform::DataFileExists(kJournalFile));
        EXPECT_EQ(ReadFile("TIMESH.DB"), "aaa bbb ccc ");
    }
}

// Only the record files of the data directory are journaled, each with records of one length.
TEST_F(SaveJournalTest, AJournalOfAnythingElseIsRemovedUnused) {
    WriteFile("TALY15.QSL", "library");
    std::vector<JournaledRecord> many;
    for (int k = 1; k <= 16; ++k) many.push_back({"FILE" + std::to_string(k) + ".DB", 1, "", "x"});
    const std::vector<std::vector<JournaledRecord>> foreign = {
        {{"../INVINP.DB", 1, "inv1", "evil"}},
        {{std::string("INVINP.DB\0", 10), 1, "inv1", "evil"}},
        {{"TALY15.QSL", 1, "library", "evil!!!"}},
        {{"INVINP.DB", 1, "", std::string(40000, 'x')}},  // longer than any record
        {{"TIMESH.DB", 1, "aaa ", "AAA "}, {"timesh.db", 1, "aaa bbb ", "AAA BBB "}},
        many,  // more files than can be open at once
    };
    for (const auto& journaled : foreign) {
        SCOPED_TRACE(journaled.front().file);
        Leave(journaled, {});
        EXPECT_TRUE(FinishJournal());
        EXPECT_FALSE(platform::DataFileExists(kJournalFile));
        EXPECT_EQ(ReadFile("INVINP.DB"), "inv1");
        EXPECT_EQ(ReadFile("TIMESH.DB"), "aaa bbb ccc ");
        EXPECT_EQ(ReadFile("TALY15.QSL"), "library");
        EXPECT_FALSE(platform::DataFileExists("FILE1.DB"));
    }
}

}  // namespace
}  // namespace forms
