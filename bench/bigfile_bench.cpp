// Figures for the programs over record files of 3 GiB (sparse files of zero bytes, as a damaged
// file reads, or an office grown large), beside the same programs over the scale office: the
// data check, the rebuild, the CLIENT1 report as CSV, and the opening of each record screen. Each
// run is a process of its own under a 4 GB limit of its address space; its peak memory (the
// largest resident set) and wall time are given as medians of 3 with the least and the most, and
// how the runs ended. The screens open with no index file, so each opening makes and writes its
// whole index; the check runs again once they have written theirs.
// The rebuild's case holds only TIMESH.DB at 3 GiB of whole records (and an index to rewrite):
// a rebuild writes a real copy of what it keeps, so the file is made sparse again before each
// run and the copy removed at the end.
// Usage: scale_office OFFICE && bigfile_bench OFFICE
//        bigfile_bench --open FORM   (one record screen opened and left, in the current directory)
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/pty.h"
#include "bench/screen_timing.h"
#include "forms/formscreen.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "records/clients.h"
#include "records/employees.h"
#include "records/returns.h"
#include "records/timesheets.h"
#include "tests/support/scratch.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 3;
constexpr rlim_t kAddressLimit = 4000000000;
constexpr std::uintmax_t kBigFile = std::uintmax_t{3} << 30;
const char* const kBigFiles[] = {"CLIENT.DB", "RETINP.DB", "TIMESH.DB", "INVINP.DB", "EMPLOY.DB"};
// The files an office holds beside its records that the big one does not take from it.
const char* const kLeftOut[] = {"CLIENT.NDX", "RETINP.NDX", "TIMESH.NDX", "EMPLOY.NDX", "CLIENT.NOT", "RETINP.NOT"};
// What the rebuild says where it waits for a key; the rest of the line may come as cursor moves.
const std::string kGoOn = "Press";

struct Screen {
    const char* name;
    const char* form;
    void (*loop)(forms::FormScreen&);
    std::vector<const char*> writes;  // the index files its opening writes
};
const Screen kScreens[] = {
    {"Clients", "CLIENT", records::ClientScreen, {"CLIENT.NDX"}},
    {"Returns", "RETINP", records::ReturnScreen, {"RETINP.NDX"}},
    {"Time Sheet", "TIMESH", records::TimeSheetScreen, {"EMPLOY.NDX", "TIMESH.NDX"}},
    {"Employees", "EMPLOY", records::EmployeeScreen, {"EMPLOY.NDX"}},
};

int OpenScreen(const char* form) {
    for (const Screen& screen : kScreens) {
        if (std::strcmp(screen.form, form) != 0) continue;
        platform::FakeClock clock;
        platform::HeadlessBackend backend(clock);
        platform::MachineScope scope(backend, clock);
        backend.key(platform::CharKey(27));
        bench::OpenAndRunScreen(screen.form, screen.loop);
        return 0;
    }
    return 2;
}

struct Run {
    double seconds = 0, mb = 0;
    std::string ended;  // "exit 0", "signal 6"
};

std::string EndOf(int status) {
    return WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                               : "exit " + std::to_string(WEXITSTATUS(status));
}

[[noreturn]] void Exec(const std::vector<std::string>& argv, const fs::path& dir) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    const rlimit limit{kAddressLimit, kAddressLimit};
    setrlimit(RLIMIT_AS, &limit);
    std::vector<char*> args;
    for (const std::string& word : argv) args.push_back(const_cast<char*>(word.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
}

// The program with its output to /dev/null.
Run Measure(const std::vector<std::string>& argv, const fs::path& dir) {
    const auto start = bench::Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        Exec(argv, dir);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    return {std::chrono::duration<double>(bench::Clock::now() - start).count(),
            static_cast<double>(usage.ru_maxrss) / 1024, EndOf(status)};
}

// The program on a terminal of its own, Enter typed whenever it waits for a key.
Run MeasureOnTerminal(const std::vector<std::string>& argv, const fs::path& dir) {
    const auto start = bench::Clock::now();
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
        setenv("TERM", "xterm-256color", 1);
        setenv("LANG", "C.UTF-8", 1);
        Exec(argv, dir);
    }
    std::string seen;
    size_t answered = 0;
    int status = 0;
    rusage usage{};
    auto lastByte = bench::Clock::now();
    while (wait4(pid, &status, WNOHANG, &usage) == 0) {
        pollfd fd{master, POLLIN, 0};
        char buffer[8192];
        if (poll(&fd, 1, 50) > 0) {
            const ssize_t got = read(master, buffer, sizeof buffer);
            if (got > 0) seen.append(buffer, static_cast<size_t>(got));
            lastByte = bench::Clock::now();
        }
        // A wait not recognised is answered too once the program has said nothing for a while;
        // a key while it works is taken and dropped.
        const size_t at = seen.find(kGoOn, answered);
        if (at != std::string::npos || bench::Clock::now() - lastByte > std::chrono::seconds(10)) {
            if (at != std::string::npos) answered = at + kGoOn.size();
            lastByte = bench::Clock::now();
            [[maybe_unused]] const ssize_t n = write(master, "\r", 1);
        }
    }
    close(master);
    return {std::chrono::duration<double>(bench::Clock::now() - start).count(),
            static_cast<double>(usage.ru_maxrss) / 1024, EndOf(status)};
}

