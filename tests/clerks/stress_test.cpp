// Several clerks on one office at once: N headless TALY15, each in a process of its own on one
// data directory, pick save paths at random (new clients and employees, some with identifiers
// another clerk may take at the same moment; new returns; time-sheet lines; invoices over the
// same returns; clients renamed and deleted under each other's hands; status changes) for a
// while, and some are killed at random and started again. Afterwards: the data check finds the
// office sound, every client and time-sheet line the clerks wrote is whole, no client or
// employee identifier and no return number is there twice, the client index names every
// client, and each return's invoices bill exactly the time marked billed, once. Meanwhile the data
// check runs over and over between the saves, and must find the office sound every time.
// VERDIMO_STRESS_SECONDS sets how long each round runs (2 s by default).
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formmodel/lebytes.h"
#include "platform/dirlock.h"
#include "platform/files.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/savelock.h"
#include "records/datacheck.h"
#include "shell/mainloop.h"
#include "shell/startup.h"
#include "tests/support/scratch.h"

namespace {

namespace fs = std::filesystem;
namespace scan = platform::scan;
using platform::CharKey;
using platform::ExtendedKey;
using Clock = std::chrono::steady_clock;

constexpr int kClientLength = 215, kEmployeeLength = 374, kReturnLength = 113, kSheetLength = 131,
              kInvoiceLength = 262;

std::string Trimmed(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    return std::string(text);
}

// The records of a file, each `length` bytes.
std::vector<std::string> Records(const std::string& name, int length) {
    const std::string bytes = fs::exists(name) ? support::ReadFile(name) : "";
    std::vector<std::string> records;
    for (size_t at = 0; at + static_cast<size_t>(length) <= bytes.size(); at += static_cast<size_t>(length))
        records.push_back(bytes.substr(at, static_cast<size_t>(length)));
    return records;
}
bool Live(const std::string& record) { return !record.empty() && record[0] != '!'; }

// What the clerks need to know of the office they start on.
struct Office {
    std::vector<std::string> clients;  // live clients' identifiers
    std::vector<std::string> returns;  // live returns: number and client
    std::vector<std::pair<std::string, std::string>> returnClients;
};

Office Survey() {
    Office office;
    for (const std::string& client : Records("CLIENT.DB", kClientLength))
        if (Live(client)) office.clients.push_back(Trimmed(client.substr(3, 4)));
    for (const std::string& ret : Records("RETINP.DB", kReturnLength))
        if (Live(ret)) office.returnClients.emplace_back(Trimmed(ret.substr(1, 4)), Trimmed(ret.substr(5, 4)));
    for (const auto& [number, client] : office.returnClients) office.returns.push_back(number);
    return office;
}

// A clerk at work: a headless back end that looks at the screen whenever the program waits for a
// key and has none, and types what a clerk would next. From the main screen it takes a save path
// at random; a message is answered with Enter, a question to delete with Yes and any other with
// No, and a form is left with Esc. Every save key is counted into `saves` (a byte each).
class Clerk : public platform::HeadlessBackend {
public:
    Clerk(platform::FakeClock& clock, int clerk, unsigned seed, const Office& office, Clock::time_point until, int saves)
        : HeadlessBackend(clock), clerk_(clerk), random_(seed), office_(office), until_(until), saves_(saves) {}

    bool pumpInput(platform::Machine& machine, int timeoutMs) override {
        if (scriptDone() && timeoutMs > 0) next(machine);
        return HeadlessBackend::pumpInput(machine, timeoutMs);
    }

private:
    // Acts once the screen (but for the clock's row) has stood still for a moment: the program
    // is waiting for a key.
    void next(const platform::Machine& machine) {
        std::vector<platform::Cell> shown;
        for (int row = 0; row < machine.video.rows(); ++row)
            if (row != 23)
                for (int column = 0; column < machine.video.columns(); ++column) shown.push_back(machine.video.at(row, column));
        if (shown != seen_) {
            seen_ = std::move(shown);
            pause(20);
            return;
        }
        const std::string top = RowText(machine, 1);
        if (top.find("File Maintance") != std::string::npos) {
            if (Clock::now() > until_) ::_exit(0);  // at rest: every save it made is on disk
            startPath();
        } else if (Dialog(machine)) {
            const std::string screen = ScreenText(machine);
            if (screen.find("Delete Record") != std::string::npos) type("y");
            else if (screen.find("Yes") != std::string::npos) type("n");
            else type("\r");
        } else {
            type("\x1b");
        }
        seen_.clear();
    }

