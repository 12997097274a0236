// Figures for the employee screen over the installation's form library: opening it with 10,000
// employees (the index built, sorted, EMPLOY.NDX written, the name list), finding one of them,
// and saving a found employee in place (record and index flushed). Usage: employees_bench
// [LIBRARY_DIR] (default: the build tree's library/ folder).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/screen_timing.h"
#include "formmodel/lebytes.h"
#include "platform/keyboard.h"
#include "records/employees.h"
#include "records/workcodes.h"
#include "tests/support/scratch.h"

namespace fs = std::filesystem;
using platform::CharKey;
using platform::ExtendedKey;
using bench::Median, bench::RunScreen;

namespace {

// With 10,000 employees the IDs run from "0" to "9999", all different and at most four characters
// long.
constexpr int kEmployees = 10000;

// Builds the whole file in memory and writes it once. The seed is fixed for each of the two cases,
// so every run of the program measures the same employees.
void WriteEmployees(bool repeated) {
    std::mt19937 random(repeated ? 2 : 1);
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::vector<std::string> names;
    std::string file;
    file.reserve(static_cast<size_t>(kEmployees) * records::kEmployeeRecordLength);
    for (int i = 0; i < kEmployees; ++i) {
        std::string record(records::kEmployeeRecordLength, ' ');
        // Binary integers go over the blanks here, as spaces would read as the number 8224.
        for (const int offset : {5, 90, 92}) forms::PutInt16(reinterpret_cast<uint8_t*>(&record[offset]), -32767);
        const std::string id = std::to_string(i);
        record.replace(records::kEmployeeIdAt, id.size(), id);
        std::string name;
        // Every tenth employee after the first takes an earlier name: 999 of the 10,000, from
        // number 10 to number 9990. The test for i > 0 keeps the draw away from an empty list.
        if (repeated && i > 0 && i % 10 == 0) {
            name = names[random() % names.size()];
        } else {
            const int length = 6 + static_cast<int>(random() % 18);
            for (int k = 0; k < length; ++k) name += letters[random() % 52];
        }
        // Repeated names join the list too, which makes them likelier to be drawn again.
        names.push_back(name);
        record.replace(records::kEmployeeNameAt, name.size(), name);
        // Slots count from 1, and each gets its own rate: slot 1 holds 21.0, slot 3 holds 23.0.
        for (int slot = 1; slot <= records::kRateSlotCount; ++slot)
            forms::PutDouble(reinterpret_cast<uint8_t*>(&record[records::RateSlotAt(slot)]), 20.0 + slot);
        file += record;
    }
    std::ofstream("EMPLOY.DB", std::ios::binary | std::ios::trunc) << file;
    // The old index goes with the old records, as its entries would not match the new names.
    fs::remove(records::kEmployeeIndexFile);
}

// Each entry is a blank, a 0 and the number, then a text padded with 23 spaces and cut back to 23
// characters. For j = 1 that is " 01" and "Work 1" with 17 spaces, 26 characters in all. Entries
// follow each other with no separator, so equal lengths matter; they hold while j has one digit.
void WriteWorkCodes() {
    std::string file;
    for (int j = 1; j <= records::kWorkCodeCount; ++j)
        file += " 0" + std::to_string(j) + ("Work " + std::to_string(j) + std::string(23, ' ')).substr(0, 23);
    std::ofstream(records::kWorkCodeFile, std::ios::binary | std::ios::trunc) << file;
}

}  // namespace

int main(int argc, char** argv) {
    const support::DataDirectory data("employees_bench");
    if (!bench::CopyLibrary(argc, argv, data.path(), "employees_bench")) return 1;
    WriteWorkCodes();
    const platform::BiosKey esc = CharKey(27), enter = CharKey('\r'), f3 = ExtendedKey(platform::scan::kF3),
                            f5 = ExtendedKey(platform::scan::kF5);
    std::printf("the employee screen with %d employees, median of 5:\n", kEmployees);
    for (const bool repeated : {false, true}) {
        // Written once for all five rounds, since the save in each round is made in place and adds
        // no record.
        WriteEmployees(repeated);
        std::vector<double> first, again, list, find, save;
        for (int round = 0; round < 5; ++round) {
            // Removed in each round so that the first opening builds the index; the second opening
            // and the keyed run then find it on disk.
            fs::remove(records::kEmployeeIndexFile);
            first.push_back(RunScreen("EMPLOY", records::EmployeeScreen, {esc}).at(0));
            again.push_back(RunScreen("EMPLOY", records::EmployeeScreen, {esc}).at(0));
            // F5, the list's first entry taken, F3: times at F5, Enter, F3 and Esc.
            const std::vector<double> times = RunScreen("EMPLOY", records::EmployeeScreen, {f5, enter, f3, esc});
            // Each figure is the gap between two neighbouring key times, so the opening before F5
            // is left out. Times of 40, 41, 43 and 90 ms would give 1 ms for the list, 2 ms for
            // the find and 47 ms for the save.
            list.push_back(times.at(1) - times.at(0));
            find.push_back(times.at(2) - times.at(1));
            save.push_back(times.at(3) - times.at(2));
        }
        std::printf("  %s\n", repeated ? "one name in ten repeated:" : "all names different:");
        std::printf("    opening             %7.2f ms (%.2f ms with EMPLOY.NDX already right)\n", Median(first),
                    Median(again));
        std::printf("    F5, the list shown  %7.2f ms\n", Median(list));
        std::printf("    one taken from it   %7.2f ms (read and put on the form)\n", Median(find));
        std::printf("    saved in place      %7.2f ms (record written, index sorted and replaced, flushed)\n",
                    Median(save));
    }
    return 0;
}
