// A new data directory is private to its owner, and so is every folder made on the way to it,
// whatever the umask; folders that were there already are left as they are.
#include "installation/datadir.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "tests/support/scratch.h"

namespace installation::testing {
namespace {

namespace fs = std::filesystem;

TEST(DataDirectory, EveryFolderItMakesIsPrivateUnderAnOpenUmask) {
    support::ScratchDirectory scratch("datadir");
    const fs::path there = scratch.path() / "there";
    fs::create_directory(there);
    fs::permissions(there, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    const mode_t saved = ::umask(0);
    std::string problem;
    const bool made = MakeDataDirectory(there / "a" / "b" / "office", problem);
    ::umask(saved);
    ASSERT_TRUE(made) << problem;
    const auto mode = [](const fs::path& path) { return fs::status(path).permissions() & fs::perms::all; };
    for (const fs::path& made : {there / "a", there / "a" / "b", there / "a" / "b" / "office"})
        EXPECT_EQ(mode(made), fs::perms::owner_all) << made;
    EXPECT_EQ(mode(there), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

}  // namespace
}  // namespace installation::testing