    // A message or question box: its buttons are black (or red) on grey.
    static bool Dialog(const platform::Machine& machine) {
        for (int row = 1; row < machine.video.rows() - 1; ++row)
            for (int column = 0; column < machine.video.columns(); ++column) {
                const uint8_t attribute = platform::CellAttr(machine.video.at(row, column));
                if (attribute == 0x70 || attribute == 0x74) return true;
            }
        return false;
    }

    void press(platform::BiosKey key) {
        pause(30);
        HeadlessBackend::key(key);
    }
    void type(const std::string& text) {
        for (const char c : text) press(CharKey(static_cast<uint8_t>(c)));
    }
    void key(uint8_t code, int times = 1) {
        for (int i = 0; i < times; ++i) press(ExtendedKey(code));
    }
    void save(uint8_t code) {
        key(code);
        if (::write(saves_, "s", 1) != 1) ::_exit(4);
    }
    // The bar's menu `menu`, item `item`, from the main screen with or without a box open.
    void open(int menu, int item) {
        type("\x1b\x1b");
        key(scan::kRight, menu);
        key(scan::kDown, item - 1);
        type("\r");
    }
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    template <typename List>
    const auto& any(const List& list) {
        return list[static_cast<size_t>(below(static_cast<int>(list.size())))];
    }
    // An identifier of this clerk's own, or, one time in three, one of a few that every clerk
    // tries, so that two clerks add the same one at the same moment.
    std::string identifier(char kind) {
        if (below(3) == 0) return std::string(1, kind) + "S" + std::to_string(below(4));
        return std::string(1, kind) + static_cast<char>('A' + clerk_) + std::to_string(++made_ % 100);
    }

    void startPath() {
        ++paths_;
        switch (below(8)) {
            case 0: {  // a new client, named after its identifier
                const std::string id = identifier('Q');
                open(4, 2);
                type("\t" + id + "\t\t" + "Clerk " + id);
                save(scan::kF3);
                break;
            }
            case 1: {  // a new employee
                open(4, 1);
                type(identifier('E') + "\t" + "Staff " + std::to_string(clerk_));
                save(scan::kF3);
                break;
            }
            case 2: {  // a new return: its number from the counter
                open(4, 3);
                type("\t" + any(office_.clients) + "\t1040\tA" + "Return by clerk " + std::to_string(clerk_));
                save(scan::kF3);
                break;
            }
            case 3: {  // a time-sheet line on a return
                open(4, 4);
                key(scan::kF5);
                key(scan::kDown, below(4));
                type("\r\t010527");
                key(scan::kF5);
                key(scan::kDown, below(20));
                type("\r\t01" + std::to_string(1 + below(4)) + ".5");
                save(scan::kF3);
                break;
            }
            case 4: {  // an invoice over a return's unbilled time, a return others bill too
                open(3, 1);
                type("\t" + office_.returns[static_cast<size_t>(below(std::min<int>(6, static_cast<int>(office_.returns.size()))))] + "\t");
                save(scan::kF3);
                break;
            }
            case 5: {  // a client renamed
                open(4, 2);
                key(scan::kF5);
                key(scan::kDown, below(6));
                type("\r\t\t\tRenamed by " + std::to_string(clerk_) + " " + std::to_string(paths_ % 100));
                save(scan::kF4);
                break;
            }
            case 6: {  // a client deleted
                open(4, 2);
                key(scan::kF5);
                key(scan::kDown, 6 + below(30));
                type("\r");
                save(scan::kF7);
                break;
            }
            case 7: {  // a return's status changed
                const auto& [number, client] = any(office_.returnClients);
                open(4, 5);
                type(client + number + (below(2) == 0 ? "F" : "R") + "\t");
                save(scan::kF3);
                break;
            }
        }
    }

