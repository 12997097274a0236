// Every save path of the program, run headless on a copy of the demo office in a child process
// that is stopped before a random one of the changes it makes on disk: half the trials kill it
// (SIGKILL, which keeps every write in the page cache), half cut the power (the file seam then
// drops every write, new name and rename that had not reached the disk) before a change or as
// the program ends. After each stop the program is started once more, as the office would start
// it (after a power cut the power fails again as that start ends), and then the files must be
// sound by the data check, hold whole old or new records, each index its old or its new bytes,
// and an invoice and its billed marks both saved or both not; a power cut after the program
// has ended must have taken none of its saves. VERDIMO_CRASH_TRIALS sets how many trials run
// over all paths together.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/dates.h"
#include "formmodel/lebytes.h"
#include "platform/diskio.h"
#include "platform/files.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "programs/rebuildrun.h"
#include "records/datacheck.h"
#include "forms/savejournal.h"
#include "shell/mainloop.h"
#include "shell/startup.h"
#include "tests/support/scratch.h"

namespace {

namespace fs = std::filesystem;
namespace scan = platform::scan;
using platform::CharKey;
using platform::ExtendedKey;

using Files = std::map<std::string, std::string>;

Files ReadAll(const fs::path& dir) {
    Files files;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file()) files[entry.path().filename().string()] = support::ReadFile(entry.path());
    return files;
}

// What the scripts need to know of the demo office.
struct Office {
    std::string client;          // a live client's identifier
    std::string unbilledReturn;  // a live return with unbilled time
    std::string statusReturn, statusClient, newStatus;
};

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    while (!text.empty() && text.front() == ' ') text.erase(0, 1);
    return text;
}

Office Survey(const Files& files) {
    Office office;
    const std::string& clients = files.at("CLIENT.DB");
    for (size_t at = 0; at + 215 <= clients.size() && office.client.empty(); at += 215)
        if (clients[at] != '!') office.client = Trimmed(clients.substr(at + 3, 4));
    const std::string& returns = files.at("RETINP.DB");
    std::set<std::string> live;
    for (size_t at = 0; at + 113 <= returns.size(); at += 113)
        if (returns[at] != '!') {
            live.insert(Trimmed(returns.substr(at + 1, 4)));
            if (office.statusReturn.empty()) {
                office.statusReturn = Trimmed(returns.substr(at + 1, 4));
                office.statusClient = Trimmed(returns.substr(at + 5, 4));
                office.newStatus = returns[at + 40] == 'F' ? "R" : "F";
            }
        }
    const std::string& sheets = files.at("TIMESH.DB");
    for (size_t at = 0; at + 131 <= sheets.size() && office.unbilledReturn.empty(); at += 131) {
        const std::string line = sheets.substr(at, 131);
        const std::string number = Trimmed(line.substr(31, 4));
        const double amount = forms::GetDouble(reinterpret_cast<const uint8_t*>(line.data() + 122));
        if (line[0] != '!' && line[130] != 'B' && line[66] == '0' && line[67] >= '1' && line[67] <= '8' && amount > 0 &&
            live.contains(number))
            office.unbilledReturn = number;
    }
    return office;
}

// Keys as a person would type them, each after the program has dealt with the one before.
class Keys {
public:
    explicit Keys(platform::HeadlessBackend& backend) : backend_(backend) {}
    void press(platform::BiosKey key) {
        backend_.pause(60);
        backend_.key(key);
    }
    void type(const std::string& text) {
        for (const char c : text) press(CharKey(static_cast<uint8_t>(c)));
    }
    void key(uint8_t code, int times = 1) {
        for (int i = 0; i < times; ++i) press(ExtendedKey(code));
    }
    void click(int row, int column) {
        backend_.pause(60);
        backend_.click(row, column);
    }
    void wait(int ms) { backend_.pause(ms); }
    // Past the opening screen, then the bar's menu `menu` at item `item`, chosen.
    void open(int menu, int item) {
        type("x");
        key(scan::kRight, menu);
        key(scan::kDown, item - 1);
        type("\r");
        wait(200);
    }

private:
    platform::HeadlessBackend& backend_;
};

