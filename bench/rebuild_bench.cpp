// Figures for TALY15-2: one million time-sheet records (a tenth of them deleted) rebuilt with no
// new layout and with one, against cp of the same file in the same run, in a scratch directory.
// The machine is headless but keeps real time, so the rebuild looks at the keys and shows its
// counter as often as on a terminal. Each figure is the median of three runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/headless.h"
#include "rebuild/rebuild.h"
#include "tests/support/scratch.h"

namespace {

struct Field {
    int length, type;
    std::string name;
};

void AppendWord(std::string& out, int value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

std::string LayoutFile(const std::vector<Field>& fields) {
    int length = 1;
    for (const Field& f : fields) length += f.length;
    std::string file(7, '\0');
    AppendWord(file, static_cast<int>(fields.size()));
    AppendWord(file, length);
    file.resize(7 + 40, '\0');
    for (const Field& f : fields) {
        std::string entry(40, '\0');
        entry[8] = static_cast<char>(f.length);
        entry[10] = static_cast<char>(f.type);
        std::string name = f.name;
        name.resize(8, ' ');
        entry.replace(24, 8, name);
        file += entry;
    }
    return file;
}

// The time sheet's fields: 131-byte records.
const std::vector<Field> kTimeSheet = {
    {4, 2, "EMPLOYEE"}, {24, 1, "EMPNAME"}, {2, 6, "WORKED"}, {4, 2, "RETNUM"},   {4, 1, "CLIENT"},
    {27, 1, "CLINAME"}, {2, 2, "WORKCODE"}, {23, 1, "WORKDESC"}, {1, 1, "STATUS"}, {8, 5, "HOURS"},
    {8, 10, "RATE"},    {8, 10, "EXPENSE"}, {6, 1, "REFER"},    {8, 10, "AMOUNT"}, {1, 1, "BILLED"}};
// A new layout: a longer name, hours as a single, the reference as a number, a new date field.
const std::vector<Field> kNewTimeSheet = {
    {4, 2, "EMPLOYEE"}, {30, 1, "EMPNAME"}, {2, 6, "WORKED"}, {4, 2, "RETNUM"},   {4, 1, "CLIENT"},
    {27, 1, "CLINAME"}, {2, 2, "WORKCODE"}, {23, 1, "WORKDESC"}, {1, 1, "STATUS"}, {4, 4, "HOURS"},
    {8, 10, "RATE"},    {8, 10, "EXPENSE"}, {2, 3, "REFER"},    {8, 10, "AMOUNT"}, {1, 1, "BILLED"},
    {2, 6, "CHECKED"}};

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double Timed(const std::string& command) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "rebuild_bench: %s failed\n", command.c_str());
    return Seconds(start);
}

double Rebuild() {
    const auto start = std::chrono::steady_clock::now();
    if (rebuild::RunRebuild() != 0) std::fprintf(stderr, "rebuild_bench: the rebuild did not finish\n");
    return Seconds(start);
}

}  // namespace

int main() {
    const support::DataDirectory data("rebuild_bench");
    constexpr int kRecords = 1000000;
    {
        std::string record(131, 'x');
        std::string file;
        file.reserve(static_cast<size_t>(kRecords) * record.size());
        for (int n = 0; n < kRecords; ++n) {
            record[0] = n % 10 == 0 ? '!' : ' ';
            std::memcpy(record.data() + 1, &n, sizeof n);
            file += record;
        }
        support::WriteFile("ORIGINAL.DB", file);
    }
    for (const char* base : {"INVINP", "RETINP", "EMPLOY"}) support::WriteFile(std::string(base) + ".AFF", LayoutFile({{1, 1, "A"}}));
    support::WriteFile("TIMESH.AFF", LayoutFile(kTimeSheet));

    platform::FakeClock fake;
    platform::HeadlessBackend backend(fake);
    platform::SystemClock clock;
    platform::MachineScope scope(backend, clock);

    Timed("cp ORIGINAL.DB WARM.DB");  // the file in the page cache for everyone
    // Each figure is the median of three, every run starting with nothing left to write back.
    const auto median = [](auto run) {
        double times[3];
        for (double& t : times) {
            Timed("sync");
            t = run();
        }
        std::sort(times, times + 3);
        return times[1];
    };
    const double cp = median([] { return Timed("cp ORIGINAL.DB COPY.DB"); });
    const double cpSync = median([] { return Timed("cp ORIGINAL.DB COPY.DB && sync COPY.DB"); });
    const double plain = median([] {
        Timed("cp ORIGINAL.DB TIMESH.DB && sync");
        return Rebuild();
    });
    const double converting = median([] {
        Timed("cp ORIGINAL.DB TIMESH.DB && sync");
        support::WriteFile("TIMESH.AFF", LayoutFile(kTimeSheet));
        support::WriteFile("TIMESH.NEW", LayoutFile(kNewTimeSheet));
        return Rebuild();
    });

    const double megabytes = 131.0 * kRecords / 1e6;
    std::printf("rebuild of %d time-sheet records (%.0f MB, a tenth deleted), the rebuilt file flushed to disk:\n",
                kRecords, megabytes);
    std::printf("  cp of the same file          %7.3f s\n", cp);
    std::printf("  cp, then the copy flushed    %7.3f s  (the rebuild flushes its file before the swap)\n", cpSync);
    std::printf("  rebuild, no new layout       %7.3f s  %.2f x cp  %.2f x cp with flush\n", plain, plain / cp,
                plain / cpSync);
    std::printf("  rebuild, converting          %7.3f s  %.2f x cp  %.2f x cp with flush\n", converting,
                converting / cp, converting / cpSync);
    return 0;
}