    int clerk_;
    std::mt19937 random_;
    const Office& office_;
    Clock::time_point until_;
    int saves_;
    std::vector<platform::Cell> seen_;
    int made_ = 0, paths_ = 0;
};

// A clerk's TALY15 in a process of its own, until `until`; its process.
pid_t StartClerk(int clerk, unsigned seed, const Office& office, Clock::time_point until, int saves) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    std::string problem;
    if (platform::LockDataDirectory(platform::DirectoryUse::Shared, "TALY15", problem) != platform::LockResult::Taken)
        ::_exit(5);
    platform::FakeClock clock;
    Clerk backend(clock, clerk, seed, office, until, saves);
    platform::MachineScope scope(backend, clock);
    try {
        shell::Taly15 program;
        const char* argv[] = {"TALY15"};
        if (shell::StartUp(program, 1, argv)) shell::RunFromOpeningScreen(program);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "clerk %d: %s\n", clerk, e.what());
        ::_exit(3);
    } catch (...) {
        ::_exit(3);
    }
    ::_exit(0);
}

// The data check as TALY15-2 --check makes it, between the clerks' saves, over and over until
// `until`: how many checks ran and how many of them found the office unsound, down the pipe.
pid_t StartChecker(Clock::time_point until, int out) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    platform::WatchDataDirectory();
    platform::FakeClock clock;
    platform::HeadlessBackend backend(clock);
    platform::MachineScope scope(backend, clock);
    int counts[2] = {0, 0};  // checks, unsound ones
    while (Clock::now() < until) {
        std::vector<records::CheckedFile> files;
        platform::ReadBetweenSaves([&] { files = records::CheckDataFiles("TALY15.QSL"); });
        platform::files().closeAll();
        ++counts[0];
        if (!records::DataAreSound(files)) {
            ++counts[1];
            const std::string report = records::DataCheckReport(files);
            std::fprintf(stderr, "an unsound check between saves:\n%s\n", report.c_str());
        }
    }
    if (::write(out, counts, sizeof counts) != sizeof counts) ::_exit(2);
    ::_exit(0);
}

struct Tally {
    int trials = 0, kills = 0, saves = 0, hung = 0, checks = 0;
    std::map<std::string, long> added;  // records by file
    std::vector<std::string> problems;
};

