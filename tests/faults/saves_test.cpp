// Every save of the program under a failing disk. The whole program runs headless over the
// installation's form library: past the opening screen, through the menu to the screen, the
// save, and back. The save is run again and again with its first, second, third ... write,
// flush or rename failing (a full disk, an I/O error, a write stopped half way by a full disk),
// until a run meets no failure. After each failed save every data file must be exactly as it was
// before the save or exactly as a save that went through leaves it, all of them the same way;
// the error form that says what failed must have been shown, and the main screen must take the
// next key.
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "formmodel/lebytes.h"
#include "platform/diskio.h"
#include "platform/errors.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "shell/mainloop.h"
#include "tests/support/datadir.h"

namespace {

namespace scan = platform::scan;
namespace faults = platform::faults;
using Files = std::map<std::string, std::string>;
using Step = std::function<void(platform::HeadlessBackend&)>;

const std::filesystem::path kLibraryDir = VERDIMO_LIBRARY_DIR;

// Keys as a person types them, each after the program has dealt with the one before. The keys
// between saving() and saved() make the save: the fault is armed just before the first of them.
class Script {
public:
    void key(uint8_t scanCode) { add([=](auto& b) { b.key(platform::ExtendedKey(scanCode)); }); }
    void type(const std::string& text) {
        for (const char c : text) add([=](auto& b) { b.key(platform::CharKey(static_cast<uint8_t>(c))); });
    }
    void tab() { type("\t"); }
    void esc() { type("\x1b"); }
    void click(int row, int column) { add([=](auto& b) { b.click(row, column); }); }
    // A message answered with a button's key; the button flashes before the next key.
    void answer(char button) {
        type(std::string(1, button));
        add([](auto& b) { b.pause(400); });
    }
    // Item `item` of menu `menu` of the bar, from the main screen as it stands after start-up.
    void open(int menu, int item) {
        for (int i = 0; i < menu; ++i) key(scan::kRight);
        for (int i = 1; i < item; ++i) key(scan::kDown);
        type("\r");
    }
    void saving() { part_ = &saveKeys; }
    void saved() { part_ = &rest; }
    void save(uint8_t scanCode) {
        saving();
        key(scanCode);
        saved();
    }

    std::vector<Step> head, saveKeys, rest;

private:
    void add(Step step) {
        part_->push_back([](auto& b) { b.pause(50); });
        part_->push_back(std::move(step));
    }
    std::vector<Step>* part_ = &head;
};

// The data directory's files but the library, the settings and what went to the printer.
Files DataFiles() {
    Files files;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        if (name == "TALY15.QSL" || name == "TALY15.QFL" || name == "TALY15.INI" || name == "PRINTER.PRN") continue;
        files[name] = support::ReadFile(name);
    }
    return files;
}

// Runs the head of the script, then arms the fault and runs the save key and what follows.
class SaveBackend : public platform::HeadlessBackend {
public:
    using HeadlessBackend::HeadlessBackend;
    bool pumpInput(platform::Machine& machine, int timeoutMs) override {
        if (!tail.empty() && scriptDone() && machine.keyboard.empty()) {
            beforeSave = DataFiles();
            if (arm) arm();
            for (const Step& step : tail) step(*this);
            tail.clear();
        }
        const bool arrived = HeadlessBackend::pumpInput(machine, timeoutMs);
        if (arrived && errorScreen.empty()) {
            std::string screen = ScreenText(machine);
            if (screen.find("ERCODE.DBF") != std::string::npos) errorScreen = std::move(screen);
        }
        return arrived;
    }
    std::vector<Step> tail;
    std::function<void()> arm;
    Files beforeSave;
    std::string errorScreen;  // as the first error form showed it
};

struct Outcome {
    Files before, after;
    std::string errorScreen;
    bool fired = false;
    std::string screen;
};