struct SavePath {
    const char* name;
    std::function<void(Keys&, const Office&)> script;
    std::vector<std::string> changes;  // files an uninterrupted run must change
    bool rebuild = false;              // the rebuild utility rather than TALY15
    std::vector<std::string> together = {};  // files whose change stands or falls as one
    void (*prepare)(Files&) = nullptr;  // the office made ready for the script
};

// The batch's date fields take years of one century: the unprinted invoices are dated in it.
void DateUnprintedInvoices(Files& files) {
    std::string& invoices = files.at("INVINP.DB");
    const int day = console::DateToDays("06-15-1995");
    for (size_t at = 0; at + 262 <= invoices.size(); at += 262)
        if (invoices[at + 261] != 'P') forms::PutInt16(reinterpret_cast<uint8_t*>(invoices.data() + at + 1), static_cast<int16_t>(day));
}

const std::vector<SavePath>& Paths() {
    static const std::vector<SavePath> paths = {
        {"company record",
         [](Keys& k, const Office&) {
             k.open(2, 1);
             k.type("Crash Test Tax");
             k.key(scan::kF3);
             k.type("\x1b");
         },
         {"COMPINF.DBF"}},
        {"code tables",
         [](Keys& k, const Office&) {
             k.open(2, 2);
             k.type("Znet 45");
             k.key(scan::kF3);
             k.type("\x1b");
         },
         {"INVTERM.DB"}},
        {"work codes",
         [](Keys& k, const Office&) {
             k.open(2, 5);
             k.type("Q");
             k.key(scan::kF4);
             k.type("\x1b");
         },
         {"WORKCO.DB"}},
        {"clients and index",
         [](Keys& k, const Office&) {
             k.open(4, 2);
             k.type("\t");
             k.type("Z900");
             k.type("\t\t");
             k.type("Zed, Zoe");
             k.key(scan::kF3);
             k.type("\x1b");
         },
         {"CLIENT.DB", "CLIENT.NDX"}},
        {"returns, counter and notes",
         [](Keys& k, const Office& office) {
             k.open(4, 3);
             k.type("\t");
             k.type(office.client);
             k.type("\t");
             k.type("1040");
             k.type("\t");
             k.type("A");
             k.type("Crash return");
             k.click(15, 10);
             k.wait(200);
             k.type("Papers in the red folder");
             k.key(scan::kF3);
             k.wait(300);
             k.type("\x1b");
         },
         {"RETINP.DB", "RETINP.NOT", "RETNUM.DB"}},
        {"employees and index",
         [](Keys& k, const Office&) {
             k.open(4, 1);
             k.type("Z9");
             k.type("\t");
             k.type("Zimmer, Zack");
             k.key(scan::kF3);
             k.type("\x1b");
         },
         {"EMPLOY.DB", "EMPLOY.NDX"}},
        {"employee renamed",
         [](Keys& k, const Office&) {
             k.open(4, 1);
             k.key(scan::kF5);
             k.type("\r");
             k.type("\t\t");
             k.type("Abbott, Zoe");
             k.key(scan::kF4);
             k.type("\x1b");
         },
         {"EMPLOY.DB"}},
        {"time sheets",
         [](Keys& k, const Office&) {
             k.open(4, 4);
             k.key(scan::kF5);
             k.type("\r");
             k.type("\t");
             k.type("041594");
             k.key(scan::kF5);
             k.type("\r");
             k.type("\t");
             k.type("01");
             k.type("2.5");
             k.key(scan::kF3);
             k.type("\x1b");
         },
         {"TIMESH.DB"}},
        {"invoice and billed marks",
         [](Keys& k, const Office& office) {
             k.open(3, 1);
             k.type("\t");
             k.type(office.unbilledReturn);
             k.type("\t");
             k.wait(200);
             k.key(scan::kF3);
             k.type("\x1b");
         },
         {"INVINP.DB", "TIMESH.DB"}, false, {"INVINP.DB", "TIMESH.DB"}},
        {"change status",
         [](Keys& k, const Office& office) {
             k.open(4, 5);
             k.type(office.statusClient + office.statusReturn + office.newStatus);
             k.type("\t");
             k.key(scan::kF3);
             k.type("\x1b");
         },
         {"STATUSCH.DB", "RETINP.DB"}, false, {"RETINP.DB", "TIMESH.DB"}},
        {"batch print marks",
         [](Keys& k, const Office&) {
             k.open(3, 2);
             k.type("y");
             k.wait(300);
             k.type("01-01-95");
             k.type("12-31-95");
             k.key(scan::kF10);
         },
         {"INVINP.DB"}, false, {}, DateUnprintedInvoices},
        {"rebuild", [](Keys& k, const Office&) { k.wait(100); }, {"TIMESH.DB", "INVINP.DB", "RETINP.DB"}, true},
    };
    return paths;
}

