// The terminal back end on a pseudo-terminal: bytes typed on one side reach the machine, frames
// come out on the other.
#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/command.h"

namespace platform {
namespace {

// A pseudo-terminal pair: the test plays the terminal window on the master side and hands the
// slave side to the back end. O_NOCTTY keeps the pair from becoming the controlling terminal of
// the test process. The slave stays open here too, so its settings can be inspected after a back
// end is gone.
class Pty {
public:
    Pty() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) throw std::runtime_error("no pty");
        slave_ = ::open(ptsname(master_), O_RDWR | O_NOCTTY);
        if (slave_ < 0) throw std::runtime_error("no pty slave");
        resize(25, 80);
    }
    ~Pty() {
        ::close(slave_);
        ::close(master_);
    }
    int slave() const { return slave_; }
    // The terminal window closes.
    void closeMaster() {
        ::close(master_);
        // Keeps the destructor from closing the old number again, which could belong to another
        // file by then.
        master_ = -1;
    }
    // The kernel sends SIGWINCH to the foreground group of the terminal, and this process is not
    // in it, so tests raise the signal themselves after a resize.
    void resize(int rows, int columns) {
        winsize size{};
        size.ws_row = static_cast<unsigned short>(rows);
        size.ws_col = static_cast<unsigned short>(columns);
        ::ioctl(master_, TIOCSWINSZ, &size);
    }
    void type(const std::string& bytes) { ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
    // What the program sent, until nothing more comes for a while.
    std::string output() {
        std::string out;
        char buffer[8192];
        pollfd fd{master_, POLLIN, 0};
        // A gap of 50 ms counts as the end. The bytes are consumed, so each call reports what was
        // sent since the one before.
        while (::poll(&fd, 1, 50) > 0) {
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0) break;
            out.append(buffer, static_cast<size_t>(n));
        }
        return out;
    }

private:
    int master_ = -1, slave_ = -1;
};

class TerminalTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Fixed values make the colour and mouse results independent of the environment the tests
        // are started from.
        setenv("TERM", "xterm-256color", 1);
        unsetenv("NO_COLOR");
    }
    // Pumps until the keyboard holds n keys or a second has passed.
    static void PumpUntilKeys(Machine& m, int n) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (m.keyboard.size() < n && std::chrono::steady_clock::now() < end) m.backend().pumpInput(m, 20);
    }
    Pty pty_;
    SystemClock clock_;
};

TEST_F(TerminalTest, KeysAndMouseReachTheMachine) {
    TerminalBackend terminal(pty_.slave(), pty_.slave());
    EXPECT_TRUE(terminal.colour());
    EXPECT_TRUE(terminal.mouseAvailable());
    MachineScope scope(terminal, clock_);
    Machine& m = scope.get();
    m.mouse.reset(25);
    // Throws away what was sent on entering the terminal.
    pty_.output();
    // Ctrl+Home, q, a left press and release at column 10, row 5, then Alt+F. The literal is split
    // before the f because \x1bf would be read as one longer hex escape.
    pty_.type("\x1b[1;5Hq\x1b[<0;10;5M\x1b[<0;10;5m\x1b" "f");
    // Three keys, since the two mouse reports go to the mouse and not to the keyboard.
    PumpUntilKeys(m, 3);
    ASSERT_EQ(m.keyboard.size(), 3);
    EXPECT_EQ(*m.keyboard.read(), ExtendedKey(scan::kCtrlHome));
    EXPECT_EQ(*m.keyboard.read(), CharKey('q'));
    EXPECT_EQ(*m.keyboard.read(), ExtendedKey(33));
    EXPECT_TRUE(m.keyboard.altDown);
    const auto left = m.mouse.presses(0);
    EXPECT_EQ(left.count, 1);
    // Reports count cells from 1, so column 10 becomes 9 and then 9 × 8 = 72.
    EXPECT_EQ(left.x, 9 * 8);
    EXPECT_EQ(left.y, 4 * 8);
    EXPECT_EQ(m.mouse.state().buttons, 0);
}

TEST_F(TerminalTest, APasteLongerThanTheKeyBufferArrivesWhole) {
    TerminalBackend terminal(pty_.slave(), pty_.slave());
    MachineScope scope(terminal, clock_);
    Machine& m = scope.get();
    const std::string pasted = "The quick brown fox jumps over the lazy dog";
    pty_.type(pasted);
    std::string received;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // The text has 43 characters and the key buffer holds 15, so the rest has to wait until the
    // reads below make room, without a key being lost.
    while (received.size() < pasted.size() && std::chrono::steady_clock::now() < end) {
        m.pollInput();
        EXPECT_LE(m.keyboard.size(), KeyboardBuffer::kCapacity);
        while (const auto key = m.keyboard.read()) received += static_cast<char>(key->character);
    }
    EXPECT_EQ(received, pasted);
}

