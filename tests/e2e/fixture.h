#pragma once
// A fresh data directory for each end-to-end test; skipped where tmux is missing.
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/tmux.h"
#include "tests/support/scratch.h"

namespace e2e {

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
        scratch_.emplace("e2e");
        data_ = scratch_->path();
    }
    void TearDown() override { scratch_.reset(); }
    std::filesystem::path data_;

private:
    std::optional<support::ScratchDirectory> scratch_;
};

}  // namespace e2e