// One run of the program on the script, with the fault armed as the save's keys begin. After a
// failed save the error form takes the next key instead of the rest of the script.
Outcome RunProgram(const Script& script, const std::function<void()>& arm) {
    platform::FakeClock clock;
    SaveBackend backend(clock);
    platform::MachineScope scope(backend, clock);
    backend.idleLimit = 50;
    backend.key(platform::CharKey('k'));  // past the opening screen
    for (const Step& step : script.head) step(backend);
    Script ending;
    if (arm) ending.answer('\r');  // the error form's OK
    ending.click(1, 6);              // a key more at the main screen: its first menu opens
    backend.tail = script.saveKeys;
    if (!arm) backend.tail.insert(backend.tail.end(), script.rest.begin(), script.rest.end());
    backend.tail.insert(backend.tail.end(), ending.head.begin(), ending.head.end());
    backend.arm = arm;
    shell::Taly15 program;
    const char* argv[] = {"TALY15"};
    EXPECT_TRUE(shell::StartUp(program, 1, argv));
    EXPECT_THROW(shell::RunFromOpeningScreen(program), platform::ScriptExhausted);
    Outcome outcome{backend.beforeSave, DataFiles(), backend.errorScreen, faults::Fired(),
                    platform::HeadlessBackend::ScreenText(scope.get())};
    faults::Clear();
    return outcome;
}

// One save path: the office's files before, and the keys from the main screen to the screen,
// its save and back to the main screen.
struct SavePath {
    const char* name;
    Files files;
    std::function<void(Script&)> keys;
    // Files whose records may each be as before or as after on their own (a batch stopped part
    // way leaves the invoices printed so far marked).
    std::map<std::string, int> byRecord = {};
};

// --- records as the office's files hold them ---------------------------------------------------

// A record of blanks with texts put in at their offsets.
std::string Record(size_t length, std::initializer_list<std::pair<size_t, std::string>> fields) {
    std::string record(length, ' ');
    for (const auto& [offset, text] : fields) record.replace(offset, text.size(), text);
    return record;
}

std::string Money(double value) {
    std::string bytes(8, '\0');
    forms::PutDouble(reinterpret_cast<uint8_t*>(bytes.data()), value);
    return bytes;
}

std::string Day(int16_t day) {
    std::string bytes(2, '\0');
    forms::PutInt16(reinterpret_cast<uint8_t*>(bytes.data()), day);
    return bytes;
}

std::string Code(char code, const std::string& text, size_t length) { return Record(length, {{1, std::string{code} + text}}); }
std::string Company(const std::string& name) { return Record(115, {{0, name}}); }
std::string Client(const std::string& id, const std::string& name) { return Record(215, {{3, id}, {8, name}}); }
std::string Employee(const std::string& id, const std::string& name) { return Record(374, {{1, id}, {7, name}}); }
std::string WorkCodes() {
    std::string file;
    for (char c = '1'; c <= '8'; ++c) file += Record(26, {{1, std::string("0") + c + "Work " + c}});
    return file;
}
std::string Return(const std::string& number, const std::string& client, const std::string& name) {
    return Record(113, {{1, number}, {5, client}, {9, name}, {40, "A"}, {41, "1040 with schedules"}});
}
std::string Sheet(const std::string& number, const std::string& code, double amount) {
    return Record(131, {{1, "E1"}, {31, number}, {35, "C001"}, {66, code}, {122, Money(amount)}});
}
// An invoice of the return, dated `day`, not yet printed.
std::string Invoice(const std::string& number, int16_t day) {
    return Record(262, {{1, Day(day)}, {3, number}, {7, "C001"}, {11, "Smith, Anna"}, {70, Money(120)}, {114, Money(120)}});
}

// The office of the practice-record screens: a client, a return of that client with its time,
// an employee and the work codes.
Files Office() {
    return {{"CLIENT.DB", Client("C001", "Smith, Anna")},
            {"RETINP.DB", Return("0001", "C001", "Smith, Anna")},
            {"RETNUM.DB", "0001"},
            {"EMPLOY.DB", Employee("E1", "Jones, Mary")},
            {"WORKCO.DB", WorkCodes()},
            {"STATUS.DB", Code('D', "Done", 37)},
            {"TIMESH.DB", Sheet("0001", "01", 40) + Sheet("0001", "03", 5) + Sheet("0002", "01", 9) +
                              Sheet("0001", "02", 25)}};
}

// On the client screen: an identifier, the kind left empty, a name.
void TypeClient(Script& s) {
    s.tab();
    s.type("AD1");
    s.tab();
    s.tab();
    s.type("Adams, Ann");
}