struct Figures {
    bench::Spread mb, seconds;
    std::string ended;  // of every run, when all ended alike
};

template <typename Once>
Figures Repeat(Once once) {
    std::vector<double> mb, seconds;
    std::string ended;
    for (int run = 0; run < kRuns; ++run) {
        const Run r = once();
        mb.push_back(r.mb);
        seconds.push_back(r.seconds);
        ended = run == 0 || ended == r.ended ? r.ended : "mixed";
    }
    return {bench::Of(mb), bench::Of(seconds), ended};
}

void Print(const char* what, const Figures& office, const Figures& big) {
    std::printf("%-26s %7.1f (%7.1f-%7.1f) %6.2f (%5.2f-%5.2f) %-7s  %7.1f (%7.1f-%7.1f) %6.2f (%6.2f-%6.2f) %s\n", what,
                office.mb.median, office.mb.least, office.mb.most, office.seconds.median, office.seconds.least,
                office.seconds.most, office.ended.c_str(), big.mb.median, big.mb.least, big.mb.most, big.seconds.median,
                big.seconds.least, big.seconds.most, big.ended.c_str());
    std::fflush(stdout);
}

void Sparse(const fs::path& file, std::uintmax_t size = kBigFile) {
    fs::remove(file);
    std::ofstream(file).close();
    fs::resize_file(file, size);
}

bool Contains(const auto& names, const std::string& name) {
    for (const char* n : names)
        if (name == n) return true;
    return false;
}

// The office's other files, and the record files at 3 GiB.
void MakeBig(const fs::path& office, const fs::path& big) {
    fs::create_directories(big);
    for (const fs::directory_entry& entry : fs::directory_iterator(office)) {
        const std::string name = entry.path().filename().string();
        if (!Contains(kBigFiles, name) && !Contains(kLeftOut, name)) fs::copy_file(entry.path(), big / name);
    }
    for (const char* name : kBigFiles) Sparse(big / name);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--open") == 0) return OpenScreen(argv[2]);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bigfile_bench OFFICE (a directory made by scale_office)\n");
        return 2;
    }
    const fs::path office = fs::absolute(argv[1]);
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const fs::path programs = self.parent_path().parent_path() / "programs";
    const std::string check = (programs / "TALY15-2").string(), report = (programs / "TALY15-1").string();
    const support::ScratchDirectory scratch("bigfile_bench");
    const fs::path normal = scratch.path() / "office", big = scratch.path() / "big";
    fs::copy(office, normal, fs::copy_options::recursive);
    MakeBig(office, big);

    std::printf("peak memory in MB and wall time in s, medians of %d (least-most), each run under a %.0f GB address limit\n",
                kRuns, static_cast<double>(kAddressLimit) / 1e9);
    std::printf("%-26s %-46s %s\n", "", "the scale office", "record files of 3 GiB");
    const auto both = [&](const char* what, const std::vector<std::string>& command) {
        const Figures a = Repeat([&] { return Measure(command, normal); });
        const Figures b = Repeat([&] { return Measure(command, big); });
        Print(what, a, b);
    };
    // The rebuild writes what it keeps: each run starts from the files as they were.
    const fs::path rebuilt = scratch.path() / "rebuilt";
    const auto rebuildIn = [&](const auto& prepare) {
        return Repeat([&] {
            fs::remove_all(rebuilt);
            prepare();
            return MeasureOnTerminal({check}, rebuilt);
        });
    };
    const Figures a = rebuildIn([&] { fs::copy(office, rebuilt, fs::copy_options::recursive); });
    const Figures b = rebuildIn([&] {
        fs::create_directories(rebuilt);
        for (const fs::directory_entry& entry : fs::directory_iterator(big))
            if (!Contains(kBigFiles, entry.path().filename().string())) fs::copy_file(entry.path(), rebuilt / entry.path().filename());
        // Whole records: a part record is left as it is.
        Sparse(rebuilt / "TIMESH.DB", kBigFile / datafiles::kTimeSheetRecordLength * datafiles::kTimeSheetRecordLength);
        std::ofstream(rebuilt / "TIMESH.NDX").close();
    });
    Print("TALY15-2 (the rebuild)", a, b);
    fs::remove_all(rebuilt);
    both("TALY15-2 --check", {check, "--check"});
    both("TALY15-1 CLIENT1 --csv", {report, "CLIENT1", "--csv"});

    for (const Screen& screen : kScreens) {
        const auto opening = [&](const fs::path& dir) {
            return Repeat([&] {
                for (const char* index : screen.writes) fs::remove(dir / index);
                return Measure({self.string(), "--open", screen.form}, dir);
            });
        };
        const Figures a = opening(normal), b = opening(big);
        Print((std::string("opening ") + screen.name).c_str(), a, b);
    }
    both("TALY15-2 --check, indexes", {check, "--check"});
    for (const char* index : kLeftOut) fs::remove(big / index);

    return 0;
}
