// Figures for the returns screen over the installation's form library, with 100,000 clients (and
// their CLIENT.NDX), 100,000 returns and 10,000 employees: opening the screen (the client index
// built, sorted and written as RETINP.NDX, the name list, the code tables read), leaving the
// client field (a number issued from RETNUM.DB, the return-number check over RETINP.DB, the
// client check over CLIENT.NDX, whose only matching entry is its last), and leaving the preparer
// with the last employee's ID or with one no employee has (refused, with the message listing
// what it may hold). Usage: returns_bench [LIBRARY_DIR] (default: the build tree's library/
// folder).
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
#include "records/employees.h"
#include "records/nameindex.h"
#include "records/returns.h"
#include "tests/support/scratch.h"

namespace fs = std::filesystem;
using bench::Median, bench::RunScreen;
using platform::CharKey;

namespace {

constexpr int kCount = 100000;
constexpr int kEmployees = 10000;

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
        record.replace(records::kClientIdSlot.offset, id.size(), id);
        record.replace(records::kClientNameSlot.offset, name.size(), name);
        clients += record;
        entries.push_back(records::MakeEntry(i, id, name));
    }
    std::ofstream(records::kClientFile, std::ios::binary | std::ios::trunc) << clients;
    records::IndexSort(entries);
    records::WriteIndexFile(records::kClientIndexFile, entries, records::kNameIndexFile);

    std::string returns;
    for (int i = 1; i <= kCount; ++i) {
        std::string record(records::kReturnRecordLength, ' ');
        char number[8];
        std::snprintf(number, sizeof number, "%04d", i % 10000);
        record.replace(records::kReturnNumberSlot.offset, 4, number);
        record.replace(records::kReturnClientSlot.offset, 4, std::to_string(i % 10000));
        record.replace(109, 4, std::string(4, '\0'));
        returns += record;
    }
    std::ofstream(records::kReturnFile, std::ios::binary | std::ios::trunc) << returns;
    std::ofstream("RETNUM.DB", std::ios::binary | std::ios::trunc) << "A000";  // numbers no return has

    std::string employees;
    for (int i = 1; i <= kEmployees; ++i) {
        std::string record(records::kEmployeeRecordLength, ' ');
        char id[8];
        std::snprintf(id, sizeof id, "%c%03d", i == kEmployees ? 'Z' : 'A' + i % 26, i % 1000);
        record.replace(records::kEmployeeIdAt, 4, id);
        record.replace(records::kEmployeeNameAt, 8, "Employee");
        employees += record;
    }
    std::ofstream(records::kEmployeeFile, std::ios::binary | std::ios::trunc) << employees;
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
        first.push_back(RunScreen("RETINP", records::ReturnScreen, {esc}).at(0));
        again.push_back(RunScreen("RETINP", records::ReturnScreen, {esc}).at(0));
    }
    std::printf("opening the returns screen, %d clients and %d returns, median of 5:\n", kCount, kCount);
    std::printf("  %7.1f ms (%.1f ms with RETINP.NDX already right)\n", Median(first), Median(again));

    // Tab into the client field, the last client's identifier typed (a full field moves on and
    // so leaves it), then once more through it unchanged; the time to the next key is the cost.
    std::vector<double> changed, unchanged;
    for (int round = 0; round < 5; ++round) {
        const std::vector<double> times = RunScreen(
            "RETINP", records::ReturnScreen,
            {tab, CharKey('Z'), CharKey('Z'), CharKey('Z'), CharKey('Z'), platform::ExtendedKey(platform::scan::kShiftTab),
             tab, esc, CharKey('N')});
        changed.push_back(times.at(5) - times.at(4));
        unchanged.push_back(times.at(7) - times.at(6));
    }
    std::printf("leaving the client field, median of 5:\n");
    std::printf("  changed (number issued, return-number check, client check): %6.2f ms\n", Median(changed));
    std::printf("  unchanged (number issued):                                  %6.2f ms\n", Median(unchanged));

    // Tab on to the preparer; the last employee's ID typed (full, so the field is left and
    // checked), then back and an ID no employee has (refused); the time to the next key is the cost.
    std::vector<double> taken, refused;
    for (int round = 0; round < 5; ++round) {
        std::vector<platform::BiosKey> keys(9, tab);
        for (const char c : std::string("Z000")) keys.push_back(CharKey(static_cast<uint8_t>(c)));
        keys.push_back(platform::ExtendedKey(platform::scan::kShiftTab));
        for (const char c : std::string("QQQQ")) keys.push_back(CharKey(static_cast<uint8_t>(c)));
        for (const platform::BiosKey k : {esc, esc, CharKey('N')}) keys.push_back(k);
        const std::vector<double> times = RunScreen("RETINP", records::ReturnScreen, keys);
        taken.push_back(times.at(13) - times.at(12));
        refused.push_back(times.at(18) - times.at(17));
    }
    std::printf("leaving the preparer, %d employees, median of 5:\n", kEmployees);
    std::printf("  the last employee's ID:                      %6.2f ms\n", Median(taken));
    std::printf("  an ID no employee has (refused, with the message): %6.2f ms\n", Median(refused));
    return 0;
}