// The files after a round, as the office must find them.
std::vector<std::string> Judge(const std::map<std::string, std::vector<std::string>>& before) {
    std::vector<std::string> wrong;
    {
        platform::FakeClock clock;
        platform::HeadlessBackend backend(clock);
        platform::MachineScope scope(backend, clock);
        const auto files = records::CheckDataFiles("TALY15.QSL");
        platform::files().closeAll();
        for (const records::CheckedFile& file : files)
            for (const std::string& problem : file.problems) wrong.push_back("data check: " + file.name + ": " + problem);
    }
    const auto once = [&](const std::string& name, int length, size_t at, size_t width, const char* what) {
        std::map<std::string, int> seen;
        for (const std::string& record : Records(name, length)) ++seen[Trimmed(record.substr(at, width))];
        for (const auto& [id, times] : seen)
            if (times > 1 && !id.empty()) wrong.push_back(what + (" " + id) + " is there " + std::to_string(times) + " times");
    };
    once("CLIENT.DB", kClientLength, 3, 4, "client");
    once("EMPLOY.DB", kEmployeeLength, 1, 4, "employee");
    once("RETINP.DB", kReturnLength, 1, 4, "return");

    // Whole records: a client a clerk added carries its identifier in its name, and keeps it
    // until renamed.
    const std::vector<std::string> clients = Records("CLIENT.DB", kClientLength);
    for (size_t i = before.at("CLIENT.DB").size(); i < clients.size(); ++i) {
        const std::string id = Trimmed(clients[i].substr(3, 4)), name = Trimmed(clients[i].substr(8, 26));
        if (name != "Clerk " + id && name.rfind("Renamed by ", 0) != 0)
            wrong.push_back("client record " + std::to_string(i + 1) + " is not one a save wrote: " + id + " " + name);
    }
    // The index names every client.
    const std::string index = fs::exists("CLIENT.NDX") ? support::ReadFile("CLIENT.NDX") : "";
    std::set<int32_t> indexed;
    for (size_t at = 0; at + 34 <= index.size(); at += 34)
        indexed.insert(forms::GetInt32(reinterpret_cast<const uint8_t*>(index.data() + at)));
    for (size_t i = 0; i < clients.size(); ++i)
        if (!indexed.contains(static_cast<int32_t>(i + 1)))
            wrong.push_back("CLIENT.NDX does not name client record " + std::to_string(i + 1));

    // Each return's live invoices bill what its lines marked billed come to.
    std::map<std::string, double> invoiced, billed;
    for (const std::string& invoice : Records("INVINP.DB", kInvoiceLength))
        if (Live(invoice))
            invoiced[Trimmed(invoice.substr(3, 4))] += forms::GetDouble(reinterpret_cast<const uint8_t*>(invoice.data() + 70));
    for (const std::string& line : Records("TIMESH.DB", kSheetLength))
        if (Live(line) && line[130] == 'B')
            billed[Trimmed(line.substr(31, 4))] += forms::GetDouble(reinterpret_cast<const uint8_t*>(line.data() + 122));
    std::set<std::string> numbers;
    for (const auto& [number, amount] : invoiced) numbers.insert(number);
    for (const auto& [number, amount] : billed) numbers.insert(number);
    for (const std::string& number : numbers)
        if (std::fabs(invoiced[number] - billed[number]) > 0.005)
            wrong.push_back("return " + number + ": invoiced " + std::to_string(invoiced[number]) + ", billed " +
                            std::to_string(billed[number]));
    return wrong;
}