std::vector<SavePath> SavePaths() {
    return {
        {"company information", {{"COMPINF.DBF", Company("Old Name")}},
         [](Script& s) {
             s.open(2, 1);
             s.type("New");
             s.save(scan::kF3);
             s.esc();
         }},
        {"invoice terms added", {{"INVTERM.DB", Code('N', "net 30 days", 37)}},
         [](Script& s) {
             s.open(2, 2);
             s.type("Ccash");
             s.save(scan::kF3);
             s.esc();
         }},
        {"status code replaced", {{"STATUS.DB", Code('A', "waiting", 37) + Code('B', "in work", 37)}},
         [](Script& s) {
             s.open(2, 3);
             s.key(scan::kF6);
             s.type("C");
             s.save(scan::kF4);
             s.esc();
         }},
        {"return type deleted", {{"RETTYPE.DB", Code('1', "040 single", 18) + Code('9', "90 exempt", 18)}},
         [](Script& s) {
             s.open(2, 4);
             s.key(scan::kF6);
             s.saving();
             s.key(scan::kF7);
             s.answer('y');
             s.saved();
             s.esc();
         }},
        {"work code written", {{"WORKCO.DB", WorkCodes()}},
         [](Script& s) {
             s.open(2, 5);
             s.key(scan::kF6);
             s.type("X9Extra work");
             s.save(scan::kF4);
             s.esc();
             s.answer('n');
         }},
        {"employee added with the index", Office(),
         [](Script& s) {
             s.open(4, 1);
             s.type("N1");
             s.tab();
             s.tab();
             s.type("Newman, Ned");
             s.save(scan::kF3);
             s.esc();
         }},
        {"client added with the index and notes", Office(),
         [](Script& s) {
             s.open(4, 2);
             TypeClient(s);
             s.click(17, 4);
             s.type("Prefers mail.");
             s.saving();
             s.click(21, 22);
             s.saved();
             s.esc();
         }},
        {"first client of the office", {},
         [](Script& s) {
             s.open(4, 2);
             TypeClient(s);
             s.save(scan::kF3);
             s.esc();
         }},
        {"client added on leaving, when asked", Office(),
         [](Script& s) {
             s.open(4, 2);
             TypeClient(s);
             s.esc();
             s.saving();
             s.answer('y');  // SAVENOW
             s.saved();
         }},
        {"client replaced with longer notes", Office(),
         [](Script& s) {
             s.open(4, 2);
             TypeClient(s);
             s.click(17, 4);
             s.type("Prefers mail.");
             s.click(21, 22);
             s.key(scan::kF5);
             s.type("\r");
             s.click(17, 4);
             s.key(scan::kEnd);
             s.type(" Calls after six on weekdays.");
             s.saving();
             s.click(21, 29);
             s.saved();
             s.esc();
         }},
        {"client deleted", Office(),
         [](Script& s) {
             s.open(4, 2);
             s.key(scan::kF5);
             s.type("\r");
             s.saving();
             s.key(scan::kF7);
             s.answer('y');
             s.saved();
             s.esc();
         }},
        {"employee found and saved again with the index", Office(),
         [](Script& s) {
             s.open(4, 1);
             s.key(scan::kF5);
             s.type("\r");
             s.tab();
             s.tab();
             s.type("Jonas, Mary");
             s.save(scan::kF3);
             s.esc();
         }},
        {"return added with the counter and notes", Office(),
         [](Script& s) {
             s.open(4, 3);
             s.tab();
             s.type("C001");
             s.click(15, 4);
             s.type("Waiting for the W-2.");
             s.saving();
             s.click(21, 22);
             s.saved();
             s.esc();
         }},
        {"return replaced with its notes", Office(),
         [](Script& s) {
             s.open(4, 3);
             s.key(scan::kF6);
             s.click(8, 19);
             s.type("1040 and state");
             s.click(15, 4);
             s.type("Extension filed.");
             s.saving();
             s.click(21, 29);
             s.saved();
             s.esc();
         }},
        {"time sheet added", Office(),
         [](Script& s) {
             s.open(4, 4);
             s.type("E1");
             s.tab();
             s.tab();
             s.type("0001");
             s.type("01");
             s.type("2");
             s.tab();
             s.save(scan::kF3);
             s.esc();
         }},
        {"invoice saved with its billed marks", Office(),
         [](Script& s) {
             s.open(3, 1);
             s.tab();
             s.type("0001");
             s.save(scan::kF3);
             s.esc();
             s.answer('n');
         }},
        {"invoice printed, then saved with its billed marks", Office(),
         [](Script& s) {
             s.open(3, 1);
             s.tab();
             s.type("0001");
             s.save(scan::kF10);
             s.esc();
             s.answer('n');
         }},
        {"invoice deleted", [] {
             Files files = Office();
             files["INVINP.DB"] = Invoice("0001", 4750) + Invoice("0002", 4700);
             return files;
         }(),
         [](Script& s) {
             s.open(3, 1);
             s.key(scan::kF6);
             s.saving();
             s.key(scan::kF7);
             s.answer('y');
             s.saved();
             s.esc();
         }},
        {"set up forms", {{"FORMSEL.DB", "P  "}},
         [](Script& s) {
             s.open(1, 5);
             s.tab();
             s.type(" ");
             s.tab();
             s.save(scan::kF3);
             s.esc();
         }},
        {"next return number", {{"RETNUM.DB", "0099"}},
         [](Script& s) {
             s.open(4, 6);
             s.type("0100");
             s.save(scan::kF3);
             s.esc();
         }},
        {"change status: the return and its time sheets", Office(),
         [](Script& s) {
             s.open(4, 5);
             s.type("C001");
             s.type("0001");
             s.saving();
             s.type("D");  // leaving the status field gives it
             s.saved();
             s.esc();
             s.answer('n');
         }},
        {"change status: the record of the change", Office(),
         [](Script& s) {
             s.open(4, 5);
             s.type("C001");
             s.type("0001");
             s.type("D");
             s.save(scan::kF3);
             s.esc();
         }},
        {"batch print marks", [] {
             Files files = Office();
             files["INVINP.DB"] = Invoice("0001", 4750) + Invoice("0002", 4700) + Invoice("0003", 4760);
             return files;
         }(),
         [](Script& s) {
             s.open(3, 2);
             s.answer('y');
             s.type("010193");
             s.type("013193");
             s.save(scan::kF10);
         },
         {{"INVINP.DB", 262}}},
    };
}