// How a trial stops the program: killed, or the power cut.
enum class Stop { Kill, PowerCut };

// The child's countdown: stopped before the change it reaches zero at.
int changesLeft = 0, changesSeen = 0;
bool cutPower = false;
void CountChange() {
    ++changesSeen;
    if (--changesLeft != 0) return;
    if (cutPower) platform::diskio::PowerCut();
    ::kill(::getpid(), SIGKILL);
}

// Runs the path in a child in the current directory, stopped before change `killAt` (0: never;
// with a power cut the power then fails as the program ends). The changes the child made, or -1
// when it was stopped.
int RunChild(const SavePath& path, const Office& office, int killAt, Stop stop = Stop::Kill) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return -2;
    std::fflush(nullptr);  // the child must not print what the parent has buffered
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        changesLeft = killAt;
        cutPower = stop == Stop::PowerCut;
        if (cutPower) platform::diskio::StartPowerCuts();
        platform::diskio::SetChangeHook(CountChange);
        platform::FakeClock clock;
        platform::HeadlessBackend backend(clock);
        backend.idleLimit = 50;
        platform::MachineScope scope(backend, clock);
        Keys keys(backend);
        path.script(keys, office);
        try {
            if (path.rebuild) {
                programs::RunRebuildProgram();
            } else {
                shell::Taly15 program;
                const char* argv[] = {"TALY15"};
                if (shell::StartUp(program, 1, argv)) shell::RunFromOpeningScreen(program);
            }
        } catch (const platform::ScriptExhausted&) {
        } catch (...) {
            ::_exit(3);
        }
        if (cutPower) platform::diskio::PowerCut();
        (void)!::write(pipeEnds[1], &changesSeen, sizeof changesSeen);
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    int seen = -1;
    if (::read(pipeEnds[0], &seen, sizeof seen) != sizeof seen) seen = -1;
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seen : -2;
}

const SavePath& PathNamed(std::string_view name) {
    return *std::find_if(Paths().begin(), Paths().end(), [&](const SavePath& p) { return p.name == name; });
}

// The program started and left at once, as the office starts it after a crash; false when it
// fails.
bool StartAgain(Stop stop) {
    const SavePath idle{"start", [](Keys& k, const Office&) { k.wait(50); }, {}};
    return RunChild(idle, Office{}, 0, stop) >= 0;
}

bool IsIndex(const std::string& name) { return name.ends_with(".NDX"); }
int RecordLength(const std::string& name) {
    static const std::map<std::string, int> lengths = {
        {"COMPINF.DBF", 115}, {"INVTERM.DB", 37},  {"STATUS.DB", 37},  {"RETTYPE.DB", 18}, {"FORMSEL.DB", 3},
        {"RETNUM.DB", 4},     {"CLIENT.DB", 215},  {"RETINP.DB", 113}, {"TIMESH.DB", 131}, {"INVINP.DB", 262},
        {"EMPLOY.DB", 374},   {"WORKCO.DB", 26},   {"STATUSCH.DB", 12}};
    const auto it = lengths.find(name);
    return it == lengths.end() ? 0 : it->second;
}

// Whether every record of `now` is the same record of `before` or of `after` (a rebuild
// renumbers: there each file is compared whole).
bool RecordsOldOrNew(const std::string& now, const std::string& before, const std::string& after, int length) {
    if (now == before || now == after) return true;
    if (now.size() % length != 0) return false;
    for (size_t at = 0; at < now.size(); at += length) {
        const std::string record = now.substr(at, length);
        if (record != before.substr(std::min(at, before.size()), length) &&
            record != after.substr(std::min(at, after.size()), length))
            return false;
    }
    return true;
}

