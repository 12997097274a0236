// Figures for opening the record screens of a large practice (the scale office that
// scale_office makes): Clients, Returns, Time Sheet and Employees opened with their index files
// already right, with index files that lag the records (1,000 clients added and 100 renamed
// since, or 1,000 time sheets added since), and with no index files, each beside the time `cat`
// takes to read the files that opening reads, in turns with it: medians of 5, with the fastest
// and slowest run. Then the peak memory of each opening beside the memory once the screen is
// open, each measured in a process of its own (the resident set at its highest, and when the
// screen waits for its first key, after unused heap went back to the system).
// Usage: scale_office OFFICE && reopen_bench OFFICE
//        reopen_bench --repeat FORM TIMES right|lagging|missing   (in a copy of the office)
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/screen_timing.h"
#include "records/clients.h"
#include "records/employees.h"
#include "records/indexfiles.h"
#include "records/returns.h"
#include "records/timesheets.h"
#include "tests/support/scratch.h"

extern char** environ;

namespace fs = std::filesystem;
using bench::Clock, bench::Milliseconds;
using platform::CharKey;

namespace {

struct Screen {
    const char* name;
    const char* form;
    void (*loop)(forms::FormScreen&);
    std::vector<std::string> reads;  // every file its opening reads, the form library included
    std::vector<const records::OfficeIndex*> writes;
};

// The code tables behind a screen's code fields are read when it opens, too.
const Screen kScreens[] = {
    {"Clients", "CLIENT", records::ClientScreen, {"CLIENT.DB", "CLIENT.NDX", "EMPLOY.DB"}, {&records::kClientIndex}},
    {"Returns",
     "RETINP",
     records::ReturnScreen,
     {"CLIENT.DB", "CLIENT.NDX", "RETINP.NDX", "EMPLOY.DB", "RETTYPE.DB", "STATUS.DB"},
     {&records::kReturnIndex}},
    {"Time Sheet",
     "TIMESH",
     records::TimeSheetScreen,
     {"EMPLOY.DB", "EMPLOY.NDX", "RETINP.DB", "TIMESH.DB", "TIMESH.NDX", "WORKCO.DB"},
     {&records::kEmployeeIndex, &records::kTimeSheetIndex}},
    {"Employees",
     "EMPLOY",
     records::EmployeeScreen,
     {"EMPLOY.DB", "EMPLOY.NDX", "WORKCO.DB"},
     {&records::kEmployeeIndex}},
};

enum class Kind { Right, Lagging, Missing };
const char* const kKindNames[] = {"index right", "index lagging", "no index"};

struct Spread {
    double median, low, high;
};

Spread SpreadOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

// `cat FILES > /dev/null`, started and waited for.
double Cat(const std::vector<std::string>& files) {
    std::vector<std::string> args = {"cat"};
    args.insert(args.end(), files.begin(), files.end());
    args.insert(args.end(), {"TALY15.QSL", "TALY15.QFL"});
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const Clock::time_point start = Clock::now();
    pid_t child = 0;
    int status = 0;
    if (posix_spawnp(&child, "cat", &actions, nullptr, argv.data(), environ) != 0 || waitpid(child, &status, 0) < 0 ||
        status != 0)
        std::fprintf(stderr, "reopen_bench: cat failed\n");
    const double elapsed = Milliseconds(Clock::now() - start);
    posix_spawn_file_actions_destroy(&actions);
    return elapsed;
}

// The index files of each kind, as bytes to put in place before an opening (none: removed).
struct IndexStates {
    std::string right, lagging;
};

// The records as they stood when the lagging index was written: 1,000 fewer, and for an index
// by name 100 of them under the names they had before they were renamed.
std::string RecordsBefore(const records::OfficeIndex& index, std::string records) {
    const auto length = static_cast<size_t>(index.recordLength);
    const size_t count = records.size() / length;
    records.resize((count > 1000 ? count - 1000 : 0) * length);
    if (!index.byName) return records;
    for (size_t at = 0, k = 0; k < 100 && at + length <= records.size(); at += length * (count / 100 + 1), ++k)
        records.replace(at + static_cast<size_t>(index.source.nameOffset), 9, "Renamed " + std::to_string(k % 10));
    return records;
}

IndexStates StatesOf(const records::OfficeIndex& index) {
    const std::string records = support::ReadFile(index.recordFile);
    const auto entries = [&](const std::string& bytes) { return records::OpeningEntries(index, bytes, ""); };
    return {records::WrittenIndexFile("", entries(records), index.format),
            records::WrittenIndexFile("", entries(RecordsBefore(index, records)), index.format)};
}

// The states of each index file the screen writes, read on a machine of their own.
std::vector<IndexStates> StatesOfScreen(const Screen& screen) {
    platform::FakeClock clock;
    platform::HeadlessBackend backend(clock);
    platform::MachineScope scope(backend, clock);
    std::vector<IndexStates> states;
    for (const records::OfficeIndex* index : screen.writes) states.push_back(StatesOf(*index));
    return states;
}

void PutIndexes(const Screen& screen, Kind kind, const std::vector<IndexStates>& states) {
    for (size_t i = 0; i < screen.writes.size(); ++i) {
        const char* name = screen.writes[i]->name;
        // Time Sheet's employee index stays right: the time sheets are what lag.
        const bool lags = kind == Kind::Lagging && (screen.writes.size() == 1 || !screen.writes[i]->byName);
        if (kind == Kind::Missing) fs::remove(name);
        else support::WriteFile(name, lags ? states[i].lagging : states[i].right);
    }
    ::sync();
}

double OpenOnce(const Screen& screen) { return bench::RunScreen(screen.form, screen.loop, {CharKey(27)}).at(0); }

// ---- memory, in a process of its own ---------------------------------------------------

struct Memory {
    long peakKb = 0, openKb = 0;
};

long StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with(field)) return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
    return -1;
}

