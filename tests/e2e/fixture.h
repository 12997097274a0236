#pragma once
// A fresh data directory for each end-to-end test; skipped where tmux is missing.
#include <stdlib.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/tmux.h"

namespace e2e {

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
        std::string pattern = (std::filesystem::temp_directory_path() / "e2e.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        data_ = pattern;
    }
    void TearDown() override {
        if (!data_.empty()) std::filesystem::remove_all(data_);
    }
    std::filesystem::path data_;
};

}  // namespace e2e
