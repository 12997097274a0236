// Figures for the time-sheet screen over the installation's form library, with 10,000
// employees, 100,000 returns and 1,000,000 time sheets: opening the screen (the employee index
// built, sorted and written as EMPLOY.NDX, the returns indexed by client name, TIMESH.NDX
// written for every time sheet), and the time and processor time of each key while a time sheet
// is typed, the employee, the return and the work code being the last ones their checks reach.
// Usage: timesheets_bench [LIBRARY_DIR] (default: the build tree's library/ folder).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/screen_timing.h"
#include "datafiles/returnfile.h"
#include "formmodel/lebytes.h"
#include "platform/keyboard.h"
#include "records/employees.h"
#include "records/timesheets.h"
#include "records/workcodes.h"
#include "tests/support/scratch.h"

namespace fs = std::filesystem;
using bench::Median, bench::RunScreen;
using platform::CharKey;

namespace {

constexpr int kEmployees = 10000, kReturns = 100000, kSheets = 1000000;

// Four characters of base 36: every number below 36^4 has its own.
std::string Code(int n) {
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string code(4, '0');
    // Digits are filled from the right: 10000 leaves the remainders 28, 25, 7 and 0, so its code
    // is 07PS. The leading zeros stay, so codes compare as text in the same order as their
    // numbers.
    for (int i = 3; i >= 0; --i, n /= 36) code[static_cast<size_t>(i)] = digits[n % 36];
    return code;
}

// One draw per letter and a plain remainder, rather than a library distribution, give the same
// names for the same seed with any standard library.
std::string RandomName(std::mt19937& random, int length) {
    std::string name;
    for (int k = 0; k < length; ++k) name += static_cast<char>('A' + random() % 26);
    return name;
}

void WriteFiles() {
    // The fixed seed makes every run measure the same files. Employees and returns draw from this
    // one generator in turn, so a change to the employee draws changes the return names too.
    std::mt19937 random(kSheets);
    // The employee typed, ZZZZ, is the last in name order: small letters sort after capitals.
    std::string employees;
    for (int i = 1; i <= kEmployees; ++i) {
        // The record starts as blanks of full length, and each replace puts in as many characters
        // as it takes out, so the next record still begins at a multiple of that length.
        std::string record(records::kEmployeeRecordLength, ' ');
        const std::string id = i == kEmployees ? "ZZZZ" : Code(i);
        const std::string name = i == kEmployees ? "zzz last" : RandomName(random, 6 + static_cast<int>(random() % 18));
        record.replace(records::kEmployeeIdAt, 4, id).replace(records::kEmployeeNameAt, name.size(), name);
        // Each slot gets its own rate, 41.0 in slot 1 and 42.0 in slot 2, so no two slots look
        // alike.
        for (int slot = 1; slot <= records::kRateSlotCount; ++slot)
            forms::PutDouble(reinterpret_cast<uint8_t*>(record.data() + records::RateSlotAt(slot)), 40.0 + slot);
        employees += record;
    }
    // The stream is a temporary, so the file is flushed and closed when this statement ends,
    // before a screen reads it. Binary mode keeps bytes of a rate that look like line ends from
    // being translated.
    std::ofstream(records::kEmployeeFile, std::ios::binary | std::ios::trunc) << employees;

    // The return number typed, ZZZZ, belongs to the last return only.
    std::string returns;
    for (int i = 1; i <= kReturns; ++i) {
        std::string record(records::kReturnRecordLength, ' ');
        // The remainder spreads the returns over 5,000 client codes with 20 returns each, while
        // every return draws a client name of its own.
        record.replace(records::kReturnNumberSlot.offset, 4, i == kReturns ? "ZZZZ" : Code(i))
            .replace(records::kReturnClientSlot.offset, 4, Code(i % 5000));
        const std::string name = RandomName(random, 6 + static_cast<int>(random() % 18));
        record.replace(records::kReturnClientNameSlot.offset, name.size(), name);
        returns += record;
    }
    std::ofstream(records::kReturnFile, std::ios::binary | std::ios::trunc) << returns;

    std::string codes;
    // For j = 3 the record is a blank, 03 and 23 letters, 26 characters in all. The fixed 0 means
    // the count has to stay below 10 for all records to have the same length.
    for (int j = 1; j <= records::kWorkCodeCount; ++j) codes += " 0" + std::to_string(j) + std::string(23, 'w');
    std::ofstream(records::kWorkCodeFile, std::ios::binary | std::ios::trunc) << codes;

    std::string sheets;
    sheets.reserve(static_cast<size_t>(kSheets) * records::kTimeSheetRecordLength);
    std::string record(records::kTimeSheetRecordLength, ' ');
    for (int i = 1; i <= kSheets; ++i) {
        // One record is reused: both codes are overwritten in each turn and the rest stays blank.
        // Sheet 1 carries 0002 twice and sheet 1,000,000 wraps round to 0001 twice; each employee
        // code gets 100 sheets and each return code 10.
        record.replace(records::kTimeSheetEmployeeSlot.offset, 4, Code(1 + i % kEmployees))
            .replace(records::kTimeSheetReturnSlot.offset, 4, Code(1 + i % kReturns));
        sheets += record;
    }
    std::ofstream(records::kTimeSheetFile, std::ios::binary | std::ios::trunc) << sheets;
}

}  // namespace