class MeasuringBackend : public platform::HeadlessBackend {
public:
    using HeadlessBackend::HeadlessBackend;
    bool pumpInput(platform::Machine& machine, int timeoutMs) override {
        if (!measured) {
            measured = true;
            malloc_trim(0);
            memory.openKb = StatusKb("VmRSS:");
            memory.peakKb = StatusKb("VmHWM:");
        }
        return HeadlessBackend::pumpInput(machine, timeoutMs);
    }
    bool measured = false;
    Memory memory;
};

int MeasureChild(const char* form) {
    for (const Screen& screen : kScreens) {
        if (std::strcmp(screen.form, form) != 0) continue;
        platform::FakeClock clock;
        MeasuringBackend backend(clock);
        platform::MachineScope scope(backend, clock);
        backend.key(CharKey(27));
        bench::OpenAndRunScreen(screen.form, screen.loop);
        std::printf("%ld %ld\n", backend.memory.peakKb, backend.memory.openKb);
        return 0;
    }
    return 2;
}

Memory MeasureOpening(const Screen& screen) {
    int pipe[2];
    if (::pipe(pipe) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe[0]);
    std::string self = fs::read_symlink("/proc/self/exe").string(), flag = "--memory", form = screen.form;
    char* argv[] = {self.data(), flag.data(), form.data(), nullptr};
    pid_t child = 0;
    Memory memory;
    if (posix_spawn(&child, self.c_str(), &actions, nullptr, argv, environ) == 0) {
        ::close(pipe[1]);
        char text[64] = {};
        const ssize_t got = ::read(pipe[0], text, sizeof text - 1);
        if (got <= 0 || std::sscanf(text, "%ld %ld", &memory.peakKb, &memory.openKb) != 2)
            std::fprintf(stderr, "reopen_bench: no figures from the child\n");
        int status = 0;
        waitpid(child, &status, 0);
    } else {
        ::close(pipe[1]);
    }
    ::close(pipe[0]);
    posix_spawn_file_actions_destroy(&actions);
    return memory;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--memory") == 0) return MeasureChild(argv[2]);
    // For a profiler, in an office to spoil: one screen opened again and again, its index
    // files put as KIND (right, lagging, missing) before each opening.
    if (argc == 5 && std::strcmp(argv[1], "--repeat") == 0) {
        for (const Screen& screen : kScreens) {
            if (std::strcmp(screen.form, argv[2]) != 0) continue;
            const std::string which = argv[4];
            const Kind kind = which == "lagging" ? Kind::Lagging : which == "missing" ? Kind::Missing : Kind::Right;
            const std::vector<IndexStates> states = StatesOfScreen(screen);
            PutIndexes(screen, kind, states);
            for (int round = std::atoi(argv[3]); round > 0; --round) {
                if (kind != Kind::Right) PutIndexes(screen, kind, states);
                OpenOnce(screen);
            }
        }
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: reopen_bench OFFICE (a directory made by scale_office)\n");
        return 2;
    }
    const fs::path office = fs::absolute(argv[1]);
    const support::DataDirectory data("reopen_bench");
    std::error_code error;
    fs::copy(office, data.path(), fs::copy_options::overwrite_existing | fs::copy_options::recursive, error);
    if (error) {
        std::fprintf(stderr, "reopen_bench: %s: %s\n", office.c_str(), error.message().c_str());
        return 1;
    }
    for (const fs::directory_entry& file : fs::directory_iterator(".")) (void)support::ReadFile(file.path());
    ::sync();

    std::printf("opening the record screens of %s, medians of 5 (fastest-slowest), ms:\n", office.c_str());
    std::printf("  %-11s %-14s %22s %22s %7s\n", "screen", "", "opening", "cat of what it reads", "ratio");
    for (const Screen& screen : kScreens) {
        const std::vector<IndexStates> states = StatesOfScreen(screen);
        for (const Kind kind : {Kind::Right, Kind::Lagging, Kind::Missing}) {
            // cat and the opening take turns, so that both meet the machine as it is.
            std::vector<double> cats, times;
            for (int round = 0; round < 5; ++round) {
                PutIndexes(screen, Kind::Right, states);
                cats.push_back(Cat(screen.reads));
                PutIndexes(screen, kind, states);
                times.push_back(OpenOnce(screen));
            }
            const Spread cat = SpreadOf(cats), opening = SpreadOf(times);
            std::printf("  %-11s %-14s %7.2f (%5.2f-%6.2f) %7.2f (%5.2f-%6.2f) %6.2fx\n", screen.name,
                        kKindNames[static_cast<int>(kind)], opening.median, opening.low, opening.high, cat.median,
                        cat.low, cat.high, opening.median / cat.median);
        }
    }

    std::printf("memory of opening, MB: peak while opening / once open\n");
    for (const Screen& screen : kScreens) {
        const std::vector<IndexStates> states = StatesOfScreen(screen);
        for (const Kind kind : {Kind::Right, Kind::Lagging, Kind::Missing}) {
            PutIndexes(screen, kind, states);
            const Memory memory = MeasureOpening(screen);
            std::printf(
                "  %-11s %-14s %7.1f / %7.1f  %5.2fx\n", screen.name, kKindNames[static_cast<int>(kind)],
                memory.peakKb / 1024.0, memory.openKb / 1024.0,
                memory.openKb > 0 ? static_cast<double>(memory.peakKb) / static_cast<double>(memory.openKb) : 0.0);
        }
        PutIndexes(screen, Kind::Right, states);
    }
    return 0;
}
