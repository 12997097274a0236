#pragma once
// A fresh data directory for each end-to-end test; skipped where tmux is missing.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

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

// TALY15 over the installation's form library in a fresh data directory, with the steps of a
// person at the keyboard: keys one at a time, past the opening screen, Quit.
class ProgramTest : public EndToEnd {
protected:
    static inline const std::filesystem::path kLibraryDir =
        std::filesystem::path(TALY15_PATH).parent_path().parent_path() / "library";

    void SetUp() override {
        EndToEnd::SetUp();
        if (IsSkipped()) return;
        for (const char* name : {"TALY15.QSL", "TALY15.QFL"})
            std::filesystem::copy_file(kLibraryDir / name, data_ / name);
    }

    std::string read(const char* name) const {
        std::ifstream in(data_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void write(const char* name, const std::string& bytes) const {
        std::ofstream(data_ / name, std::ios::binary | std::ios::trunc) << bytes;
    }
    static std::string row(const std::string& screen, int r) {
        size_t start = 0;
        for (int i = 1; i < r && start != std::string::npos; ++i) start = screen.find('\n', start) + 1;
        return screen.substr(start, screen.find('\n', start) - start);
    }
    // The screen with the running time on row 24 left out.
    static std::string withoutTime(std::string screen) {
        return std::regex_replace(screen, std::regex("\\d\\d:\\d\\d:\\d\\d"), "--:--:--");
    }

    // Keys one at a time, as a person types: each handled before the next.
    static void press(Tmux& session, const std::vector<std::string>& keys) {
        for (const auto& key : keys) {
            session.keys({key});
            session.waitUntilIdle();
        }
    }
    static void type(Tmux& session, const std::string& text) {
        for (const char c : text) {
            session.text(std::string(1, c));
            session.waitUntilIdle();
        }
    }
    // A click, handled before the next step; a double click's two clicks go straight to
    // session.click, since waiting between them may outlast the double-click time.
    static void click(Tmux& session, int row, int column, int button = 0) {
        session.click(row, column, button);
        session.waitUntilIdle();
    }
    // Past the opening screen to the main screen with the bar drawn.
    static void start(Tmux& session) {
        ASSERT_TRUE(session.waitFor("Verdimo")) << session.screen();
        session.waitUntilIdle();
        press(session, {"x"});
        ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
        session.waitUntilIdle();
    }
    static void quit(Tmux& session) {
        click(session, 1, 6);
        press(session, {"Q", "Enter"});
        ASSERT_TRUE(session.waitForExit()) << session.screen();
        EXPECT_EQ(session.exitStatus(), 0);
    }
    // The screen once the program has handled all it was sent.
    static std::string settled(Tmux& session) {
        session.waitUntilIdle();
        return session.screen();
    }
};

}  // namespace e2e
