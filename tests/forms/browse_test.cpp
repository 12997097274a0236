// F6 through a record file: what each press looks at, and the record left on the form for F4
// and F7.
#include "forms/browse.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace forms::testing {
namespace {

using Step = BrowseBack::Step;

// What one press of F6 must return and leave behind.
struct Press {
    Step step;
    int32_t shown;  // the record on the form afterwards
};

// The presses of a case share one walk, so each expectation depends on all presses before it.
struct Case {
    const char* name;
    int32_t records;
    std::set<int32_t> deleted;
    std::vector<Press> presses;
};

// A press that meets a deleted record, or runs past the first one, leaves the shown record as it
// was; 0 means that none has been shown yet. The press after PastFirst starts again at the newest
// record.
TEST(BrowseBack, WalksNewestFirstAndNeverBringsADeletedRecordOntoTheForm) {
    const Case cases[] = {
        {"empty file", 0, {}, {{Step::Empty, 0}, {Step::Empty, 0}}},
        {"one record, fetched, passed, fetched again", 1, {}, {{Step::Live, 1}, {Step::PastFirst, 1}, {Step::Live, 1}}},
        // Record 2 is deleted: the form keeps record 3, and F6 goes on from record 2 to record 1.
        {"a deleted record between live ones", 3, {2},
         {{Step::Live, 3}, {Step::Deleted, 3}, {Step::Live, 1}, {Step::PastFirst, 1}, {Step::Live, 3}}},
        {"the newest record deleted", 2, {2}, {{Step::Deleted, 0}, {Step::Live, 1}}},
        {"every record deleted", 2, {1, 2}, {{Step::Deleted, 0}, {Step::Deleted, 0}, {Step::PastFirst, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BrowseBack walk;
        std::vector<int32_t> looked;
        for (size_t i = 0; i < c.presses.size(); ++i) {
            SCOPED_TRACE("press " + std::to_string(i + 1));
            const Step step = walk.step(c.records, [&](int32_t record) {
                // With an empty file no record number can meet both bounds, so these checks also
                // prove that the callback is not asked at all.
                EXPECT_GE(record, 1);
                EXPECT_LE(record, c.records);
                return c.deleted.count(record) != 0;
            });
            EXPECT_EQ(step, c.presses[i].step);
            EXPECT_EQ(walk.shown(), c.presses[i].shown);
        }
    }
}

TEST(BrowseBack, AWalkThatWrapsAtOnceGoesFromTheFirstRecordStraightToTheLast) {
    BrowseBack walk(BrowseBack::Wrap::AtOnce);
    std::vector<int32_t> shown;
    for (int press = 0; press < 5; ++press) {
        // Records 3, 2, 1 come round every three presses with no PastFirst between, so presses 1
        // and 4, counted from 0, meet the deleted record 2.
        EXPECT_EQ(walk.step(3, [](int32_t record) { return record == 2; }), press % 3 == 1 ? Step::Deleted : Step::Live);
        shown.push_back(walk.shown());
    }
    // Each deleted step repeats the 3 shown before it.
    EXPECT_EQ(shown, (std::vector<int32_t>{3, 3, 1, 3, 3}));
}

TEST(BrowseBack, ANewRecordLeavesNoneShownAndTheWalkGoesOn) {
    BrowseBack walk;
    const auto live = [](int32_t) { return false; };
    walk.step(3, live);
    walk.step(3, live);
    ASSERT_EQ(walk.shown(), 2);
    // Clearing forgets the record shown but not the place in the walk: after 3 and 2 the next
    // press gives 1, even though the file now holds 4 records.
    walk.cleared();
    EXPECT_EQ(walk.shown(), 0) << "F4 and F7 have no record on the form to act on";
    EXPECT_EQ(walk.step(4, live), Step::Live) << "a record added meanwhile does not restart the walk";
    EXPECT_EQ(walk.shown(), 1);
}

}  // namespace
}  // namespace forms::testing
