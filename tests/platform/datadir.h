/*
 * Moves the whole process into a scratch directory for the length of a test. SetUp remembers the
 * old working directory before entering the new one, so the file helpers and the code under test
 * can meet on bare relative names.
 */
#pragma once
// Each test works in a fresh data directory, which is the current directory.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

namespace platform {

class DataDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "platform.XXXXXX").string();
        // mkdtemp fills in the X's in place, so pattern holds the real name afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        // Step out first, so that the directory being deleted is not the current one.
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(dir_);
    }
    static void WriteFile(const std::string& name, const std::string& bytes) {
        std::ofstream(name, std::ios::binary) << bytes;
    }
    static std::string ReadFile(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::filesystem::path dir_, previous_;
};

}  // namespace platform