TEST_F(TerminalTest, FramesResizeAndTheTerminalGivenBack) {
    termios before{};
    tcgetattr(pty_.slave(), &before);
    {
        TerminalBackend terminal(pty_.slave(), pty_.slave());
        MachineScope scope(terminal, clock_);
        Machine& m = scope.get();
        termios raw{};
        tcgetattr(pty_.slave(), &raw);
        EXPECT_EQ(raw.c_lflag & (ICANON | ECHO), 0u);
        const std::string entered = pty_.output();
        EXPECT_NE(entered.find("\x1b[?1049h"), std::string::npos);
        EXPECT_NE(entered.find("\x1b[?1006h"), std::string::npos);
        EXPECT_NE(entered.find("\x1b[?1036;1039s\x1b[?1036h\x1b[?1039h"), std::string::npos) << "Alt as ESC";

        m.video.at(0, 0) = MakeCell('V', 0x1F);
        m.present();
        EXPECT_NE(pty_.output().find("V"), std::string::npos);

        pty_.resize(20, 60);
        ::raise(SIGWINCH);
        m.backend().pumpInput(m, 50);
        EXPECT_NE(pty_.output().find("Please enlarge"), std::string::npos);
        pty_.resize(25, 80);
        ::raise(SIGWINCH);
        m.backend().pumpInput(m, 50);
        const std::string repaint = pty_.output();
        EXPECT_NE(repaint.find("\x1b[2J"), std::string::npos);
        EXPECT_NE(repaint.find("V"), std::string::npos);

        m.video.at(24, 0) = MakeCell('T', 0x02);
        m.backend().suspend();
        termios given{};
        tcgetattr(pty_.slave(), &given);
        EXPECT_NE(given.c_lflag & ICANON, 0u);
        const std::string handed = pty_.output();
        const size_t left = handed.find("\x1b[?1049l");
        ASSERT_NE(left, std::string::npos);
        // The plain terminal is cleared and shows the program's screen, its last line in green.
        EXPECT_NE(handed.find("\x1b[2J", left), std::string::npos);
        EXPECT_NE(handed.find("\x1b[25H\x1b[0;32;40mT", left), std::string::npos) << handed.substr(left);
        m.backend().resume(m);
        EXPECT_NE(pty_.output().find("V"), std::string::npos);  // repainted whole
    }
    termios after{};
    tcgetattr(pty_.slave(), &after);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    const std::string left = pty_.output();
    EXPECT_NE(left.find("\x1b[?1000l"), std::string::npos);
    EXPECT_NE(left.find("\x1b[?1036;1039r"), std::string::npos);
}

// A frame that answers a key goes at once, however soon after the frame before; the program's
// own frames (the clock, a count while it works) go at most one a frame time; while keys are
// still waiting, their frames are one.
TEST_F(TerminalTest, FramesAnsweringKeysGoAtOnceTheProgramsOwnArePaced) {
    TerminalBackend terminal(pty_.slave(), pty_.slave());
    MachineScope scope(terminal, clock_);
    Machine& m = scope.get();
    m.present();
    usleep(50000);
    pty_.output();
    m.video.at(23, 70) = MakeCell('T', 0x4E);  // the clock, after a quiet spell: at once
    m.present();
    m.video.at(23, 71) = MakeCell('U', 0x4E);  // more of the program's own: waits its turn
    m.present();
    std::string sent = pty_.output();
    EXPECT_NE(sent.find('T'), std::string::npos);
    EXPECT_EQ(sent.find('U'), std::string::npos);
    for (const char key : {'K', 'L', 'M'}) {  // each typed key's echo goes at once
        pty_.type(std::string(1, key));
        PumpUntilKeys(m, 1);
        m.video.at(5, key - 'K') = MakeCell(static_cast<uint8_t>(m.keyboard.read()->character), 0x1F);
        m.present();
        const std::string echo = pty_.output();
        EXPECT_NE(echo.find(key), std::string::npos) << key;
        sent += echo;
    }
    EXPECT_NE(sent.find('U'), std::string::npos) << "the waiting frame went with them";

    // Keys already waiting: the poll that finds them presents nothing, the one that finds none
    // presents what they made (and then sleeps until a key wakes it).
    pty_.type("xyz");
    PumpUntilKeys(m, 3);
    std::thread typist([&] {
        usleep(100000);
        pty_.type("!");
    });
    for (int column = 10; m.keyboard.size() > 0 && m.keyboard.peek()->character != '!'; ++column) {
        m.video.at(5, column) = MakeCell(m.keyboard.read()->character, 0x1F);
        const int64_t before = terminal.bytesWritten();
        m.pollInput();
        EXPECT_EQ(terminal.bytesWritten() == before, column < 12) << column;
    }
    typist.join();
    EXPECT_NE(pty_.output().find("xyz"), std::string::npos);
    const int64_t written = terminal.bytesWritten();
    m.present();  // nothing changed: nothing to send
    EXPECT_EQ(terminal.bytesWritten(), written);
}

