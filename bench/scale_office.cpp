// The demo office at the size of a large practice, for the scale benchmarks: 100,000 clients,
// 10,000 employees, 100,000 returns, 1,000,000 time-sheet lines and 10,000 invoices, made through
// the forms like the demo, with the starter files beside them so TALY15 starts in it. Prints the
// time it took, each file's size and the time `cat` takes to read it once.
// usage: scale_office DIR [SEED]   (DIR must not hold records yet)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/scale_counts.h"
#include "designer/toolfiles.h"
#include "installation/datadir.h"

namespace fs = std::filesystem;

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: scale_office DIR [SEED]\n");
        return 2;
    }
    const fs::path dir = argv[1];
    const uint64_t seed = argc == 3 ? std::strtoull(argv[2], nullptr, 10) : 1994;
    const fs::path share = VERDIMO_SHARE_DIR;
    std::string library, problem;
    if (!designer::ReadWholeFile(share / "TALY15.QFL", library)) {
        std::fprintf(stderr, "scale_office: %s is missing; build the project first\n", (share / "TALY15.QFL").c_str());
        return 1;
    }
    if (!installation::MakeDataDirectory(dir, problem)) {
        std::fprintf(stderr, "scale_office: %s\n", problem.c_str());
        return 1;
    }
    const installation::DemoCounts counts = bench::ScaleCounts();
    const auto start = std::chrono::steady_clock::now();
    if (!installation::MakeDemoOffice(library, dir, seed, problem, counts)) {
        std::fprintf(stderr, "scale_office: %s\n", problem.c_str());
        return 1;
    }
    std::printf("made the scale office in %s: %.1f s\n", dir.c_str(), Seconds(start));
    installation::PrepareReport report;
    if (!installation::CopyMissingFiles(share, dir, report, problem)) {
        std::fprintf(stderr, "scale_office: %s\n", problem.c_str());
        return 1;
    }
    std::printf("%-12s %12s %10s\n", "file", "bytes", "cat (ms)");
    for (const std::string& name : installation::DemoFileNames()) {
        const fs::path path = dir / name;
        const auto read = std::chrono::steady_clock::now();
        const std::string command = "cat '" + path.string() + "' >/dev/null";
        if (std::system(command.c_str()) != 0) std::fprintf(stderr, "scale_office: cat %s failed\n", path.c_str());
        std::printf("%-12s %12ju %10.1f\n", name.c_str(), static_cast<uintmax_t>(fs::file_size(path)), Seconds(read) * 1000);
    }
    return 0;
}