class SavesUnderFaults : public support::DataDirTest {
protected:
    void SetUp() override {
        DataDirTest::SetUp();
        for (const char* name : {"TALY15.QSL", "TALY15.QFL"}) std::filesystem::copy_file(kLibraryDir / name, name);
        WriteFile("TALY15.INI", "sound = off\n");
    }

    void reset(const Files& files) {
        for (const auto& [name, bytes] : DataFiles()) std::filesystem::remove(name);
        for (const auto& [name, bytes] : files) WriteFile(name, bytes);
    }
};

std::optional<std::string> Find(const Files& files, const std::string& name) {
    const auto it = files.find(name);
    return it == files.end() ? std::nullopt : std::optional(it->second);
}

// Record by record: each as before or as after.
bool EachRecordBeforeOrAfter(const std::optional<std::string>& now, const std::optional<std::string>& before,
                             const std::optional<std::string>& after, size_t length) {
    if (!now || !before || !after || now->size() != before->size() || before->size() != after->size()) return false;
    for (size_t at = 0; at < now->size(); at += length)
        if (now->compare(at, length, *before, at, length) != 0 && now->compare(at, length, *after, at, length) != 0)
            return false;
    return true;
}

// The files after a failed save: each as before or as after, and all of them the same way, with
// the failure logged once.
void CheckFiles(const SavePath& path, Files now, const Outcome& clean, const std::string& where) {
    const auto log = now.find("ERCODE.DBF");
    EXPECT_TRUE(log != now.end() && log->second.size() == 25) << where << ": not logged once";
    if (log != now.end()) now.erase(log);
    std::set<std::string> names;
    for (const Files* files : std::initializer_list<const Files*>{&now, &clean.before, &clean.after})
        for (const auto& [name, bytes] : *files) names.insert(name);
    std::string kept, lost;
    for (const std::string& name : names) {
        const auto state = Find(now, name), before = Find(clean.before, name), after = Find(clean.after, name);
        const auto byRecord = path.byRecord.find(name);
        if (byRecord != path.byRecord.end()) {
            EXPECT_TRUE(EachRecordBeforeOrAfter(state, before, after, static_cast<size_t>(byRecord->second)))
                << where << ": " << name << " holds a record neither as before nor as after";
        } else if (state != before && state != after) {
            ADD_FAILURE() << where << ": " << name << " is neither as before nor as after";
        } else if (before != after) {
            (state == after ? kept : lost) += " " + name;
        }
    }
    EXPECT_TRUE(kept.empty() || lost.empty()) << where << ": saved" << kept << " but not" << lost;
}