struct Tally {
    int trials = 0, kills = 0, cuts = 0, filesChecked = 0, problems = 0;
    std::set<int> moments;
    std::vector<std::string> firstProblems;
};

class CrashHarness : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string init = std::string(VERDIMO_PROGRAMS_DIR) + "/verdimo-init --demo '" +
                                 (scratch_.path() / "office").string() + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(init.c_str()), 0);
        support::WriteFile(scratch_.path() / "office" / "TALY15.INI", "sound = off\nprinter = PRINTER.PRN\n");
        office_ = ReadAll(scratch_.path() / "office");
        facts_ = Survey(office_);
        ASSERT_FALSE(facts_.client.empty());
        ASSERT_FALSE(facts_.unbilledReturn.empty());
    }

    // A fresh copy of the office as the current directory.
    void Fresh(const Files& office) {
        fs::current_path(scratch_.path());
        fs::remove_all(scratch_.path() / "trial");
        fs::create_directory(scratch_.path() / "trial");
        for (const auto& [name, bytes] : office) support::WriteFile(scratch_.path() / "trial" / name, bytes);
        fs::current_path(scratch_.path() / "trial");
    }

    // What is wrong with the files after a stop; empty when nothing is. `ended`: the program
    // had ended before the power failed.
    std::vector<std::string> Judge(const SavePath& path, const Files& before, const Files& after, Stop stop, bool ended) {
        std::vector<std::string> wrong;
        if (!StartAgain(stop)) wrong.push_back("the program fails to start again");
        const Files now = ReadAll(".");
        platform::FakeClock clock;
        platform::HeadlessBackend backend(clock);
        platform::MachineScope scope(backend, clock);
        const auto checked = records::CheckDataFiles("TALY15.QSL");
        platform::files().closeAll();
        const auto same = [&](const std::string& name, const Files& state) {
            const auto a = now.find(name), b = state.find(name);
            return (a == now.end() && b == state.end()) ||
                   (a != now.end() && b != state.end() && a->second == b->second);
        };
        for (const records::CheckedFile& file : checked) {
            ++tally_[path.name].filesChecked;
            // An index may lag its records (the screen rewrites it when next opened) when it
            // is the old one or the new one.
            if (IsIndex(file.name) && (same(file.name, before) || same(file.name, after))) continue;
            for (const std::string& problem : file.problems) wrong.push_back(file.name + ": " + problem);
        }
        for (const auto& [name, bytes] : now) {
            const int length = RecordLength(name);
            if (!IsIndex(name) && length == 0) continue;
            const std::string old = before.contains(name) ? before.at(name) : "";
            const std::string next = after.contains(name) ? after.at(name) : "";
            if (IsIndex(name) ? !(same(name, before) || same(name, after))
                              : !RecordsOldOrNew(bytes, old, next, path.rebuild ? static_cast<int>(bytes.size() + 1) : length))
                wrong.push_back(name + ": neither its old nor its new records");
        }
        // What the clerk saw saved stays saved.
        if (ended)
            for (const auto& [name, bytes] : after)
                if (!IsIndex(name) && RecordLength(name) != 0 && !same(name, after))
                    wrong.push_back(name + ": a finished save lost");
        // All as before, or all as after: an invoice never without its billed marks, nor a
        // return's status without its time sheets'.
        std::set<std::string> states;
        for (const std::string& name : path.together)
            states.insert(same(name, before) ? "as before" : same(name, after) ? "as after" : "changed in part");
        if (states.size() > 1 || states.contains("changed in part")) {
            std::string files;
            for (const std::string& name : path.together) files += " " + name;
            wrong.push_back("not saved together:" + files);
        }
        return wrong;
    }

    // Out of the scratch directory before it goes, for the next test.
    void TearDown() override { fs::current_path(fs::temp_directory_path()); }

    // The data check of the current directory, as TALY15-2 --check makes it.
    static std::vector<records::CheckedFile> Check() {
        platform::FakeClock clock;
        platform::HeadlessBackend backend(clock);
        platform::MachineScope scope(backend, clock);
        auto files = records::CheckDataFiles("TALY15.QSL");
        platform::files().closeAll();
        return files;
    }
    static std::vector<std::string> NotesOn(const std::vector<records::CheckedFile>& files, const std::string& name) {
        for (const records::CheckedFile& file : files)
            if (file.name == name) return file.notes;
        return {};
    }

    support::ScratchDirectory scratch_{"crash"};
    Files office_;
    Office facts_;
    std::map<std::string, Tally> tally_;
};

