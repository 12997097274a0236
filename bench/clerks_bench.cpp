// Figures of several clerks on one office: what the "did this record file change" test costs a
// screen per key (the change count in the lock file, beside an fstat of the file for comparison,
// and the count read between saves, as on a network share), and the save lock taken and let go
// by a clerk alone.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/changecount.h"
#include "platform/dirlock.h"
#include "platform/savelock.h"

namespace {

template <typename Step>
double NanosecondsPer(int times, Step&& step) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < times; ++i) step();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / times;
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
    platform::UnlockDataDirectory();
    std::filesystem::current_path("/");
    std::filesystem::remove_all(office);
    return 0;
}
