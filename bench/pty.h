#pragma once
// A program on a pseudo-terminal that the benchmark reads itself, timed to the byte, and the
// spread of a set of samples.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

// A program on a pseudo-terminal of the benchmark's own, 80 × 25.
class Pty {
public:
    Pty(const std::vector<std::string>& argv, const std::filesystem::path& directory) {
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        pid_ = forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            if (chdir(directory.c_str()) != 0) _exit(127);
            setenv("TERM", "xterm-256color", 1);
            setenv("LANG", "C.UTF-8", 1);
            // Shell To Dos starts a shell that says nothing until it shows its prompt.
            setenv("SHELL", "/bin/sh", 1);
            setenv("PS1", "dos$ ", 1);
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
    }
    ~Pty() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            drain(std::chrono::milliseconds(100));
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
    }
    bool running() const { return pid_ > 0 && master_ >= 0; }
    int pid() const { return pid_; }
    void type(const std::string& bytes) { [[maybe_unused]] ssize_t n = write(master_, bytes.data(), bytes.size()); }
    // Reads until nothing more comes for the quiet time; the moment the last byte came (or the
    // start, when none did).
    Clock::time_point drain(std::chrono::microseconds quiet, std::string* seen = nullptr) {
        Clock::time_point last = Clock::now();
        char buffer[8192];
        pollfd fd{master_, POLLIN, 0};
        for (;;) {
            timespec span{static_cast<time_t>(quiet.count() / 1000000), static_cast<long>(quiet.count() % 1000000 * 1000)};
            if (ppoll(&fd, 1, &span, nullptr) <= 0) break;
            const ssize_t n = read(master_, buffer, sizeof buffer);
            if (n <= 0) break;
            last = Clock::now();
            if (seen) seen->append(buffer, static_cast<size_t>(n));
        }
        return last;
    }
    // Waits up to the time-out for the first byte; its arrival, or nothing.
    bool awaitByte(std::chrono::milliseconds timeout, Clock::time_point& at) {
        pollfd fd{master_, POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(timeout.count())) <= 0) return false;
        at = Clock::now();
        return true;
    }
    // Reads until the text has come, in reads that end after quietMs without a byte; everything
    // read.
    std::string waitFor(const std::string& text, std::chrono::milliseconds timeout, int quietMs = 50) {
        std::string seen;
        const auto end = Clock::now() + timeout;
        while (Clock::now() < end && seen.find(text) == std::string::npos) {
            if (quietMs > 0) {
                drain(std::chrono::milliseconds(quietMs), &seen);
                continue;
            }
            Clock::time_point at;
            if (awaitByte(std::chrono::milliseconds(10), at)) drain(std::chrono::microseconds(0), &seen);
        }
        return seen;
    }

private:
    int master_ = -1;
    pid_t pid_ = -1;
};

struct Spread {
    double median = 0, least = 0, most = 0;
};
Spread Of(std::vector<double> values) {
    if (values.empty()) return {};
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

}  // namespace bench
