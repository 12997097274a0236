// The fuzz targets' seeds replayed through the same readers, so every build runs them.
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "fuzz/targets.h"

namespace {

// Hands the bytes of each file in the target's corpus directory to the reader. The reader returns
// nothing to compare, so a seed passes when the call comes back without a failure; the trace names
// the seed that was being read.
void Replay(const std::string& target, void (*reader)(std::string_view)) {
    const std::filesystem::path dir = std::filesystem::path(VERDIMO_FUZZ_CORPUS) / target;
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        SCOPED_TRACE(entry.path().string());
        reader(bytes);
        ++seeds;
    }
    // Without this an empty directory would pass with nothing replayed.
    EXPECT_GT(seeds, 0) << "no seeds in " << dir;
}

TEST(FuzzSeeds, ScreenLibrary) { Replay("screenlib", fuzz::ScreenLibrary); }
TEST(FuzzSeeds, FieldLibrary) { Replay("fieldlib", fuzz::FieldLibrary); }
TEST(FuzzSeeds, Layout) { Replay("layout", fuzz::Layout); }

}  // namespace
