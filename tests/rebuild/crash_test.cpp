// The program stopped dead (SIGKILL) before each change it makes on disk in turn: every file must
// then hold either its old records under its old layout or its new records under its new one,
// or carry the marker with which the next run finishes the swap; the next run always ends whole.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "rebuild_fixture.h"

namespace rebuild::testing {
namespace {

using Crash = RebuildTest;

// BERT carries the '!' mark of a deleted record, so a finished rebuild holds ANNE and CARL alone.
const std::string kOld = PlainRecord(' ', "ANNE", 1.5, 5000) + PlainRecord('!', "BERT", 2, 5001) +
                         PlainRecord(' ', "CARL", 3, 5002);
const std::string kCompacted = PlainRecord(' ', "ANNE", 1.5, 5000) + PlainRecord(' ', "CARL", 3, 5002);
const std::string kNext = LayoutFile({{"NAME", 1, 3}});
// Under kNext a record is a blank mark and three characters of NAME, four bytes in place of 17.
const std::string kConverted = " ANN CAR";

// The two files that get a .NEW layout in the test; the other two are just compacted.
bool Converted(std::string_view base) { return base == "TIMESH" || base == "RETINP"; }

TEST_F(Crash, AStopAtAnyStepLeavesEveryFileInALayoutItsLayoutFileDescribes) {
    int stopped = 0, markers = 0;
    // The loop has no bound of its own: it ends at the first step number beyond the changes a run
    // makes, when the child exits by itself.
    for (int step = 1;; ++step) {
        SCOPED_TRACE("stopped before step " + std::to_string(step));
        // The stopped run before may have left any of these behind, and PlainFiles rewrites just
        // the .DB and .AFF files.
        for (const std::string name : {"TIMESH", "INVINP", "RETINP", "EMPLOY"})
            for (const char* extension : {".TMP", ".SWP", ".NEW"}) std::filesystem::remove(name + extension);
        PlainFiles(kOld);
        WriteFile("TIMESH.NEW", kNext);
        WriteFile("RETINP.NEW", kNext);

        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int seen = 0;
            // The hook runs before a change, so a stop at step 5 leaves four changes done. It is
            // set in the child alone, which keeps the parent's later runs free of it.
            OnChange([&] {
                if (++seen == step) kill(getpid(), SIGKILL);
            });
            // _exit skips destructors and exit handlers, so the child cannot remove the data
            // directory the parent goes on to examine.
            _exit(RunRebuild());
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (WIFEXITED(status)) {
            EXPECT_EQ(WEXITSTATUS(status), 0);
            break;  // every step passed
        }
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
        ++stopped;

        for (const auto& file : kRebuiltFiles) {
            SCOPED_TRACE(file.base);
            const std::string base(file.base);
            const std::string db = ReadFile(base + ".DB"), layout = ReadFile(base + ".AFF");
            const std::string newRecords = Converted(base) ? kConverted : kCompacted;
            const std::string newLayout = Converted(base) ? kNext : LayoutFile(kPlain);
            const bool old = db == kOld && layout == LayoutFile(kPlain);
            const bool rebuilt = db == newRecords && layout == newLayout;
            // With the marker present, records and layout may belong to different sides of the
            // swap, so the pair is judged after FinishSwap instead.
            if (Exists(base + ".SWP")) {
                ++markers;
            } else {
                EXPECT_TRUE(old || rebuilt) << "records of " << db.size() << " bytes under a layout of " << layout.size();
                // A file still in its old state must keep its .NEW layout, or the next run would
                // compact it without converting it.
                if (old && Converted(base)) {
                    EXPECT_EQ(ReadFile(base + ".NEW"), kNext);
                }
            }
            // Called with or without a marker; it has to succeed in both cases and leave a
            // matching pair.
            ASSERT_TRUE(FinishSwap(base));
            const std::string finishedDb = ReadFile(base + ".DB"), finishedLayout = ReadFile(base + ".AFF");
            EXPECT_TRUE((finishedDb == kOld && finishedLayout == LayoutFile(kPlain)) ||
                        (finishedDb == newRecords && finishedLayout == newLayout))
                << "after the swap is finished";
        }
        EXPECT_EQ(RunRebuild(), 0);
        for (const auto& file : kRebuiltFiles) {
            const std::string base(file.base);
            EXPECT_EQ(ReadFile(base + ".DB"), Converted(base) ? kConverted : kCompacted) << base;
            for (const char* extension : {".TMP", ".SWP", ".NEW"}) EXPECT_FALSE(Exists(base + extension)) << base;
        }
    }
    // Had the hook not fired, the first child would exit normally and the loop would end with
    // nothing checked.
    EXPECT_GT(stopped, 20);
    EXPECT_GT(markers, 0) << "some stops fall between the two renames";
}

}  // namespace
}  // namespace rebuild::testing
