// Figures of several clerks on one office: what the "did this record file change" test costs a
// screen per key (the change count in the lock file, beside an fstat of the file for comparison,
// and the count read between saves, as on a network share), the save lock taken and let go by a
// clerk alone, and the time of a save (a client record appended through the change-set under the
// save lock, flushed) while 1, 4 and 8 clerks save in a loop, each clerk a process of its own.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "forms/changeset.h"
#include "platform/changecount.h"
#include "platform/dirlock.h"
#include "platform/files.h"
#include "platform/savelock.h"

namespace {

template <typename Step>
double NanosecondsPer(int times, Step&& step) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < times; ++i) step();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / times;
}

constexpr int kClientRecordLength = 215;

// One clerk saving for `seconds`: the time of each save, in microseconds, down the pipe.
void SaveInALoop(double seconds, int out) {
    platform::UnlockDataDirectory();
    std::string problem;
    if (platform::LockDataDirectory(platform::DirectoryUse::Shared, "BENCH", problem) != platform::LockResult::Taken)
        ::_exit(1);
    auto& files = platform::files();
    const int clients = files.freeFile();
    files.open(clients, "CLIENT.DB", platform::FileMode::Random, kClientRecordLength);
    const std::string record(kClientRecordLength, 'c');
    std::vector<float> micros;
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        const auto start = std::chrono::steady_clock::now();
        {
            forms::ChangeSet save;
            const auto count = static_cast<int32_t>(files.length(clients) / kClientRecordLength);
            save.putRecord(clients, count + 1, record);
            save.commit();
        }
        micros.push_back(std::chrono::duration<float, std::micro>(std::chrono::steady_clock::now() - start).count());
        ::usleep(1000);  // the next save is some keys away
    }
    const auto bytes = static_cast<ssize_t>(micros.size() * sizeof(float));
    if (::write(out, micros.data(), static_cast<size_t>(bytes)) != bytes) ::_exit(2);
    ::_exit(0);
}

void SavesWhileClerksSave(int clerks, double seconds) {
    int pipes[2];
    if (::pipe(pipes) != 0) return;
    std::fflush(nullptr);
    std::vector<pid_t> pids;
    for (int c = 0; c < clerks; ++c) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(pipes[0]);
            SaveInALoop(seconds, pipes[1]);
        }
        pids.push_back(pid);
    }
    ::close(pipes[1]);
    std::vector<float> micros;
    float chunk[1024];
    for (ssize_t n; (n = ::read(pipes[0], chunk, sizeof chunk)) > 0;)
        micros.insert(micros.end(), chunk, chunk + n / static_cast<ssize_t>(sizeof(float)));
    ::close(pipes[0]);
    for (const pid_t pid : pids) ::waitpid(pid, nullptr, 0);
    if (micros.empty()) return;
    std::sort(micros.begin(), micros.end());
    std::printf("a save with %d clerk%s saving (1 ms apart): %zu saves, median %.0f us, 99th %.0f us, worst %.0f us\n",
                clerks, clerks == 1 ? "" : "s", micros.size(), micros[micros.size() / 2], micros[micros.size() * 99 / 100], micros.back());
}

}  // namespace

int main() {
    const std::filesystem::path office = std::filesystem::temp_directory_path() / ("verdimo-clerks-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(office);
    std::filesystem::current_path(office);
    std::string problem;
    if (platform::LockDataDirectory(platform::DirectoryUse::Shared, "BENCH", problem) != platform::LockResult::Taken) {
        std::fprintf(stderr, "cannot lock %s: %s\n", office.c_str(), problem.c_str());
        return 1;
    }
    {
        platform::SaveLock save;
        platform::CountChange("CLIENT.DB");
    }
    const int keys = 1'000'000;
    volatile bool seen = false;
    platform::ChangeWatch watch("CLIENT.DB");
    const double count = NanosecondsPer(keys, [&] { seen = watch.changed(); });

    const int clients = ::open("CLIENT.DB", O_RDWR | O_CREAT, 0600);
    struct stat before {};
    ::fstat(clients, &before);
    const double stat = NanosecondsPer(keys, [&] {
        struct stat now {};
        ::fstat(clients, &now);
        seen = now.st_size != before.st_size || now.st_ino != before.st_ino ||
               now.st_mtim.tv_nsec != before.st_mtim.tv_nsec || now.st_mtim.tv_sec != before.st_mtim.tv_sec ||
               now.st_ctim.tv_nsec != before.st_ctim.tv_nsec || now.st_ctim.tv_sec != before.st_ctim.tv_sec;
    });
    const double between = NanosecondsPer(keys / 4, [&] {
        platform::SaveLock read(platform::SaveLock::Use::Read);
        seen = watch.changed();
    });
    const double saveLock = NanosecondsPer(keys / 4, [] { platform::SaveLock save; });
    std::printf("change test per key: change count %.0f ns, fstat of the file %.0f ns, change count between saves "
                "(read lock) %.0f ns\n",
                count, stat, between);
    std::printf("save lock taken and let go, no other clerk: %.0f ns\n", saveLock);
    ::close(clients);
    const char* wanted = std::getenv("VERDIMO_BENCH_SECONDS");
    const double seconds = wanted ? std::max(0.5, std::atof(wanted)) : 3.0;
    for (const int clerks : {1, 4, 8}) SavesWhileClerksSave(clerks, seconds);
    platform::UnlockDataDirectory();
    std::filesystem::current_path("/");
    std::filesystem::remove_all(office);
    return 0;
}
