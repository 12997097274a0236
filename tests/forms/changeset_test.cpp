// The one path of every save: a change of records in two files, a record appended, notes grown
// past the end of their file and an index replaced, made whole or not at all.
#include "forms/changeset.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "forms/savejournal.h"
#include "platform/diskio.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "tests/support/datadir.h"

namespace forms {
namespace {

using Files = std::map<std::string, std::string>;

const Files kBefore = {{"A.DB", "aaaabbbb"}, {"B.DB", "cccc"}, {"N.NOT", "notes"}, {"X.NDX", "old index"}};
const Files kAfter = {
    {"A.DB", "AAAAbbbbDDDD"}, {"B.DB", "CCCC"}, {"N.NOT", "noTES GROWN"}, {"X.NDX", "new index"}};

class ChangeSetTest : public support::DataDirTest {
protected:
    void SetUp() override {
        DataDirTest::SetUp();
        Reset();
    }
    void TearDown() override {
        platform::faults::Clear();
        platform::files().closeAll();
        DataDirTest::TearDown();
    }
    static void Reset() {
        platform::files().closeAll();
        for (const auto& [name, bytes] : kBefore) WriteFile(name, bytes);
    }
    static Files Now() {
        Files files;
        for (const auto& [name, bytes] : kBefore) files[name] = ReadFile(name);
        return files;
    }

    // Records 1 of A and B rewritten, record 3 of A appended, the notes overwritten from byte 3
    // on and grown, the index replaced by contents written piece by piece.
    static void Commit() {
        auto& files = platform::files();
        const int a = files.freeFile();
        files.open(a, "A.DB", platform::FileMode::Random, 4);
        const int b = files.freeFile();
        files.open(b, "B.DB", platform::FileMode::Random, 4);
        const int notes = files.freeFile();
        files.open(notes, "N.NOT", platform::FileMode::Binary);
        ChangeSet save;
        save.putRecord(a, 1, "AAAA");
        save.putRecord(b, 1, "CCCC");
        save.putRecord(a, 3, "XXXX");
        save.putRecord(a, 3, "DDDD");  // takes the place of the piece before
        save.putBytes(notes, 3, "TES GROWN");
        save.replaceFile("X.NDX", "superseded");
        save.replaceFile("X.NDX", [](const ChangeSet::Pieces& put) {
            put("new ");
            put("index");
        });
        save.commit();
        files.closeAll();
    }
};

TEST_F(ChangeSetTest, NotesFlushFirstRecordsUnderTheJournalEachFileFlushedOnce) {
    platform::diskio::StartLog();
    Commit();
    const std::vector<std::string> log = platform::diskio::StopLog();
    EXPECT_EQ(Now(), kAfter);
    EXPECT_FALSE(platform::DataFileExists(kJournalFile));

    const auto first = [&](const std::string& line) { return std::find(log.begin(), log.end(), line) - log.begin(); };
    const auto count = [&](const std::string& line) { return std::count(log.begin(), log.end(), line); };
    for (const char* file : {"A.DB", "B.DB", "N.NOT"}) EXPECT_EQ(count(std::string("sync ") + file), 1) << file;
    // A record never reaches the disk before the notes it may point to, nor without the journal
    // that completes the rest of the change after a crash.
    const auto renamed = [&](const std::string& name) {
        return std::find_if(log.begin(), log.end(),
                            [&](const std::string& l) { return l.starts_with("rename ") && l.ends_with(" " + name); }) -
               log.begin();
    };
    const auto journal = renamed("SAVE.JNL"), index = renamed("X.NDX");
    ASSERT_LT(index, static_cast<long>(log.size()));
    EXPECT_LT(first("sync N.NOT"), first("write A.DB"));
    EXPECT_LT(journal, first("write A.DB"));
    EXPECT_LT(first("sync B.DB"), first("unlink SAVE.JNL"));
    EXPECT_LT(first("sync A.DB"), index);
    EXPECT_LT(index, first("unlink SAVE.JNL"));
}

// The change committed with its Nth write, flush or rename failing, for every N until it goes
// through: each failure leaves every file as it was, but for an index in place whose directory
// could not be flushed, which stands with all the rest.
TEST_F(ChangeSetTest, AFailureAtAnyCallPutsEverythingBack) {
    using platform::faults::Call, platform::faults::Kind;
    const struct {
        Call call;
        Kind kind;
    } faults[] = {{Call::Write, Kind::DiskFull}, {Call::Write, Kind::ShortWrite}, {Call::Sync, Kind::IoError},
                  {Call::Rename, Kind::IoError}};
    int failed = 0, stood = 0;
    for (const auto& fault : faults) {
        for (int n = 1;; ++n) {
            SCOPED_TRACE("call kind " + std::to_string(static_cast<int>(fault.call)) + ", failing at " + std::to_string(n));
            ASSERT_LT(n, 30) << "the change never went through";
            Reset();
            platform::faults::Fail(fault.call, n, fault.kind);
            bool notFlushed = false, threw = false;
            try {
                Commit();
            } catch (const platform::NotFlushed&) {
                threw = notFlushed = true;
            } catch (const platform::RuntimeError&) {
                threw = true;
            }
            const bool fired = platform::faults::Fired();
            platform::faults::Clear();
            if (!fired) {
                EXPECT_FALSE(threw);
                EXPECT_EQ(Now(), kAfter);
                break;
            }
            EXPECT_TRUE(threw) << "a failure reported as success";
            EXPECT_EQ(Now(), notFlushed ? kAfter : kBefore);
            EXPECT_FALSE(platform::DataFileExists(kJournalFile));
            ++(notFlushed ? stood : failed);
        }
    }
    EXPECT_GT(failed, 10);
    EXPECT_EQ(stood, 1) << "only the index's directory flush lets the change stand";
}

TEST_F(ChangeSetTest, ABadPieceIsRefusedBeforeAnythingIsWritten) {
    auto& files = platform::files();
    const int a = files.freeFile();
    files.open(a, "A.DB", platform::FileMode::Random, 4);
    for (const auto& [record, bytes] : std::vector<std::pair<int32_t, std::string>>{{0, "AAAA"}, {2, "AAAAA"}}) {
        ChangeSet save;
        save.putRecord(a, 1, "EEEE");
        EXPECT_THROW(save.putRecord(a, record, bytes), platform::RuntimeError) << record;
        EXPECT_EQ(ReadFile("A.DB"), "aaaabbbb");
    }
}

}  // namespace
}  // namespace forms

