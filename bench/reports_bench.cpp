// Figures for the report program over the scale office (1,000,000 time-sheet lines, 100,000
// returns): the time from the start of a report to its first screen, the files read and the
// report made and drawn, for EMPLOY3 over every date and for RET1; and the same reports as CSV.
// usage: reports_bench [DIR]   DIR: a scale office made by scale_office; without it one is made
// in a scratch folder first (about ten seconds).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/scale_counts.h"
#include "designer/toolfiles.h"
#include "installation/datadir.h"
#include "menus/screensetup.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "reports/daterange.h"
#include "reports/program.h"
#include "reports/viewer.h"
#include "tests/support/scratch.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 5;

double Ms(Clock::time_point since) { return std::chrono::duration<double, std::milli>(Clock::now() - since).count(); }

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool MakeOffice(const fs::path& dir) {
    std::string library, problem;
    const fs::path share = VERDIMO_SHARE_DIR;
    if (!designer::ReadWholeFile(share / "TALY15.QFL", library)) {
        std::fprintf(stderr, "reports_bench: %s is missing; build the project first\n", (share / "TALY15.QFL").c_str());
        return false;
    }
    installation::PrepareReport report;
    if (!installation::MakeDemoOffice(library, dir, 1994, problem, bench::ScaleCounts()) ||
        !installation::CopyMissingFiles(share, dir, report, problem)) {
        std::fprintf(stderr, "reports_bench: %s\n", problem.c_str());
        return false;
    }
    return true;
}

// Made, then shown until the Esc that waits for it: the first screen is drawn by then.
void FirstScreen(const char* name, const reports::DateRange& range) {
    platform::FakeClock clock;
    platform::HeadlessBackend backend(clock);
    platform::MachineScope scope(backend, clock);
    menus::ScreenSetup setup;
    menus::FillScreenSetup(setup, true);
    std::vector<double> times, made;
    size_t rows = 0;
    for (int run = 0; run < kRuns; ++run) {
        backend.key(platform::CharKey(platform::ascii::kEsc));
        const auto start = Clock::now();
        const reports::Report report = reports::MakeReport(*reports::FindReport(name), range);
        made.push_back(Ms(start));
        reports::ShowReport(report, setup);
        times.push_back(Ms(start));
        rows = report.rows->size();
    }
    std::vector<double> csv;
    for (int run = 0; run < kRuns; ++run) {
        std::ostringstream out;
        const auto start = Clock::now();
        reports::WriteReport(*reports::FindReport(name), range, reports::Format::Csv, out);
        csv.push_back(Ms(start));
    }
    std::printf("%-8s %7zu rows   first screen %7.1f ms (files read and report made %.1f; median of %d, first run %.1f)"
                "   CSV %7.1f ms\n",
                name, rows, Median(times), Median(made), kRuns, times.front(), Median(csv));
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<support::ScratchDirectory> scratch;
    fs::path dir;
    if (argc > 1) {
        dir = argv[1];
    } else {
        scratch.emplace("reports_bench");
        dir = scratch->path();
        const auto start = Clock::now();
        if (!MakeOffice(dir)) return 1;
        std::printf("made the scale office in %.1f s\n", Ms(start) / 1000);
    }
    fs::current_path(dir);
    std::printf("TIMESH.DB %ju bytes, RETINP.DB %ju bytes\n", static_cast<uintmax_t>(fs::file_size("TIMESH.DB")),
                static_cast<uintmax_t>(fs::file_size("RETINP.DB")));
    FirstScreen("EMPLOY3", *reports::RangeOf("", ""));
    FirstScreen("RET1", {});
    std::printf("goal: EMPLOY3 over 1,000,000 time-sheet lines within 300 ms to the first screen\n");
    fs::current_path("/");
    return 0;
}
