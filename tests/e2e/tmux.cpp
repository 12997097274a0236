/*
 * Runs a program in a private tmux server with an 80 x 25 pane, types into it and reads back what
 * it shows. The constructor starts the server and learns the pane's process and terminal; the
 * destructor kills the server and removes its files. Every request goes through one helper that
 * spawns the tmux command on this session's socket. Input returns once the program has taken it
 * from the terminal, which does not mean that it has acted on it, so callers then poll the screen,
 * the idle state or the exit status.
 */
#include "tests/e2e/tmux.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace e2e {
namespace {

// Runs a command without a shell; its standard output, and whether it exited with 0. A command
// that starts the tmux server gets no pipe: the server would hold it open.
bool Run(const std::vector<std::string>& argv, std::string& out, bool capture = true) {
    int fds[2];
    // Close-on-exec keeps both pipe ends out of the child; the copy made as its descriptor 1 does
    // not inherit the flag.
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (capture) posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    else posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must go before the reading starts, or the loop would never see the
    // end of the output. Without capture no writer is left and the first read ends at once.
    close(fds[1]);
    out.clear();
    if (error == 0) {
        char buffer[4096];
        ssize_t n;
        while ((n = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (error != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    // A command killed by a signal counts as failed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Within single quotes the shell takes everything literally but the quote itself, which is written
// by closing, escaping and reopening: it's becomes 'it'\''s'.
std::string Quote(const std::string& word) {
    std::string out = "'";
    for (const char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Translates the key names of the tests where tmux has its own; others, such as F1 or BTab, pass
// unchanged.
std::string TmuxKey(const std::string& name) {
    if (name == "PgUp") return "PPage";
    if (name == "PgDn") return "NPage";
    if (name == "Ins") return "IC";
    if (name == "Del") return "DC";
    if (name == "C-PgUp") return "C-PPage";
    if (name == "C-PgDn") return "C-NPage";
    return name;
}

int ColourIndex(int code, int base) { return code - base; }

// The process and all it started, from the kernel's lists of children.
void AddProcessTree(int pid, std::vector<int>& out) {
    out.push_back(pid);
    std::error_code error;
    // The kernel lists children by the thread that started them, so every thread is visited. For a
    // process that has just ended the error code leaves the loop empty instead of throwing.
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream children(task.path() / "children");
        for (int child; children >> child;) AddProcessTree(child, out);
    }
}

// Running, waiting for a processor, or in a disk wait; a process gone or ended is not.
bool Busy(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    // The program name stands in parentheses and may itself hold spaces or a closing one, so the
    // last one counts: in "42 (a) b) S 1" the state S is two places after it. A process that is
    // gone gives an empty line and counts as not busy.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size()) return false;
    const char state = stat[close + 2];
    return state == 'R' || state == 'D';
}

}  // namespace

bool TmuxAvailable() {
    std::string out;
    return Run({"tmux", "-V"}, out);
}

Tmux::Tmux(const std::string& program, const std::string& dataDirectory, const std::vector<std::string>& arguments,
           const std::vector<std::string>& environment) {
    // Together with the process number the counter keeps names apart, both between sessions of one
    // test program and between test programs running at once.
    static std::atomic<int> sessions{0};
    const std::string name = "verdimo-e2e-" + std::to_string(getpid()) + "-" + std::to_string(sessions++);
    // A socket of our own, since tmux leaves its socket file behind when its server is killed.
    socket_ = (std::filesystem::temp_directory_path() / name).string();
    // The status is written under another name and then moved here, so a reader finds either no
    // file or a complete number.
    status_ = socket_ + ".status";
    // Builds one shell line, each part quoted, such as cd '/data' && env 'NO_COLOR=1' '/bin/prog'.
    // The variables reach the program without changing the environment of the tests.
    std::string command = "cd " + Quote(dataDirectory) + " && env";
    for (const std::string& e : environment) command += " " + Quote(e);
    command += " " + Quote(program);
    for (const std::string& a : arguments) command += " " + Quote(a);
    // The shell reaps the program and writes its status: tmux can be slow to reap a pane's
    // process, and then has no status to give.
    command += "; echo $? > " + Quote(status_ + ".tmp") + " && mv " + Quote(status_ + ".tmp") + " " + Quote(status_);
    // No user configuration; a terminal type with colours and the mouse; the pane stays after
    // the program ends so that its last screen can be read.
    tmux({"-f", "/dev/null", "start-server", ";", "set-option", "-g", "remain-on-exit", "on", ";", "set-option", "-g",
          "default-terminal", "tmux-256color", ";", "set-option", "-g", "escape-time", "0", ";", "new-session", "-d",
          "-x", "80", "-y", "25", "-s", "main", "sh", "-c", command},
         false);
    // The process given here is the shell that runs the command line; the program is its child.
    std::istringstream pane(tmux({"display-message", "-p", "-t", "main", "#{pane_pid} #{pane_tty}"}));
    pane >> panePid_ >> paneTty_;
}

Tmux::~Tmux() {
    tmux({"kill-server"});
    std::error_code ignored;
    std::filesystem::remove(socket_, ignored);
    std::filesystem::remove(status_, ignored);
    std::filesystem::remove(status_ + ".tmp", ignored);
}

// The exit status is dropped: a request that fails, as when the server is gone, usually shows only
// as empty output.
std::string Tmux::tmux(const std::vector<std::string>& arguments, bool capture) const {
    std::vector<std::string> argv{"tmux", "-S", socket_};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::string out;
    Run(argv, out, capture);
    return out;
}

void Tmux::keys(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        tmux({"send-keys", "-t", "main", TmuxKey(name)});
        // Waiting after each key keeps an Escape from being read together with the next key, which
        // would look like one sequence or an Alt key.
        waitUntilRead();
    }
}

void Tmux::text(const std::string& literal) {
    // With -l tmux does not look for key names, so "Enter" types five letters.
    tmux({"send-keys", "-t", "main", "-l", literal});
    waitUntilRead();
}

void Tmux::bytes(const std::string& raw) {
    std::vector<std::string> argv{"send-keys", "-t", "main", "-H"};
    char hex[4];
    for (const char c : raw) {
        // Without the cast a byte from 80h up would be sign-extended and print as more than two
        // digits.
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c));
        argv.emplace_back(hex);
    }
    tmux(argv);
    waitUntilRead();
}

void Tmux::click(int row, int column, int button) {
    const int code = button == 1 ? 2 : button == 2 ? 1 : 0;  // the terminal numbers right as 2
    const std::string at = std::to_string(code) + ";" + std::to_string(column) + ";" + std::to_string(row);
    // A press ends in M and a release in m, with the column before the row: click(5, 10) sends
    // 0;10;5 both times.
    bytes("\x1b[<" + at + "M\x1b[<" + at + "m");
}

void Tmux::resize(int columns, int rows) {
    tmux({"resize-window", "-t", "main", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}


// The first child of the pane's shell, or -1 when it has none, as after the program has ended.
int Tmux::pid() const {
    std::ifstream children("/proc/" + std::to_string(panePid_) + "/task/" + std::to_string(panePid_) + "/children");
    int program = -1;
    children >> program;
    return program;
}

std::string Tmux::screen() const { return tmux({"capture-pane", "-p", "-t", "main"}); }

// Rebuilds the screen from text mixed with colour sequences. The pen holds the current attributes
// and lives on across line ends, since a colour stays in force until a later code changes it.
std::vector<std::vector<ScreenCell>> Tmux::cells() const {
    const std::string raw = tmux({"capture-pane", "-p", "-e", "-t", "main"});
    std::vector<std::vector<ScreenCell>> rows(1);
    ScreenCell pen;
    for (size_t i = 0; i < raw.size();) {
        const char c = raw[i];
        if (c == '\n') {
            rows.emplace_back();
            ++i;
        } else if (c == '\x1b' && i + 1 < raw.size() && raw[i + 1] == '[') {
            size_t end = i + 2;
            while (end < raw.size() && !(raw[end] >= 0x40 && raw[end] <= 0x7E)) ++end;
            // Only sequences ending in m set attributes; others are skipped whole.
            if (end < raw.size() && raw[end] == 'm') {
                std::vector<int> codes;
                int value = 0;
                bool any = false;
                // The loop includes the final m, which closes the last number: 1;33m gives 1 and
                // 33, and a bare m gives 0, a reset.
                for (size_t k = i + 2; k <= end; ++k) {
                    if (raw[k] >= '0' && raw[k] <= '9') {
                        value = value * 10 + (raw[k] - '0');
                        any = true;
                    } else {
                        codes.push_back(any ? value : 0);
                        value = 0;
                        any = false;
                    }
                }
                for (size_t k = 0; k < codes.size(); ++k) {
                    // Bright colours follow the eight plain ones: 93 gives 3 + 8 = 11.
                    const int code = codes[k];
                    if (code == 0) pen = ScreenCell{};
                    else if (code == 1) pen.bold = true;
                    else if (code == 4) pen.underline = true;
                    else if (code == 5) pen.blink = true;
                    else if (code == 7) pen.reverse = true;
                    else if (code == 22) pen.bold = false;
                    else if (code == 24) pen.underline = false;
                    else if (code == 25) pen.blink = false;
                    else if (code == 27) pen.reverse = false;
                    else if (code >= 30 && code <= 37) pen.foreground = ColourIndex(code, 30);
                    else if (code == 39) pen.foreground = -1;
                    else if (code >= 40 && code <= 47) pen.background = ColourIndex(code, 40);
                    else if (code == 49) pen.background = -1;
                    else if (code >= 90 && code <= 97) pen.foreground = ColourIndex(code, 90) + 8;
                    else if (code >= 100 && code <= 107) pen.background = ColourIndex(code, 100) + 8;
                    else if ((code == 38 || code == 48) && k + 2 < codes.size() && codes[k + 1] == 5) {
                        (code == 38 ? pen.foreground : pen.background) = codes[k + 2];
                        // Steps over the 5 and the colour number; otherwise the 5 in 38;5;11 would
                        // be taken for blink.
                        k += 2;
                    }
                }
            }
            i = end + 1;
        } else {
            // The first byte of a UTF-8 character tells its length: C3h starts two bytes, E2h
            // three. Each character fills one cell here, whatever its width.
            size_t length = 1;
            const auto lead = static_cast<unsigned char>(c);
            if (lead >= 0xF0) length = 4;
            else if (lead >= 0xE0) length = 3;
            else if (lead >= 0xC0) length = 2;
            ScreenCell cell = pen;
            cell.glyph = raw.substr(i, length);
            rows.back().push_back(cell);
            i += length;
        }
    }
    // Lines can come shorter than the pane, so each row is filled to 80 and may be indexed up to
    // column 79. The line end after the last line leaves one extra blank row.
    for (auto& row : rows) row.resize(80, ScreenCell{});
    return rows;
}

// Looks at least once, even with a timeout of zero. The text must lie within one row, as rows are
// separated by line ends.
bool Tmux::waitFor(const std::string& text, std::chrono::milliseconds timeout) const {
    const auto end = std::chrono::steady_clock::now() + timeout;
    do {
        if (screen().find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

// Gives -1 until the shell has left the status file.
int Tmux::exitStatus() const {
    std::ifstream in(status_);
    int status = -1;
    if (!(in >> status)) return -1;
    return status;
}

int Tmux::unread() const {
    if (paneTty_.empty()) return 0;
    const int fd = ::open(paneTty_.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return 0;  // the program and its terminal are gone
    int n = 0;
    // Asks the terminal how many typed bytes still wait in its input queue, without taking any of
    // them.
    if (::ioctl(fd, FIONREAD, &n) != 0) n = 0;
    ::close(fd);
    return n;
}

// A process waiting on a timer counts as asleep too, so one look does not prove that the work is
// done.
bool Tmux::asleep() const {
    if (panePid_ <= 0) return true;
    std::vector<int> processes;
    AddProcessTree(panePid_, processes);
    for (const int pid : processes)
        if (Busy(pid)) return false;
    return true;
}

void Tmux::waitUntilRead() const {
    // After five seconds it gives up silently; a program that stopped reading shows in the
    // caller's next check.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (unread() > 0 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

bool Tmux::waitUntilIdle(std::chrono::milliseconds timeout) const {
    const auto end = std::chrono::steady_clock::now() + timeout;
    bool wasIdle = unread() == 0 && asleep();
    std::string before = screen();
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        const bool idle = unread() == 0 && asleep();
        std::string now = screen();
        // Needs two looks in a row, 40 ms apart, both idle and with the same screen. If the screen
        // changed between them, the newer one becomes the base for the next comparison.
        if (wasIdle && idle && now == before) return true;
        wasIdle = idle;
        before = std::move(now);
    }
    return false;
}

bool Tmux::waitForExit(std::chrono::milliseconds timeout) const {
    const auto end = std::chrono::steady_clock::now() + timeout;
    do {
        // Any status ends the wait, failures included; callers that care which one must ask for
        // it.
        if (exitStatus() >= 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

}  // namespace e2e
