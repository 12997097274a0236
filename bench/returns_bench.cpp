// Figures for the returns screen over the installation's form library, with 100,000 clients (and
// their CLIENT.NDX) and 100,000 returns: opening the screen (the client index built, sorted and
// written as RETINP.NDX, the name list), and leaving the client field (a number issued from
// RETNUM.DB, the return-number check over RETINP.DB, the client check over CLIENT.NDX, whose
// only matching entry is its last). Usage: returns_bench [LIBRARY_DIR] (default: the build
// tree's library/ folder).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/screen_timing.h"
#include "formmodel/lebytes.h"
#include "platform/keyboard.h"
#include "records/clients.h"
#include "records/nameindex.h"
#include "records/returns.h"
#include "tests/support/scratch.h"

namespace fs = std::filesystem;
using bench::Median, bench::RunScreen;
using platform::CharKey;

namespace {

constexpr int kCount = 100000;

void WriteFiles() {
    std::mt19937 random(kCount);
    std::string clients;
    std::vector<records::IndexEntry> entries;
    for (int i = 1; i <= kCount; ++i) {
        std::string record(records::kClientRecordLength, ' ');
        // Identifiers of four digits repeat every 10,000 clients; the last client's is its own.
        const std::string id = i == kCount ? "ZZZZ" : std::to_string(i % 10000);
        // Small letters sort after every capital: the last client is the last entry of the index.
        std::string name = "zzz last";
        if (i < kCount) {
            name.clear();
            for (int k = 6 + static_cast<int>(random() % 18); k > 0; --k) name += static_cast<char>('A' + random() % 26);
        }
        record.replace(3, id.size(), id);
        record.replace(8, name.size(), name);
        clients += record;
        entries.push_back(records::MakeEntry(i, id, name));
    }
    std::ofstream("CLIENT.DB", std::ios::binary | std::ios::trunc) << clients;
    records::IndexSort(entries);
    records::WriteIndexFile(records::kClientIndexFile, entries, records::kNameIndexFile);

    std::string returns;
    for (int i = 1; i <= kCount; ++i) {
        std::string record(records::kReturnRecordLength, ' ');
        char number[8];
        std::snprintf(number, sizeof number, "%04d", i % 10000);
        record.replace(1, 4, number);
        record.replace(5, 4, std::to_string(i % 10000));
        record.replace(109, 4, std::string(4, '\0'));
        returns += record;
    }
    std::ofstream(records::kReturnFile, std::ios::binary | std::ios::trunc) << returns;
    std::ofstream("RETNUM.DB", std::ios::binary | std::ios::trunc) << "A000";  // numbers no return has
}

}  // namespace

int main(int argc, char** argv) {
    const support::DataDirectory data("returns_bench");
    if (!bench::CopyLibrary(argc, argv, data.path(), "returns_bench")) return 1;
    WriteFiles();
    const platform::BiosKey esc = CharKey(27), tab = CharKey('\t');

    std::vector<double> first, again;
    for (int round = 0; round < 5; ++round) {
        fs::remove(records::kReturnIndexFileName);
        first.push_back(RunScreen("RETINP", records::ReturnsScreen, {esc}).at(0));
        again.push_back(RunScreen("RETINP", records::ReturnsScreen, {esc}).at(0));
    }
    std::printf("opening the returns screen, %d clients and %d returns, median of 5:\n", kCount, kCount);
    std::printf("  %7.1f ms (%.1f ms with RETINP.NDX already right)\n", Median(first), Median(again));

    // Tab into the client field, the last client's identifier typed (a full field moves on and
    // so leaves it), then once more through it unchanged; the time to the next key is the cost.
    std::vector<double> changed, unchanged;
    for (int round = 0; round < 5; ++round) {
        const std::vector<double> times = RunScreen(
            "RETINP", records::ReturnsScreen,
            {tab, CharKey('Z'), CharKey('Z'), CharKey('Z'), CharKey('Z'), platform::ExtendedKey(platform::scan::kShiftTab),
             tab, esc, CharKey('N')});
        changed.push_back(times.at(5) - times.at(4));
        unchanged.push_back(times.at(7) - times.at(6));
    }
    std::printf("leaving the client field, median of 5:\n");
    std::printf("  changed (number issued, return-number check, client check): %6.2f ms\n", Median(changed));
    std::printf("  unchanged (number issued):                                  %6.2f ms\n", Median(unchanged));
    return 0;
}
