#pragma once
// Each test works in a fresh data directory, which is the current directory, removed with
// everything in it afterwards.
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/scratch.h"

namespace support {

// Each test in a fresh data directory; dir_ is its path.
class DataDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        data_.emplace();
        dir_ = data_->path();
    }
    void TearDown() override { data_.reset(); }
    static void WriteFile(const std::string& name, const std::string& bytes) { support::WriteFile(name, bytes); }
    static std::string ReadFile(const std::string& name) { return support::ReadFile(name); }

    std::filesystem::path dir_;

private:
    std::optional<DataDirectory> data_;
};

}  // namespace support
