// Figures for the client screen over the installation's form library: opening it with 10,000 and
// 100,000 clients (all names different, and one name in ten repeated), and adding one client to
// 100,000 (the record flushed, the index sorted, CLIENT.NDX replaced and flushed). The name index
// sort alone is timed too. Usage: clients_bench [LIBRARY_DIR] (default: the build tree's
// library/ folder).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/screen_timing.h"
#include "formmodel/lebytes.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/settings.h"
#include "records/clients.h"
#include "tests/support/scratch.h"

namespace fs = std::filesystem;
using platform::CharKey;
using platform::ExtendedKey;
using bench::Clock, bench::Median, bench::Milliseconds, bench::RunScreen;

namespace {

// Appends letters drawn from the caller's generator, so a name depends on how many draws came
// before it. The length is 6 to 23: a draw of 20 gives 20 % 18 = 2 and so 8 letters. Nothing
// compares names with each other; they differ by odds, since even six letters allow 52^6, about 20
// billion.
std::string RandomName(std::mt19937& random) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::string name;
    const int length = 6 + static_cast<int>(random() % 18);
    for (int i = 0; i < length; ++i) name += letters[random() % 52];
    return name;
}

// The seed comes from the two arguments alone (10000 or 10001 for 10,000 clients), so a repeated
// call writes the same file and the rounds stay comparable.
void WriteClients(int count, bool repeated) {
    std::mt19937 random(static_cast<unsigned>(count) + (repeated ? 1 : 0));
    std::vector<std::string> names;
    std::string file;
    file.reserve(static_cast<size_t>(count) * records::kClientRecordLength);
    for (int i = 0; i < count; ++i) {
        std::string record(records::kClientRecordLength, ' ');
        // These offsets count bytes from 0. Left as spaces, each pair would read as the integer
        // 8224 (0x2020).
        for (const int offset : {1, 34, 71, 189}) forms::PutInt16(reinterpret_cast<uint8_t*>(&record[offset]), -32767);
        // The remainder keeps the ID to four characters, at offsets 3 to 6. Client 12345 gets
        // "2345", so among 100,000 clients each ID occurs ten times.
        const std::string id = std::to_string(i % 10000);
        record.replace(3, id.size(), id);
        // Clients 10, 20, 30 and so on take a name from those already listed, repeats included, so
        // one name can occur more than twice. Client 0 has no earlier name to take, and a
        // remainder by the empty list's size would divide by zero.
        names.push_back(repeated && i > 0 && i % 10 == 0 ? names[random() % names.size()] : RandomName(random));
        // As many characters are replaced as are put in, so the record keeps its length. The
        // longest name, 23 letters, ends at offset 30, short of the integer at 34.
        record.replace(8, names.back().size(), names.back());
        record.replace(211, 4, std::string(4, '\0'));
        file += record;
    }
    // The unnamed stream is closed at the end of this statement, so the file is complete before a
    // screen opens it.
    std::ofstream("CLIENT.DB", std::ios::binary | std::ios::trunc) << file;
    // An index left from an earlier call would belong to other names; without one, the next
    // opening has to build it.
    fs::remove("CLIENT.NDX");
    fs::remove("CLIENT.NOT");
}

}  // namespace

int main(int argc, char** argv) {
    const support::DataDirectory data("clients_bench");
    if (!bench::CopyLibrary(argc, argv, data.path(), "clients_bench")) return 1;
    const platform::BiosKey esc = CharKey(27);
    std::printf("opening the client screen (index read, sorted, written, name list), median of 5:\n");
    for (const int count : {10000, 100000}) {
        for (const bool repeated : {false, true}) {
            WriteClients(count, repeated);
            std::vector<double> first, again;
            for (int round = 0; round < 5; ++round) {
                // The two runs below depend on this order: the first finds no index and writes it,
                // the second finds the one just written.
                fs::remove("CLIENT.NDX");
                first.push_back(RunScreen("CLIENT", records::ClientScreen, {esc}).at(0));
                again.push_back(RunScreen("CLIENT", records::ClientScreen, {esc}).at(0));  // the index file already in order
            }
            std::printf("  %6d clients, %-28s %7.1f ms (%.1f ms with CLIENT.NDX already right)\n", count,
                        repeated ? "one name in ten repeated:" : "all names different:", Median(first), Median(again));
        }
    }

    std::printf("adding one client to 100,000 (record and index flushed), median of 5:\n");
    for (const bool repeated : {false, true}) {
        std::vector<double> adds;
        for (int round = 0; round < 5; ++round) {
            // The add below leaves one record more, so the file is written afresh to start each
            // round at 100,000.
            WriteClients(100000, repeated);
            // An untimed opening, which leaves CLIENT.NDX in place so that the timed run does not
            // have to make it.
            RunScreen("CLIENT", records::ClientScreen, {esc});
            std::vector<platform::BiosKey> keys = {CharKey('\t'), CharKey('Q'), CharKey('9'), CharKey('\t'), CharKey('\t')};
            for (const char c : std::string("Quincy, Ann")) keys.push_back(CharKey(static_cast<uint8_t>(c)));
            keys.push_back(ExtendedKey(platform::scan::kF3));
            keys.push_back(esc);
            const std::vector<double> times = RunScreen("CLIENT", records::ClientScreen, keys);
            // The last two keys are F3 and Esc, so the difference is the time from the save key
            // until the screen takes its next key. Opening and typing fall outside it.
            adds.push_back(times.at(times.size() - 1) - times.at(times.size() - 2));
        }
        std::printf("  %-28s %7.1f ms\n", repeated ? "one name in ten repeated:" : "all names different:", Median(adds));
    }

    std::printf("the index sort alone, 100,000 entries, median of 5:\n");
    for (const bool repeated : {false, true}) {
        WriteClients(100000, repeated);
        platform::files().open(1, "CLIENT.DB", platform::FileMode::Random, records::kClientRecordLength);
        const std::vector<records::IndexEntry> entries =
            records::ReadIndexEntries(1, records::kClientRecordLength, 100000, records::kClientIndexSource);
        platform::files().close(1);
        std::vector<double> sorts;
        for (int round = 0; round < 5; ++round) {
            // The sort works in place, so each round gets an unsorted copy, made before the clock
            // starts. Sorting the same vector again would time input already in order.
            std::vector<records::IndexEntry> copy = entries;
            const Clock::time_point start = Clock::now();
            records::IndexSort(copy);
            sorts.push_back(Milliseconds(Clock::now() - start));
        }
        std::printf("  %-28s %7.1f ms\n", repeated ? "one name in ten repeated:" : "all names different:", Median(sorts));
    }
    return 0;
}