class Clerks : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string init = std::string(VERDIMO_PROGRAMS_DIR) + "/verdimo-init --demo '" + office_.string() +
                                 "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(init.c_str()), 0);
        support::WriteFile(office_ / "TALY15.INI", "sound = off\nprinter = PRINTER.PRN\n");
        fs::current_path(office_);
    }
    void TearDown() override { fs::current_path(fs::temp_directory_path()); }

    // N clerks for `seconds`, one killed and replaced every so often.
    Tally Round(int clerks, double seconds, unsigned seed) {
        Tally tally;
        const Office office = Survey();
        std::map<std::string, std::vector<std::string>> before;
        before["CLIENT.DB"] = Records("CLIENT.DB", kClientLength);
        const std::map<std::string, int> lengths = {{"CLIENT.DB", kClientLength}, {"EMPLOY.DB", kEmployeeLength},
                                                    {"RETINP.DB", kReturnLength}, {"TIMESH.DB", kSheetLength},
                                                    {"INVINP.DB", kInvoiceLength}};
        for (const auto& [name, length] : lengths) tally.added[name] = -static_cast<long>(Records(name, length).size());
        int saves[2];
        EXPECT_EQ(::pipe2(saves, O_NONBLOCK), 0);
        std::mt19937 random(seed);
        const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        int checked[2];
        EXPECT_EQ(::pipe(checked), 0);
        const pid_t checker = StartChecker(until, checked[1]);
        ::close(checked[1]);
        std::vector<pid_t> running;
        for (int c = 0; c < clerks; ++c) {
            running.push_back(StartClerk(c, random(), office, until, saves[1]));
            ++tally.trials;
        }
        const auto drain = [&] {
            char bytes[4096];
            for (ssize_t n; (n = ::read(saves[0], bytes, sizeof bytes)) > 0;) tally.saves += static_cast<int>(n);
        };
        const auto failed = [&](int status) {
            if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
                tally.problems.push_back("a clerk's program failed (status " + std::to_string(WEXITSTATUS(status)) + ")");
            else if (WIFSIGNALED(status))
                tally.problems.push_back("a clerk's program died of signal " + std::to_string(WTERMSIG(status)));
        };
        while (Clock::now() < until) {
            ::usleep(std::uniform_int_distribution<int>(50'000, 300'000)(random));
            drain();
            if (Clock::now() >= until) break;
            // One that ended before its time failed; it starts again, as a clerk would start it.
            for (size_t c = 0; c < running.size(); ++c) {
                int status = 0;
                if (::waitpid(running[c], &status, WNOHANG) != running[c]) continue;
                failed(status);
                running[c] = StartClerk(static_cast<int>(c), random(), office, until, saves[1]);
                ++tally.trials;
            }
            const size_t victim = static_cast<size_t>(std::uniform_int_distribution<int>(0, clerks - 1)(random));
            ::kill(running[victim], SIGKILL);
            ::waitpid(running[victim], nullptr, 0);
            ++tally.kills;
            running[victim] = StartClerk(static_cast<int>(victim), random(), office, until, saves[1]);
            ++tally.trials;
        }
        // The clerks end at the main screen once the time is up; one that does not is hung.
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        for (const pid_t pid : running) {
            int status = 0;
            while (::waitpid(pid, &status, WNOHANG) == 0) {
                drain();
                if (Clock::now() > deadline) {
                    ::kill(pid, SIGKILL);
                    ++tally.hung;
                }
                ::usleep(10'000);
            }
            if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) failed(status);
        }
        int counts[2] = {0, 0};
        if (::read(checked[0], counts, sizeof counts) != sizeof counts) tally.problems.push_back("the data check failed");
        ::close(checked[0]);
        ::waitpid(checker, nullptr, 0);
        tally.checks = counts[0];
        if (counts[1] > 0)
            tally.problems.push_back(std::to_string(counts[1]) + " of " + std::to_string(counts[0]) +
                                     " data checks between saves found the office unsound");
        // One more start completes what a killed clerk's journal holds.
        const pid_t last = StartClerk(0, 0, office, Clock::now(), saves[1]);
        ::waitpid(last, nullptr, 0);
        drain();
        ::close(saves[0]);
        ::close(saves[1]);
        for (const std::string& problem : Judge(before)) tally.problems.push_back(problem);
        for (const auto& [name, length] : lengths) tally.added[name] += static_cast<long>(Records(name, length).size());
        if (tally.hung > 0) tally.problems.push_back(std::to_string(tally.hung) + " clerks hung");
        return tally;
    }

    support::ScratchDirectory scratch_{"clerks"};
    const fs::path office_ = scratch_.path() / "office";
};

TEST_F(Clerks, SeveralClerksSavingAtOnceLoseNothingAndIssueNothingTwice) {
    const char* wanted = std::getenv("VERDIMO_STRESS_SECONDS");
    const double seconds = wanted ? std::max(0.5, std::atof(wanted)) : 2.0;
    std::printf("%7s %7s %7s %7s %7s %9s   %s\n", "clerks", "trials", "saves", "kills", "checks", "problems",
                "records added");
    for (const int clerks : {2, 4, 8}) {
        fs::current_path(scratch_.path());
        fs::remove_all(office_);
        SetUp();
        const Tally tally = Round(clerks, seconds, static_cast<unsigned>(clerks));
        std::string added;
        for (const auto& [name, count] : tally.added) added += " " + name + " " + std::to_string(count);
        std::printf("%7d %7d %7d %7d %7d %9zu  %s\n", clerks, tally.trials, tally.saves, tally.kills, tally.checks,
                    tally.problems.size(), added.c_str());
        for (size_t i = 0; i < std::min<size_t>(tally.problems.size(), 8); ++i)
            std::printf("    %s\n", tally.problems[i].c_str());
        EXPECT_TRUE(tally.problems.empty()) << clerks << " clerks";
        EXPECT_GT(tally.saves, clerks) << "the clerks saved next to nothing";
    }
}

}  // namespace