namespace forms {
namespace {

// Another clerk's save between bringing a record up and saving over it: the whole save is
// refused before anything of it is written, whether the record was changed or made meanwhile;
// a record this clerk saved itself is no clash at its next save.
TEST_F(ChangeSetTest, ARecordChangedSinceItWasBroughtUpStopsTheWholeSave) {
    struct Case {
        const char* name;
        std::string broughtUp;  // record 2 of A as the form saw it; empty: not there yet
        std::string meanwhile;  // A.DB as another clerk left it
    };
    const Case cases[] = {{"changed", "bbbb", "aaaaXXXX"}, {"marked deleted", "bbbb", "aaaa!bbb"}, {"made", "", "aaaabbbbcccc"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        auto& files = platform::files();
        const int a = files.freeFile();
        files.open(a, "A.DB", platform::FileMode::Random, 4);
        const int b = files.freeFile();
        files.open(b, "B.DB", platform::FileMode::Random, 4);
        const int32_t record = c.broughtUp.empty() ? 3 : 2;
        ForgetBroughtUp();
        NoteBroughtUp(a, record, c.broughtUp);
        WriteFile("A.DB", c.meanwhile);
        const Files meanwhile = Now();
        ChangeSet save;
        save.putRecord(b, 1, "CCCC");
        save.putRecord(a, record, "MINE");
        try {
            save.commit();
            ADD_FAILURE() << "saved over another clerk's change";
        } catch (const ChangedMeanwhile& changed) {
            EXPECT_EQ(changed.file, a);
            EXPECT_EQ(changed.record, record);
        }
        EXPECT_EQ(Now(), meanwhile);

        NoteBroughtUp(a, record, c.meanwhile.substr(static_cast<size_t>(record - 1) * 4, 4));  // seen now
        for (const char* mine : {"MINE", "MINE"}) {
            ChangeSet again;
            again.putRecord(a, record, mine);
            again.commit();
        }
        EXPECT_EQ(ReadFile("A.DB").substr(static_cast<size_t>(record - 1) * 4, 4), "MINE");
        files.closeAll();
    }
    ForgetBroughtUp();
}

}  // namespace
}  // namespace forms