int main(int argc, char** argv) {
    const support::DataDirectory data("timesheets_bench");
    if (!bench::CopyLibrary(argc, argv, data.path(), "timesheets_bench")) return 1;
    WriteFiles();
    const platform::BiosKey esc = CharKey(27), tab = CharKey('\t');

    std::vector<double> first, firstCpu, again, againCpu, cpu;
    for (int round = 0; round < 5; ++round) {
        // With both index files gone, the first run of a round has to write them and the second
        // finds them in place, so the order of the two runs matters. The processor time is taken
        // out after each run because the next one is handed the same vector.
        fs::remove(records::kTimeSheetIndexFileName);
        fs::remove(records::kEmployeeIndexFile);
        first.push_back(RunScreen("TIMESH", records::TimeSheetScreen, {esc}, &cpu).at(0));
        firstCpu.push_back(cpu.at(0));
        again.push_back(RunScreen("TIMESH", records::TimeSheetScreen, {esc}, &cpu).at(0));
        againCpu.push_back(cpu.at(0));
    }
    std::printf("opening the time-sheet screen, %d employees, %d returns, %d time sheets, median of 5:\n",
                kEmployees, kReturns, kSheets);
    std::printf("  TIMESH.NDX and EMPLOY.NDX written:  %7.1f ms (%.1f ms processor time)\n", Median(first),
                Median(firstCpu));
    std::printf("  both already right, left alone:    %7.1f ms (%.1f ms processor time)\n", Median(again),
                Median(againCpu));

    // A whole time sheet typed from field 2: employee, date, return number and work code fill
    // their fields and so leave them; hours, past the rate, expense; F3; Esc.
    std::vector<platform::BiosKey> keys;
    // By position in keys: 0 to 3 employee, 4 to 9 date, 10 to 13 return number, 14 and 15 work
    // code, 16 to 18 hours. The indexes in the table of named keys depend on this text.
    for (const char c : std::string("ZZZZ041594ZZZZ032.5")) keys.push_back(CharKey(static_cast<uint8_t>(c)));
    keys.insert(keys.end(), {tab, tab});
    for (const char c : std::string("12.75")) keys.push_back(CharKey(static_cast<uint8_t>(c)));
    keys.push_back(tab);
    // Taken before F3 is added, so it is the position of F3: 19 characters, two tabs, five
    // characters and a tab put it at 27.
    const size_t save = keys.size();
    keys.push_back(platform::ExtendedKey(platform::scan::kF3));
    keys.push_back(esc);
    struct Named {
        const char* what;
        size_t key;
    };
    const Named named[] = {{"last employee character (employee check over the index)", 3},
                           {"last return-number character (return check over 100,000)", 13},
                           {"last work-code character (work-code check, rate, amount)", 15},
                           {"F3 (the record appended and flushed)", save}};
    // One entry fewer than there are keys, because a key is measured up to the time that follows
    // it and nothing follows the final Esc.
    std::vector<std::vector<double>> wallPerKey(keys.size() - 1), cpuPerKey(keys.size() - 1);
    for (int round = 0; round < 5; ++round) {
        const std::vector<double> times = RunScreen("TIMESH", records::TimeSheetScreen, keys, &cpu);
        // Entry 0 is the opening, so key k costs times[k + 1] - times[k]: the last employee
        // character, key 3, is times[4] - times[3]. Both bounds are needed in case fewer times
        // come back than keys were given.
        for (size_t k = 0; k + 1 < times.size() && k + 1 < keys.size(); ++k) {
            wallPerKey[k].push_back(times[k + 1] - times[k]);
            cpuPerKey[k].push_back(cpu[k + 1] - cpu[k]);
        }
        if (round == 0) {
            // This has to come before the file is cut back below, as the sheet just typed is its
            // last record. The text fields have no terminating null, so the precision in %.4s and
            // %.2s limits what is printed.
            const std::string file = support::ReadFile(records::kTimeSheetFile);
            const std::string added = file.substr(file.size() - records::kTimeSheetRecordLength);
            std::printf("the time sheet typed: employee %.4s, return %.4s, code %.2s, rate %.2f, amount %.2f\n",
                        added.data() + 1, added.data() + 31, added.data() + 66,
                        forms::GetDouble(reinterpret_cast<const uint8_t*>(added.data() + 100)),
                        forms::GetDouble(reinterpret_cast<const uint8_t*>(added.data() + records::kTimeSheetAmountSlot.offset)));
        }
        // Drops the record F3 appended, so that every round starts from the same million sheets.
        fs::resize_file(records::kTimeSheetFile, static_cast<uintmax_t>(kSheets) * records::kTimeSheetRecordLength);
    }
    std::vector<double> plainWall, plainCpu;
    // Four of the 28 measured keys are named, which leaves 24 here; each enters with its own
    // median over the rounds.
    for (size_t k = 0; k < wallPerKey.size(); ++k) {
        bool isNamed = false;
        for (const Named& n : named) isNamed = isNamed || n.key == k;
        if (isNamed) continue;
        plainWall.push_back(Median(wallPerKey[k]));
        plainCpu.push_back(Median(cpuPerKey[k]));
    }
    std::printf("typing a time sheet (%zu keys), medians of 5, time / processor time:\n", keys.size());
    std::printf("  any other key, median:                                      %7.3f / %7.3f ms\n", Median(plainWall),
                Median(plainCpu));
    std::printf("  any other key, slowest:                                     %7.3f / %7.3f ms\n",
                *std::max_element(plainWall.begin(), plainWall.end()), *std::max_element(plainCpu.begin(), plainCpu.end()));
    for (const Named& n : named)
        std::printf("  %-60s%7.3f / %7.3f ms\n", n.what, Median(wallPerKey[n.key]), Median(cpuPerKey[n.key]));
    return 0;
}