// Keys typed while the notice to enlarge the terminal is up would go blind into the form.
TEST_F(TerminalTest, KeysTypedWhileTheTerminalIsTooSmallAreDropped) {
    TerminalBackend terminal(pty_.slave(), pty_.slave());
    MachineScope scope(terminal, clock_);
    Machine& m = scope.get();
    m.present();
    pty_.resize(20, 60);
    ::raise(SIGWINCH);
    m.backend().pumpInput(m, 50);
    ASSERT_NE(pty_.output().find("Please enlarge"), std::string::npos);
    pty_.type("abc");
    m.backend().pumpInput(m, 50);
    EXPECT_EQ(m.keyboard.size(), 0);
    pty_.resize(25, 80);
    ::raise(SIGWINCH);
    m.backend().pumpInput(m, 50);
    pty_.type("q");
    PumpUntilKeys(m, 1);
    ASSERT_EQ(m.keyboard.size(), 1);
    EXPECT_EQ(*m.keyboard.read(), CharKey('q'));
}

// An idle poll sleeps long, but input ends the sleep at once.
TEST_F(TerminalTest, AnIdlePollWakesForAKey) {
    TerminalBackend terminal(pty_.slave(), pty_.slave());
    MachineScope scope(terminal, clock_);
    Machine& m = scope.get();
    std::thread typist([&] {
        usleep(100000);
        pty_.type("q");
    });
    const auto start = std::chrono::steady_clock::now();
    m.pollInput();
    const auto took = std::chrono::steady_clock::now() - start;
    typist.join();
    EXPECT_EQ(m.keyboard.size(), 1);
    EXPECT_GE(took, std::chrono::milliseconds(90));
    EXPECT_LT(took, std::chrono::milliseconds(500));
}

TEST_F(TerminalTest, MonochromeWithoutColoursOrWithNoColor) {
    {
        // The block ends this back end before the next is made, because two cannot exist at once,
        // as the last check shows.
        setenv("NO_COLOR", "1", 1);
        TerminalBackend terminal(pty_.slave(), pty_.slave());
        EXPECT_FALSE(terminal.colour());
    }
    unsetenv("NO_COLOR");
    setenv("TERM", "vt100", 1);
    TerminalBackend terminal(pty_.slave(), pty_.slave());
    EXPECT_FALSE(terminal.colour());
    EXPECT_FALSE(terminal.mouseAvailable());
    EXPECT_THROW(TerminalBackend second(pty_.slave(), pty_.slave()), std::runtime_error);
}

// A child process takes the terminal and gets the signal; the terminal must come back whole.
TEST_F(TerminalTest, SignalsGiveTheTerminalBack) {
    termios cooked{};
    tcgetattr(pty_.slave(), &cooked);
    // Terminal modes belong to the terminal, not to a process, so the parent can see here what the
    // child has set.
    const auto isRaw = [&] {
        termios now{};
        tcgetattr(pty_.slave(), &now);
        return (now.c_lflag & ICANON) == 0;
    };
    const auto waitRaw = [&](bool raw) {
        // Polls for up to a second, 200 times 5 ms, because the child changes the mode in its own
        // time.
        for (int i = 0; i < 200 && isRaw() != raw; ++i) usleep(5000);
        return isRaw() == raw;
    };
    for (const int sig : {SIGTERM, SIGINT, SIGSEGV}) {
        SCOPED_TRACE(sig);
        const pid_t child = fork();
        if (child == 0) {
            TerminalBackend terminal(pty_.slave(), pty_.slave());
            ::raise(sig);
            // Reached only if the signal did not kill the child; the exit status then fails the
            // check below. _exit also keeps the child from running the test program's exit work.
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // No destructor runs when a signal kills the child, so the terminal has to be restored on
        // the way out, and the process must still die of the same signal for its parent to see.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig);
        EXPECT_FALSE(isRaw());
        EXPECT_NE(pty_.output().find("\x1b[?1049l"), std::string::npos);
    }
    // Ctrl+Z gives the terminal back while stopped and takes it again when continued. The child
    // gets a process group of its own: an orphaned group (as under a test runner) ignores SIGTSTP.
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        TerminalBackend terminal(pty_.slave(), pty_.slave());
        ::raise(SIGTSTP);
        for (;;) pause();
    }
    int status = 0;
    pid_t waited = 0;
    for (int i = 0; i < 400 && waited == 0; ++i) {
        // WUNTRACED reports a stopped child as well as an ended one, and WNOHANG lets the loop
        // give up after 2 seconds instead of hanging.
        waited = waitpid(child, &status, WUNTRACED | WNOHANG);
        if (waited == 0) usleep(5000);
    }
    // Comes before the assertion, which would leave the test with the child still running.
    if (waited != child) kill(child, SIGKILL);
    ASSERT_EQ(waited, child);
    EXPECT_TRUE(WIFSTOPPED(status));
    EXPECT_FALSE(isRaw());
    kill(child, SIGCONT);
    EXPECT_TRUE(waitRaw(true));
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    // SIGKILL cannot be handled, so the child left the terminal raw and the parent restores it.
    tcsetattr(pty_.slave(), TCSANOW, &cooked);
}

