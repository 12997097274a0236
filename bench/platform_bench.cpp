// Figures of the platform layer: the CPU an idle polled loop uses on a real terminal (a
// pseudo-terminal here), the CPU per key handled and presented, and the bytes a repaint sends.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/headless.h"
#include "platform/terminal.h"
#include "platform/termoutput.h"

namespace {

// Takes three separate measurements, each on a machine of its own filled with the same sample
// screen. One counts the bytes a writer produces for full and partial repaints, one feeds queued
// keys through the keyboard and renders a frame after each, and one polls a terminal backend on a
// pseudo-terminal for some seconds. The key run reads the CPU time of the whole process, while the
// idle run reads that of its own thread, because a second thread is working beside it.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Leaves out the other threads of the process, so the draining thread's work does not count as
// idle cost.
double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// A screen like the main screen: a menu bar, framed text, a status line.
void FillScreen(platform::VideoMemory& video) {
    for (int row = 0; row < video.rows(); ++row)
        for (int column = 0; column < 80; ++column) {
            // Row 0 must be tested first, as 0 is also a multiple of 5; the rows that get 0x1F are
            // 5, 10, 15 and 20.
            const uint8_t attribute = row == 0 ? 0x30 : row == 23 ? 0x4E : (row % 5 == 0) ? 0x1F : 0x17;
            const uint8_t character = (column == 0 || column == 79) ? 186 : static_cast<uint8_t>('A' + (row + column) % 26);
            video.at(row, column) = platform::MakeCell(character, attribute);
        }
}

void IdleOnPseudoTerminal(int seconds) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    // The other end cannot be opened until it has been granted and unlocked. On failure this
    // figure is left out and the program goes on.
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::printf("idle polled loop: no pseudo-terminal\n");
        return;
    }
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    winsize size{25, 80, 0, 0};
    // The size and TERM are set before the backend is made, so they are in place for whatever it
    // asks at its start.
    ioctl(master, TIOCSWINSZ, &size);
    setenv("TERM", "xterm-256color", 1);
    std::atomic<bool> done{false};
    std::thread drain([&] {  // the terminal emulator's side: takes what is sent
        char buffer[8192];
        pollfd fd{master, POLLIN, 0};
        // The wait of 100 ms lets the thread notice done even when nothing arrives. Without a
        // reader the pseudo-terminal's buffer could fill and block the writing side.
        while (!done)
            if (poll(&fd, 1, 100) > 0 && read(master, buffer, sizeof buffer) <= 0) break;
    });
    double cpu = 0;
    long polls = 0;
    {
        // The inner block ends the scope and the backend before done is set, so anything they send
        // on closing still has a reader.
        platform::TerminalBackend terminal(slave, slave);
        platform::SystemClock clock;
        platform::MachineScope scope(terminal, clock);
        platform::Machine& m = scope.get();
        FillScreen(m.video);
        const double before = ThreadCpuSeconds();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            m.pollInput();
            ++polls;
        }
        cpu = ThreadCpuSeconds() - before;
    }
    done = true;
    // The thread uses master, so it must have ended before the descriptors are closed.
    drain.join();
    close(slave);
    close(master);
    std::printf("idle polled loop over %d s: %.3f s CPU (%.2f %%), %ld polls\n", seconds, cpu, 100.0 * cpu / seconds, polls);
}

void KeysHeadless(int keys) {
    platform::FakeClock clock;
    platform::HeadlessBackend backend(clock);
    backend.idleLimit = 1 << 30;
    platform::MachineScope scope(backend, clock);
    platform::Machine& m = scope.get();
    FillScreen(m.video);
    platform::ScreenWriter writer(true);
    // The first frame is rendered outside the timed part, but its bytes are counted, which is why
    // the average divides by keys + 1.
    size_t bytes = writer.render(platform::BuildFrame(m), 25, 80).size();
    // The keys are queued before the clock is read, so queuing them is not in the figure.
    for (int i = 0; i < keys; ++i) backend.key(platform::CharKey(static_cast<uint8_t>('a' + i % 26)));
    const double before = CpuSeconds();
    for (int i = 0; i < keys; ++i) {
        while (m.keyboard.empty()) m.pollInput();
        const auto key = m.keyboard.read();
        // Columns 10 to 69 are used in turn. A second visit brings another letter, as 60 is not a
        // multiple of 26: key 60 puts 'i' over the 'a' of key 0, so each key does change the
        // screen.
        m.video.at(12, 10 + i % 60) = platform::MakeCell(key->character, 0x1F);
        m.video.cursor.column = 11 + i % 60;
        bytes += writer.render(platform::BuildFrame(m), 25, 80).size();
    }
    const double cpu = CpuSeconds() - before;
    std::printf("key handled and presented (headless, frame rendered): %.2f us CPU per key over %d keys, %.1f bytes per key\n",
                1e6 * cpu / keys, keys, static_cast<double>(bytes) / (keys + 1));
}

void RepaintBytes() {
    platform::FakeClock clock;
    platform::HeadlessBackend backend(clock);
    platform::MachineScope scope(backend, clock);
    platform::Machine& m = scope.get();
    FillScreen(m.video);
    m.video.cursor.visible = false;
    platform::ScreenWriter writer(true);
    // A new writer has no earlier frame to compare with and sends the whole screen; its second
    // render sends the difference.
    const size_t full = writer.render(platform::BuildFrame(m), 25, 80).size();
    m.video.at(12, 40) = platform::MakeCell('#', 0x4E);
    const size_t one = writer.render(platform::BuildFrame(m), 25, 80).size();
    // Needs a writer of its own, or it would have a previous frame to compare with and not give a
    // full repaint.
    platform::ScreenWriter mono(false);
    const size_t fullMono = mono.render(platform::BuildFrame(m), 25, 80).size();
    std::printf("bytes sent: full repaint %zu (colour), %zu (monochrome); one-cell change %zu\n", full, fullMono, one);
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    RepaintBytes();
    KeysHeadless(200000);
    // atoi gives 0 for text that is not a number, so that, zero and negative values all fall back
    // to 10 seconds.
    IdleOnPseudoTerminal(seconds > 0 ? seconds : 10);
    return 0;
}