struct Failure {
    faults::Call call;
    faults::Kind kind;
    const char* text;
};
constexpr Failure kFailures[] = {
    {faults::Call::Write, faults::Kind::DiskFull, "write, disk full"},
    {faults::Call::Write, faults::Kind::IoError, "write, I/O error"},
    {faults::Call::Write, faults::Kind::ShortWrite, "write stopped half way, disk full"},
    {faults::Call::Sync, faults::Kind::DiskFull, "flush, disk full"},
    {faults::Call::Sync, faults::Kind::IoError, "flush, I/O error"},
    {faults::Call::Rename, faults::Kind::DiskFull, "rename, disk full"},
    {faults::Call::Rename, faults::Kind::IoError, "rename, I/O error"},
};

// The error form says what failed: the title of the form for the code logged, never the one of an
// unexpected error.
void CheckErrorForm(const Outcome& run, const std::string& where) {
    ASSERT_NE(run.errorScreen, "") << where << ": no error form";
    EXPECT_EQ(run.errorScreen.find("Unexpected Error"), std::string::npos) << where << "\n" << run.errorScreen;
    const auto log = run.after.find("ERCODE.DBF");
    if (log == run.after.end() || log->second.size() < 25) return;
    const std::string code = log->second.substr(22, 3);
    // A batch that stopped says in its own words which invoice and why.
    const bool batchStopped = run.errorScreen.find("did not print:") != std::string::npos;
    for (const auto& [logged, title, cause] : {std::tuple{" 61", "Disk Full", "disk is full"},
                                               std::tuple{" 57", "Disk Error", "input/output error"}})
        if (code == logged) {
            EXPECT_NE(run.errorScreen.find(batchStopped ? cause : title), std::string::npos) << where << "\n" << run.errorScreen;
        }
}

TEST_F(SavesUnderFaults, EveryFailingWriteFlushOrRenameLeavesTheFilesAsBeforeOrAfterAndTheProgramGoesOn) {
    int total = 0;
    for (const SavePath& path : SavePaths()) {
        SCOPED_TRACE(path.name);
        Script script;
        path.keys(script);
        reset(path.files);
        const Outcome clean = RunProgram(script, nullptr);
        ASSERT_EQ(clean.errorScreen, "");
        ASSERT_NE(clean.before, clean.after) << "the save changed nothing\n" << clean.screen;
        ASSERT_NE(clean.screen.find("Backup Data Files"), std::string::npos) << clean.screen;
        std::map<faults::Call, int> points;  // the save's calls of each kind
        int cases = 0;
        for (const Failure& failure : kFailures) {
            for (int nth = 1;; ++nth) {
                reset(path.files);
                const Outcome run = RunProgram(script, [&] { faults::Fail(failure.call, nth, failure.kind); });
                if (!run.fired) break;
                ++cases;
                points[failure.call] = std::max(points[failure.call], nth);
                const std::string where = std::string(failure.text) + " at call " + std::to_string(nth);
                EXPECT_EQ(run.before, clean.before) << where;
                CheckErrorForm(run, where);
                EXPECT_NE(run.screen.find("Backup Data Files"), std::string::npos) << where << "\n" << run.screen;
                CheckFiles(path, run.after, clean, where);
            }
        }
        EXPECT_GT(cases, 0);
        total += cases;
        std::cout << path.name << ": " << points[faults::Call::Write] << " writes, " << points[faults::Call::Sync]
                  << " flushes, " << points[faults::Call::Rename] << " renames; " << cases << " failed saves\n";
    }
    std::cout << total << " failed saves in all\n";
}

}  // namespace