TEST_F(CrashHarness, EverySavePathKilledOrCutOffAtAnyMomentLeavesSoundFiles) {
    const char* wanted = std::getenv("VERDIMO_CRASH_TRIALS");
#if defined(__SANITIZE_ADDRESS__)
    constexpr int kDefaultTrials = 250;  // each trial some six times slower: the suite's time limit holds
#else
    constexpr int kDefaultTrials = 1000;
#endif
    const int trials = wanted ? std::max(1, std::atoi(wanted)) : kDefaultTrials;
    const auto& paths = Paths();
    // Each path once without a kill: how many changes it makes, and the files it leaves.
    std::vector<int> changes;
    std::vector<Files> befores, afters;
    for (const SavePath& path : paths) {
        SCOPED_TRACE(path.name);
        befores.push_back(office_);
        if (path.prepare) path.prepare(befores.back());
        Fresh(befores.back());
        changes.push_back(RunChild(path, facts_, 0));
        afters.push_back(ReadAll("."));
        ASSERT_GT(changes.back(), 0) << "the script saves nothing";
        for (const std::string& name : path.changes)
            EXPECT_TRUE(afters.back()[name] != befores.back()[name]) << name << " is not changed by the script";
    }
    std::mt19937 random(1994);
    for (int trial = 0; trial < trials; ++trial) {
        const size_t p = static_cast<size_t>(trial) % paths.size();
        const SavePath& path = paths[p];
        Tally& tally = tally_[path.name];
        // Every other round over the paths cuts the power; that may also come as the program ends.
        const Stop stop = (static_cast<size_t>(trial) / paths.size()) % 2 == 0 ? Stop::Kill : Stop::PowerCut;
        const int last = stop == Stop::PowerCut ? changes[p] + 1 : changes[p];
        const int killAt = std::uniform_int_distribution<int>(1, last)(random);
        const bool ended = killAt > changes[p];
        Fresh(befores[p]);
        ++tally.trials;
        if (stop == Stop::PowerCut) ++tally.cuts;
        const int ran = RunChild(path, facts_, ended ? 0 : killAt, stop);
        if (ran == -1) ++tally.kills;
        tally.moments.insert(killAt);
        std::vector<std::string> wrong = Judge(path, befores[p], afters[p], stop, ended);
        if (ran == -2) wrong.push_back("the program failed instead of being stopped");
        tally.problems += static_cast<int>(wrong.size());
        const std::string when = stop == Stop::Kill ? "kill before change " + std::to_string(killAt)
                                 : ended            ? "power cut after the program ended"
                                                    : "power cut before change " + std::to_string(killAt);
        for (const std::string& w : wrong)
            if (tally.firstProblems.size() < 3) tally.firstProblems.push_back(when + ": " + w);
    }
    std::printf("%-28s %7s %7s %7s %8s %8s %8s\n", "save path", "trials", "cuts", "stopped", "moments", "files", "problems");
    for (size_t p = 0; p < paths.size(); ++p) {
        const Tally& t = tally_[paths[p].name];
        std::printf("%-28s %7d %7d %7d %4zu/%-3d %8d %8d\n", paths[p].name, t.trials, t.cuts, t.kills, t.moments.size(),
                    changes[p] + 1, t.filesChecked, t.problems);
        for (const std::string& problem : t.firstProblems) std::printf("    %s\n", problem.c_str());
        EXPECT_EQ(t.problems, 0) << paths[p].name;
    }
    fs::current_path(scratch_.path());
}

