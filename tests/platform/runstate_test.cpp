#include "platform/runstate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless.h"

namespace platform {
namespace {

struct Counter {
    int value = 0;
};

// Each machine scope is a run of its own; the one it covered comes back when it ends.
TEST(RunStateTest, AMachineScopeBringsAFreshRunAndEndsIt) {
    FakeClock clock;
    HeadlessBackend backend(clock);
    MachineScope outer(backend, clock);
    run().part<Counter>().value = 7;
    {
        MachineScope inner(backend, clock);
        EXPECT_EQ(run().part<Counter>().value, 0);
        run().part<Counter>().value = 9;
    }
    EXPECT_EQ(run().part<Counter>().value, 7);
}

std::vector<std::string>* endings = nullptr;

struct Log {
    std::vector<std::string> lines;
};
struct First {
    ~First() { endings->push_back("first, log has " + std::to_string(run().part<Log>().lines.size())); }
};
struct Second {
    ~Second() { endings->push_back("second"); }
};

// Parts end newest first; one that an ending part uses again starts afresh and ends too.
TEST(RunStateTest, PartsEndNewestFirst) {
    std::vector<std::string> seen;
    endings = &seen;
    {
        FakeClock clock;
        HeadlessBackend backend(clock);
        MachineScope scope(backend, clock);
        run().part<First>();
        run().part<Log>().lines = {"a", "b"};
        run().part<Second>();
    }
    endings = nullptr;
    EXPECT_EQ(seen, (std::vector<std::string>{"second", "first, log has 0"}));
}

}  // namespace
}  // namespace platform
