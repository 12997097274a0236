/*
 * Finds programs and starts them with posix_spawn, either waiting with the terminal handed over or
 * leaving them to run behind a pipe. RunProgram and Shell build an argument list and go through
 * Run, which suspends the back end, records the child in gRunning, waits and resumes.
 * EndRunningProgram reads that pid from a signal handler. StartPipedProgram uses neither the
 * screen nor gRunning: its caller owns the returned descriptors and passes the pid to
 * WaitForProgram to collect the child.
 */
#include "platform/command.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>

#include "platform/machine.h"

extern char** environ;

namespace platform {
namespace {

volatile sig_atomic_t gRunning = 0;  // the pid RunProgram waits for, 0 when none

bool Executable(const std::string& path) {
    struct stat st {};
    // A directory usually has execute permission as well, so the regular-file test is what rules
    // it out.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool IsDataDirectory(const std::string& directory) {
    std::error_code error;
    // Compares the directories themselves, so a symbolic link or another spelling of the current
    // directory is recognised too. An error, as for a missing directory, counts as false.
    return std::filesystem::equivalent(directory.empty() ? "." : directory, ".", error);
}

// The pointers lead into the strings of argv, which must outlive the result and stay unchanged;
// posix_spawn needs the closing null.
std::vector<char*> Pointers(std::vector<std::string>& argv) {
    std::vector<char*> out;
    for (std::string& word : argv) out.push_back(word.data());
    out.push_back(nullptr);
    return out;
}

// Children start with default signal handling and nothing blocked, whatever this program ignores
// (the terminal back end ignores Ctrl+C while a child runs; the printer ignores broken pipes).
struct SpawnAttributes {
    posix_spawnattr_t attr;
    SpawnAttributes() {
        posix_spawnattr_init(&attr);
        sigset_t defaults, none;
        sigemptyset(&defaults);
        for (const int sig : {SIGINT, SIGQUIT, SIGPIPE, SIGTSTP, SIGTERM, SIGHUP}) sigaddset(&defaults, sig);
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attr, &defaults);
        posix_spawnattr_setsigmask(&attr, &none);
        // Without these flags posix_spawn would disregard both signal sets.
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attr); }
};

int ExitCode(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A child ended by SIGTERM, signal 15, gives 143.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

CommandResult Run(std::vector<std::string> argv) {
    CommandResult result;
    if (argv.empty()) return result;
    const std::string path = FindProgram(argv[0]);
    // Returning before suspend() leaves the terminal alone when there is nothing to run.
    if (path.empty()) return result;
    Machine* machine = HasMachine() ? &platform::machine() : nullptr;
    if (machine) {
        machine->present();
        machine->backend().suspend();
    }
    pid_t pid = -1;
    const std::vector<char*> args = Pointers(argv);
    SpawnAttributes attributes;
    // A signal that ends this program while the child starts waits until the child is known, so
    // that it is ended too.
    sigset_t ending, previous;
    sigemptyset(&ending);
    for (const int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaddset(&ending, sig);
    ::sigprocmask(SIG_BLOCK, &ending, &previous);
    // The child does not inherit the signals blocked here, because the attributes give it an empty
    // mask. The error comes back as the result, not through errno.
    const int error = ::posix_spawn(&pid, path.c_str(), nullptr, &attributes.attr, args.data(), environ);
    if (error == 0) gRunning = pid;
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);
    if (error == 0) {
        result.started = true;
        result.exitCode = WaitForProgram(pid);
        gRunning = 0;
    }
    // Also needed when the start failed, since the back end was suspended before the attempt.
    if (machine) machine->backend().resume(*machine);
    return result;
}

}  // namespace

std::string OwnDirectory() {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    // readlink writes no terminating zero, so the length has to come from n.
    return std::filesystem::path(std::string(buffer, static_cast<size_t>(n))).parent_path().string();
}

std::string FindProgram(std::string_view name) {
    if (name.empty()) return {};
    const std::string wanted(name);
    if (wanted.find('/') != std::string::npos)  // only an absolute path: a relative one would name the data directory
        return wanted.front() == '/' && Executable(wanted) ? wanted : std::string();
    std::vector<std::string> directories;
    if (const std::string own = OwnDirectory(); !own.empty()) directories.push_back(own);
    if (const char* path = std::getenv("PATH")) {
        std::string_view rest(path);
        while (true) {
            const size_t colon = rest.find(':');
            // Without a colon, substr takes all that is left. "/usr/bin::/bin" gives three
            // entries, the middle one empty, which the search below skips.
            directories.emplace_back(rest.substr(0, colon));
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    for (const std::string& directory : directories) {
        // An empty or relative entry names a place inside the current directory, which is the
        // data directory.
        if (directory.empty() || directory.front() != '/' || IsDataDirectory(directory)) continue;
        const std::string candidate = directory + "/" + wanted;
        if (Executable(candidate)) return candidate;
    }
    return {};
}

std::vector<std::string> SplitWords(std::string_view text) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        const size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
        // Trailing blanks leave i equal to start, so they add no empty word.
        if (i > start) words.emplace_back(text.substr(start, i - start));
    }
    return words;
}

CommandResult RunProgram(std::string_view name, const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{std::string(name)};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return Run(std::move(argv));
}

CommandResult Shell(std::string_view command) {
    std::vector<std::string> argv = SplitWords(command);
    if (argv.empty()) {
        const char* shell = std::getenv("SHELL");
        // A $SHELL that is not an absolute path is passed over for /bin/sh.
        argv.emplace_back(shell && *shell == '/' ? shell : "/bin/sh");
    }
    return Run(std::move(argv));
}

void EndRunningProgram() {
    const pid_t pid = gRunning;
    // kill with pid 0 would signal this program's own process group.
    if (pid <= 0) return;
    for (const int sig : {SIGHUP, SIGCONT}) {  // a stopped one must be woken to hear it
        ::kill(-pid, sig);
        ::kill(pid, sig);
    }
}

int StartPipedProgram(const std::vector<std::string>& argv, int& pid, int* output) {
    // Runs once and applies to the whole process; SpawnAttributes gives children the default
    // handling back.
    static const bool ignored = [] { return ::signal(SIGPIPE, SIG_IGN) != SIG_ERR; }();
    (void)ignored;
    pid = -1;
    if (argv.empty()) {
        errno = ENOENT;
        return -1;
    }
    const std::string path = FindProgram(argv[0]);
    if (path.empty()) {
        errno = ENOENT;
        return -1;
    }
    int fds[2];
    // Close-on-exec keeps the child from holding the writing end of its own input, which would
    // keep it from ever seeing end of file. The copies dup2 makes as 0 and 1 stay open.
    if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
    int out[2] = {-1, -1};
    if (output && ::pipe2(out, O_CLOEXEC) != 0) {
        // Saved because close may overwrite errno.
        const int error = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        errno = error;
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    if (output) posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    else posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> words = argv;
    const std::vector<char*> args = Pointers(words);
    pid_t child = -1;
    SpawnAttributes attributes;
    const int error = ::posix_spawn(&child, path.c_str(), &actions, &attributes.attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    if (output) ::close(out[1]);
    if (error != 0) {
        ::close(fds[1]);
        if (output) ::close(out[0]);
        errno = error;
        return -1;
    }
    if (output) *output = out[0];
    pid = child;
    return fds[1];
}

int WaitForProgram(int pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        // A signal handled during the wait only interrupts it, so the wait starts again.
        if (errno != EINTR) return -1;
    }
    return ExitCode(status);
}

}  // namespace platform
