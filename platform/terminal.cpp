#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/command.h"
#include "platform/cp437.h"
#include "platform/terminfo.h"

namespace platform {
namespace {

// What the signal handlers need; plain data, written before the handlers are installed.
int gIn = -1, gOut = -1;
// The settings found at construction, put back on leaving, and the raw ones derived from them.
termios gSaved{}, gRaw{};
const char* gEnter = "";
const char* gLeave = "";
volatile sig_atomic_t gEntered = 0;  // the terminal is in our modes now
volatile sig_atomic_t gWanted = 0;   // the program holds the terminal (not given to a child)
volatile sig_atomic_t gResized = 0, gRepaint = 0;
int gWake[2] = {-1, -1};

// The alternate screen without wrap or cursor, and Alt sent as ESC before the key (xterm's
// metaSendsEscape and altSendsEscape, saved first and put back on leaving): a stock xterm sends
// Alt+i as "é", which cannot be told from a typed "é".
constexpr const char* kEnterKeys = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[?1036;1039s\x1b[?1036h\x1b[?1039h";
constexpr const char* kEnterMouse =
    "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[?1036;1039s\x1b[?1036h\x1b[?1039h"
    "\x1b[?1000;1001;1002;1006s\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr const char* kLeaveKeys = "\x1b[?1036;1039r\x1b[0m\x1b[0 q\x1b[?25h\x1b[?7h\x1b[?1049l";
constexpr const char* kLeaveMouse =
    "\x1b[?1006l\x1b[?1002l\x1b[?1000l\x1b[?1000;1001;1002;1006r"
    "\x1b[?1036;1039r\x1b[0m\x1b[0 q\x1b[?25h\x1b[?7h\x1b[?1049l";

// A steady clock, so a change of the system's time cannot stretch or skip frame times and key
// delays.
int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Short writes go on where they stopped and interrupted ones are retried. On another failure the
// rest is dropped without a report.
void WriteAll(int fd, const char* bytes, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
}

// The byte makes the poll in pumpInput return. The pipe does not block, so a full one cannot hang
// a handler, and the bytes already in it wake the poll just as well.
void Wake() {
    if (gWake[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(gWake[1], &byte, 1);
    }
}

// Async-signal-safe: write(2) and tcsetattr(3) only.
void RestoreTerminal() {
    // The destructor, the exit handler and the signal handlers may all come here; once the
    // terminal is given back, further calls do nothing.
    if (!gEntered) return;
    gEntered = 0;
    WriteAll(gOut, gLeave, std::strlen(gLeave));
    ::tcsetattr(gIn, TCSADRAIN, &gSaved);
}

void TakeTerminal() {
    if (gEntered) return;
    ::tcsetattr(gIn, TCSADRAIN, &gRaw);
    WriteAll(gOut, gEnter, std::strlen(gEnter));
    gEntered = 1;
}

void OnFatal(int sig) {
    const int saved = errno;
    EndRunningProgram();
    RestoreTerminal();
    ::signal(sig, SIG_DFL);
    ::raise(sig);
    errno = saved;
}

void OnStop(int) {
    const int saved = errno;
    RestoreTerminal();
    ::signal(SIGTSTP, SIG_DFL);
    // SIGTSTP is blocked inside its own handler, so without unblocking it the raise would not stop
    // the process here. Once continued, the handler is installed again for the next Ctrl+Z.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(SIGTSTP);  // stopped here until continued
    struct sigaction action {};
    action.sa_handler = OnStop;
    ::sigaction(SIGTSTP, &action, nullptr);
    errno = saved;
}

void OnContinue(int) {
    const int saved = errno;
    // While a child holds the terminal gWanted is 0, and a continue signal must not take it back.
    if (gWanted) {
        TakeTerminal();
        gRepaint = 1;
        Wake();
    }
    errno = saved;
}

void OnResize(int) {
    const int saved = errno;
    // Only a flag is set here; asking for the size and redrawing are left to pumpInput, outside
    // the handler.
    gResized = 1;
    Wake();
    errno = saved;
}

void Install(int sig, void (*handler)(int), int flags = 0) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    ::sigaction(sig, &action, nullptr);
}

constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

}  // namespace

TerminalBackend::TerminalBackend(int inFd, int outFd) : in_(inFd), out_(outFd), writer_(false) {
    // gIn doubles as the mark that a backend exists. It is set after the checks below, so a
    // constructor that throws there leaves it free.
    if (gIn >= 0) throw std::runtime_error("the terminal is already in use");
    if (!::isatty(in_) || !::isatty(out_)) throw std::runtime_error("standard input and output must be a terminal");
    if (::tcgetattr(in_, &gSaved) != 0) throw std::runtime_error("cannot read the terminal's settings");
    const terminfo::Description description = terminfo::Describe(out_);
    const char* noColor = std::getenv("NO_COLOR");
    // NO_COLOR counts only when it is set and not empty.
    colour_ = description.colours >= 8 && !(noColor && *noColor);
    mouse_ = description.mouse;
    writer_ = ScreenWriter(colour_);

    gRaw = gSaved;
    // Without ICRNL the Enter key arrives as 13 and not as a line feed; without IXON Ctrl+S and
    // Ctrl+Q arrive as keys.
    gRaw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON | INLCR | IGNCR);
    gRaw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    gRaw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);  // ISIG stays: Ctrl+C, Ctrl+Z
    gRaw.c_cflag |= CS8;
    // With both at 0 a read returns at once when nothing has been typed, which readInput relies on
    // to end its loop.
    gRaw.c_cc[VMIN] = 0;
    gRaw.c_cc[VTIME] = 0;
    gIn = in_;
    gOut = out_;
    gEnter = mouse_ ? kEnterMouse : kEnterKeys;
    gLeave = mouse_ ? kLeaveMouse : kLeaveKeys;
    // Without the pipe both ends stay -1, and Wake and pumpInput leave it out.
    if (::pipe2(gWake, O_CLOEXEC | O_NONBLOCK) != 0) gWake[0] = gWake[1] = -1;

    for (const int sig : kFatalSignals) Install(sig, OnFatal, SA_RESETHAND);
    Install(SIGTSTP, OnStop);
    Install(SIGCONT, OnContinue, SA_RESTART);
    Install(SIGWINCH, OnResize, SA_RESTART);
    static const bool registered = std::atexit(RestoreTerminal) == 0;  // an exit() that skips this destructor
    (void)registered;
    enter();
    updateSize();
}

TerminalBackend::~TerminalBackend() {
    // The order matters: the terminal is restored while the handlers still guard it, and the
    // handlers go before the pipe they write to is closed.
    leave();
    for (const int sig : kFatalSignals) ::signal(sig, SIG_DFL);
    for (const int sig : {SIGTSTP, SIGCONT, SIGWINCH}) ::signal(sig, SIG_DFL);
    for (int& fd : gWake) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    gIn = gOut = -1;
}

void TerminalBackend::enter() {
    gWanted = 1;
    TakeTerminal();
    active_ = true;
    writer_.invalidate();
    shownStamp_.reset();
}

void TerminalBackend::leave() {
    // Cleared first, so that a continue signal arriving in between does not take the terminal
    // again.
    gWanted = 0;
    RestoreTerminal();
    active_ = false;
}

void TerminalBackend::write(const std::string& bytes) {
    WriteAll(out_, bytes.data(), bytes.size());
    bytesWritten_ += static_cast<int64_t>(bytes.size());
}

void TerminalBackend::updateSize() {
    winsize size {};
    // A failed call or a size of zero keeps the last known size, at first 25 by 80.
    if (::ioctl(out_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        rows_ = size.ws_row;
        columns_ = size.ws_col;
    }
}

void TerminalBackend::presentNow(const Machine& machine) {
    framePending_ = false;
    inputSinceFrame_ = false;
    shownStamp_ = StampFrame(machine);
    const std::string bytes = writer_.render(BuildFrame(machine), rows_, columns_);
    if (bytes.empty()) return;
    write(bytes);
    lastFrameMs_ = NowMs();
}

bool TerminalBackend::frameDue(int64_t now) const { return now >= lastFrameMs_ + kFrameMs; }

void TerminalBackend::present(const Machine& machine) {
    shown_ = &machine;
    if (!active_) return;
    if (shownStamp_ && *shownStamp_ == StampFrame(machine)) {
        framePending_ = false;  // the terminal shows it already
        return;
    }
    // The machine presents only once the input it holds has been taken, so frames coalesce
    // while keys are waiting; what answers input then goes at once.
    if (!inputSinceFrame_ && !frameDue(NowMs())) {
        framePending_ = true;  // sent by the pump once the frame time has come
        return;
    }
    presentNow(machine);
}

bool TerminalBackend::deliver(Machine& machine) {
    bool delivered = false;
    while (!pending_.empty()) {
        const InputEvent& e = pending_.front();
        if (e.kind == InputEvent::Kind::Key) {
            // A key waits here while the BIOS buffer is full, and what came after it waits too.
            if (!machine.keyboard.push(e.key)) break;
            if (e.alt) machine.keyboard.altDown = true;
        } else if (mouse_) {
            MouseDriver& mouse = machine.mouse;
            if (e.wheel != 0) {
                mouse.feedWheel(e.wheel);
            } else if (e.button < 0) {
                mouse.feedMotion(e.row, e.column);
            } else if (e.button == InputEvent::kAllButtons) {
                const int held = mouse.state().buttons;
                mouse.feedMotion(e.row, e.column);
                for (int b = 0; b < 3; ++b)
                    if (held & (1 << b)) mouse.feedButton(b, false, e.row, e.column);
            } else {
                mouse.feedButton(e.button, e.pressed, e.row, e.column);
            }
        }
        pending_.pop_front();
        delivered = inputSinceFrame_ = true;
    }
    return delivered;
}

bool TerminalBackend::readInput(Machine& machine, bool readable) {
    std::vector<InputEvent> events;
    char buffer[4096];
    while (readable) {
        const ssize_t n = ::read(in_, buffer, sizeof buffer);
        if (n > 0) {
            parser_.feed(std::string_view(buffer, static_cast<size_t>(n)), NowMs(), events);
            readable = static_cast<size_t>(n) == sizeof buffer;  // there may be more
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) ::raise(SIGHUP);  // the terminal is gone
        break;
    }
    parser_.expire(NowMs(), events);
    // While the notice to enlarge the terminal stands in for the screen, what is typed would go
    // blind into a form the user cannot see: it is dropped.
    if (rows_ < machine.video.rows() || columns_ < machine.video.columns()) {
        pending_.clear();
        return false;
    }
    for (const InputEvent& e : events) {
        if (pending_.size() < kMaxPendingEvents) {
            pending_.push_back(e);
        } else {
            bell();  // typed far ahead of the program: the BIOS beeps and drops the key
        }
    }
    return deliver(machine);
}

void TerminalBackend::takeSignals() {
    if (gResized) {
        gResized = 0;
        updateSize();
        writer_.invalidate();
        shownStamp_.reset();
        framePending_ = true;
    }
    if (gRepaint) {
        gRepaint = 0;
        writer_.invalidate();
        shownStamp_.reset();
        framePending_ = true;
    }
}

bool TerminalBackend::pumpInput(Machine& machine, int timeoutMs) {
    shown_ = &machine;
    const int64_t end = NowMs() + std::max(timeoutMs, 0);
    pollfd fds[2] = {{in_, POLLIN, 0}, {gWake[0], POLLIN, 0}};
    const nfds_t count = gWake[0] >= 0 ? 2 : 1;
    int64_t wait = 0;  // the first look does not wait
    for (;;) {
        const int ready = ::poll(fds, count, static_cast<int>(wait));
        if (ready > 0 && count == 2 && (fds[1].revents & POLLIN)) {
            char drain[64];
            [[maybe_unused]] const ssize_t n = ::read(gWake[0], drain, sizeof drain);
        }
        takeSignals();
        if (!active_) return false;
        const short terminal = ready > 0 ? fds[0].revents : 0;
        if (readInput(machine, (terminal & (POLLIN | POLLHUP | POLLERR)) != 0)) return true;
        // The terminal is gone (it may still report POLLIN with nothing to read). What it still
        // held has been taken; polling on would only spin.
        if (terminal & (POLLHUP | POLLERR | POLLNVAL)) ::raise(SIGHUP);
        const int64_t now = NowMs();
        if (framePending_ && frameDue(now)) presentNow(machine);
        if (now >= end) return false;
        wait = end - now;
        if (parser_.waiting()) wait = std::min(wait, std::max<int64_t>(parser_.deadline() - now, 0));
        if (framePending_) wait = std::min(wait, std::max<int64_t>(lastFrameMs_ + kFrameMs - now, 0));
    }
}

void TerminalBackend::sleep(Machine& machine, int milliseconds) {
    present(machine);
    const int64_t end = NowMs() + std::max(milliseconds, 0);
    // pumpInput returns as soon as input moves, so it is called again with the time that remains;
    // a key does not shorten the sleep.
    for (int64_t now = NowMs(); now < end; now = NowMs()) pumpInput(machine, static_cast<int>(end - now));
}

void TerminalBackend::bell() {
    if (active_) write("\a");
}

void TerminalBackend::suspend() {
    if (framePending_ && shown_) presentNow(*shown_);
    leave();
    // The program that gets the terminal starts on the screen this one made for it (cleared, a
    // line for the user), not on what the terminal showed before this program ran.
    if (shown_) write(PlainScreen(BuildFrame(*shown_), colour_));
    // The child shares the terminal: its Ctrl+C is its own, as with the system() call.
    ::signal(SIGINT, SIG_IGN);
    ::signal(SIGQUIT, SIG_IGN);
}

void TerminalBackend::resume(Machine& machine) {
    Install(SIGINT, OnFatal, SA_RESETHAND);
    Install(SIGQUIT, OnFatal, SA_RESETHAND);
    enter();
    updateSize();
    // The delay is a setting and not parser state, so it is carried over to the fresh parser.
    const int delay = parser_.altDelay();
    parser_ = InputParser{};  // half a sequence from the child's time is not ours
    parser_.setAltDelay(delay);
    presentNow(machine);
}

void TerminalBackend::finish(const Machine& machine) {
    if (!active_) return;
    const Frame frame = BuildFrame(machine);
    std::string text;
    size_t kept = 0;
    for (int row = 0; row < frame.rows; ++row) {
        std::string line;
        for (int column = 0; column < frame.columns; ++column) {
            const Cell cell = frame.cells[static_cast<size_t>(row) * frame.columns + column];
            AppendUtf8(line, ScreenWriter::Visible(CellAttr(cell), colour_) ? Cp437ToUnicode(CellChar(cell)) : U' ');
        }
        line.erase(line.find_last_not_of(' ') + 1);
        text += line + "\r\n";
        if (!line.empty()) kept = text.size();
    }
    leave();
    text.resize(kept);
    write(text);
}

}  // namespace platform