// Killed or hung up while a program it started runs (Shell To Dos): that program goes too, led
// group or not, instead of staying behind on the terminal.
TEST_F(TerminalTest, EndingWhileAProgramRunsEndsThatProgramFirst) {
    const std::string pidFile = ::testing::TempDir() + "running." + std::to_string(getpid());
    const std::string record = "echo $$ > " + pidFile + "; exec sleep 30";
    const std::vector<std::vector<std::string>> commands = {{"sh", "-c", record}, {"setsid", "sh", "-c", record}};
    for (const int sig : {SIGTERM, SIGHUP}) {
        for (const auto& command : commands) {
            SCOPED_TRACE(std::to_string(sig) + " " + command[0]);
            ::unlink(pidFile.c_str());
            const pid_t child = fork();
            if (child == 0) {
                setpgid(0, 0);
                TerminalBackend terminal(pty_.slave(), pty_.slave());
                MachineScope scope(terminal, clock_);
                RunProgram(command[0], {command.begin() + 1, command.end()});
                _exit(0);
            }
            pid_t running = 0;
            for (int i = 0; i < 400 && running <= 0; ++i) {
                usleep(5000);
                FILE* file = fopen(pidFile.c_str(), "r");
                if (file && fscanf(file, "%d", &running) != 1) running = 0;
                if (file) fclose(file);
            }
            ASSERT_GT(running, 0);
            kill(child, sig);
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig);
            // Gone, or a zombie waiting for whoever adopted it.
            const auto ended = [&] {
                FILE* stat = fopen(("/proc/" + std::to_string(running) + "/stat").c_str(), "r");
                if (!stat) return true;
                char state = '?';
                const bool read = fscanf(stat, "%*d (%*[^)]) %c", &state) == 1;
                fclose(stat);
                return read && (state == 'Z' || state == 'X');
            };
            bool gone = false;
            for (int i = 0; i < 200 && !(gone = ended()); ++i) usleep(10000);
            EXPECT_TRUE(gone);
            if (!gone) kill(running, SIGKILL);
            pty_.output();
        }
    }
    ::unlink(pidFile.c_str());
}

TEST_F(TerminalTest, AClosedTerminalEndsTheProgramInsteadOfSpinning) {
    const pid_t child = fork();
    if (child == 0) {
        TerminalBackend terminal(pty_.slave(), pty_.slave());
        MachineScope scope(terminal, clock_);
        pty_.closeMaster();  // the child's copy; the parent closes the window below
        // A child that survives the hang-up leaves with status 0 after 3 seconds, which fails the
        // signal check.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < end) scope.get().pollInput();
        _exit(0);
    }
    // Gives the child time to set up and to close its copy. The terminal hangs up when the last
    // copy of the master is closed.
    usleep(100000);
    pty_.closeMaster();
    int status = 0;
    pid_t waited = 0;
    for (int i = 0; i < 600 && waited == 0; ++i) {
        waited = waitpid(child, &status, WNOHANG);
        if (waited == 0) usleep(5000);
    }
    if (waited != child) kill(child, SIGKILL);
    ASSERT_EQ(waited, child);
    // The pair is not the child's controlling terminal, so the kernel sends no SIGHUP for it; the
    // program has to notice the closed terminal while polling and end that way itself.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP);
}

TEST(Terminal, RefusesWhatIsNotATerminal) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Pipe ends have no terminal modes to change, so construction fails.
    EXPECT_THROW(TerminalBackend terminal(fds[0], fds[1]), std::runtime_error);
    close(fds[0]);
    close(fds[1]);
}

}  // namespace
}  // namespace platform