// One office used only through the programs: every save path in turn, then the rebuild, then a
// restore of the backup taken at the start. After each the check finds the office sound; an
// index that lags its records is a note, until its screen or the rebuild rewrites it.
TEST_F(CrashHarness, EverySavePathTheRebuildAndARestoreLeaveTheOfficeSound) {
    Files office = office_;
    for (const SavePath& path : Paths())
        if (path.prepare) path.prepare(office);
    Fresh(office);
    const fs::path backups = scratch_.path() / "backups";
    fs::create_directory(backups);
    const auto command = [&](const std::string& line) {
        return std::system(("VERDIMO_BACKUP='" + backups.string() + "' '" VERDIMO_PROGRAMS_DIR "/" + line +
                            " </dev/null >/dev/null 2>&1").c_str());
    };
    ASSERT_EQ(command("BUA'"), 0);
    const auto expectSound = [](const std::string& after) {
        const auto files = Check();
        EXPECT_TRUE(records::DataAreSound(files)) << "after " << after << ":\n" << records::DataCheckReport(files);
        return files;
    };
    for (const SavePath& path : Paths()) {
        ASSERT_GE(RunChild(path, facts_, 0), 0) << path.name;
        const auto files = expectSound(path.name);
        const std::string name = path.name;
        if (name == "time sheets") {
            EXPECT_EQ(NotesOn(files, "TIMESH.NDX"),
                      std::vector<std::string>{"1 of the 405 records of TIMESH.DB are not in it yet: TIMESH.NDX is "
                                               "rewritten when Time Sheet opens"});
        }
        if (name == "employee renamed") {
            const auto notes = NotesOn(files, "EMPLOY.NDX");
            ASSERT_EQ(notes.size(), 1u);
            EXPECT_NE(notes[0].find("\"Abbott, Zoe\": EMPLOY.NDX is rewritten when Employees"), std::string::npos) << notes[0];
        }
        if (path.rebuild) {
            for (const char* index : {"TIMESH.NDX", "EMPLOY.NDX"})
                EXPECT_TRUE(NotesOn(files, index).empty()) << index << " is not rewritten by the rebuild";
        }
    }
    ASSERT_EQ(command("REA' --yes"), 0);
    expectSound("the restore");
}

// TALY15-2 run by hand after a crash that stopped an invoice's save half way completes the save
// first, as TALY15's start would: the rebuild then renumbers the completed records, and the
// office ends as if the save had not been stopped. Until then the check calls it a note.
TEST_F(CrashHarness, TheRebuildRunByHandCompletesAStoppedSaveFirst) {
    const SavePath& invoice = PathNamed("invoice and billed marks");
    const SavePath& rebuild = PathNamed("rebuild");
    Fresh(office_);
    ASSERT_GE(RunChild(invoice, facts_, 0), 0);
    ASSERT_GE(RunChild(rebuild, facts_, 0), 0);
    const Files whole = ReadAll(".");
    // The first moment at which the invoice is written and its journal stands.
    bool halfWay = false;
    for (int killAt = 1; killAt < 100 && !halfWay; ++killAt) {
        Fresh(office_);
        ASSERT_EQ(RunChild(invoice, facts_, killAt), -1);
        halfWay = fs::exists(forms::kJournalFile) && support::ReadFile("INVINP.DB") != office_.at("INVINP.DB");
    }
    ASSERT_TRUE(halfWay);
    const auto files = Check();
    EXPECT_TRUE(records::DataAreSound(files)) << records::DataCheckReport(files);
    ASSERT_EQ(NotesOn(files, forms::kJournalFile).size(), 1u) << records::DataCheckReport(files);
    EXPECT_NE(NotesOn(files, forms::kJournalFile)[0].find("completes it when it next starts"), std::string::npos);

    ASSERT_GE(RunChild(rebuild, facts_, 0), 0);
    EXPECT_FALSE(fs::exists(forms::kJournalFile));
    for (const char* name : {"INVINP.DB", "TIMESH.DB", "EMPLOY.NDX"}) EXPECT_EQ(support::ReadFile(name), whole.at(name)) << name;
    EXPECT_TRUE(records::DataAreSound(Check()));
}

}  // namespace
