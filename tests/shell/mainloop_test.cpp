#include "shell/mainloop.h"

#include <cstdlib>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "forms/savejournal.h"
#include "shell/errorhandler.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/scratch.h"

namespace shell {
namespace {

using platform::CharKey;
using platform::ExtendedKey;
using testing::FrameRow;
using Frame = std::vector<platform::Cell>;
namespace scan = platform::scan;

using scan::kF3, scan::kF4, scan::kF6, scan::kF7;

// The whole program from the opening screen on, over the shell's small library, on a machine
// that keeps the screen as it was before each scripted event.
class MainLoopTest : public testing::ShellTest {
protected:
    MainLoopTest() : observed(fakeClock), observedScope(observed, fakeClock), m(observedScope.get()) {
        observed.idleLimit = 50;
    }
    void SetUp() override {
        ShellTest::SetUp();
        BuildShellLibrary();
    }

    static constexpr int kGapMs = 50;

    int run() {
        Taly15 program;
        const char* argv[] = {"TALY15"};
        if (!StartUp(program, 1, argv)) return -99;
        return RunFromOpeningScreen(program);
    }
    // Runs until the script is used up, leaving the program where it stands.
    void runToEnd() { EXPECT_THROW(run(), platform::ScriptExhausted); }

    // Each key arrives once the program has dealt with the one before and waits for input, so
    // that frame i is the screen that key i found: dealing with a key takes a poll or two of
    // 10 ms, the gap is five.
    void press(platform::BiosKey k, bool withAlt = false) {
        gap();
        observed.key(k, withAlt);
    }
    void key(uint8_t scanCode) { press(ExtendedKey(scanCode)); }
    void type(const char* text) {
        for (; *text; ++text) press(CharKey(static_cast<uint8_t>(*text)));
    }
    void esc() { press(CharKey(27)); }
    // Enter on a message's button: the button flashes for a tick or two, and the next key waits.
    void answer() {
        press(CharKey('\r'));
        wait(300);
    }
    // Time passing before the next key (a pause of the script is delivered like an event, so
    // pauses are joined).
    void wait(int milliseconds) { nextGapMs_ += milliseconds; }
    void gap() {
        observed.pause(nextGapMs_);
        nextGapMs_ = kGapMs;
    }
    void alt(char letter) { press(ExtendedKey(scan::AltLetterScan(letter)), true); }
    void click(int row, int column) {
        gap();
        observed.click(row, column);
    }
    // Past the opening screen, then menu 2 ("Default Information") open at item 1.
    void toDefaultInformation() {
        type("k");
        key(scan::kRight);
        key(scan::kRight);
    }
    void chooseInvoiceTerms() {
        toDefaultInformation();
        key(scan::kDown);
        type("\r");
    }
    // Quit Program from wherever the bar stands: a click on the "File Maintance" title, then Q.
    void quit() {
        click(1, 6);
        type("Q\r");
    }

    const Frame& frame(size_t i) const { return observed.frames.at(i); }
    Frame now() const { return {m.video.cells().begin(), m.video.cells().end()}; }

    int nextGapMs_ = kGapMs;
    platform::FakeClock fakeClock;
    testing::ObservedBackend observed;
    platform::MachineScope observedScope;
    platform::Machine& m;
};

TEST_F(MainLoopTest, OpeningScreenThenTheMainScreenWithARunningClock) {
    type("k");
    key(scan::kRight);
    wait(3000);
    key(scan::kLeft);
    runToEnd();
    // Before the first key: the opening form alone.
    EXPECT_EQ(FrameRow(frame(0), 5), std::string(80, '.'));
    EXPECT_EQ(FrameRow(frame(0), 1), std::string(80, '.'));
    // The main screen: bar, background forms, date and time, company panel.
    const std::string bar = FrameRow(frame(1), 1);
    EXPECT_EQ(bar.substr(1, 1), "\xF0");
    EXPECT_EQ(bar.substr(4, 14), "File Maintance");
    EXPECT_EQ(bar.substr(20, 19), "Default Information");
    EXPECT_EQ(bar.substr(58, 7), "Reports");
    EXPECT_EQ(FrameRow(frame(1), 2).substr(1, 4), "cccc");
    EXPECT_EQ(FrameRow(frame(1), 20).substr(59, 4), "pppp");
    EXPECT_EQ(FrameRow(frame(1), 24).substr(4, 10), "12-22-2026");
    EXPECT_EQ(FrameRow(frame(1), 24).substr(68, 8), "09:00:00");
    EXPECT_EQ(platform::CellAttr(frame(1)[23 * 80 + 4]), 0x4E);
    EXPECT_EQ(platform::CellAttr(frame(1)[23 * 80 + 68]), 0x4E);
    EXPECT_EQ(FrameRow(frame(1), 16).substr(29, 20), "Company Information.");  // no company saved yet
    EXPECT_EQ(platform::CellAttr(frame(1)[9 * 80 + 30]), 0x1F);
    // Three seconds later the clock has moved on, and nothing else has.
    const std::string later = FrameRow(frame(2), 24).substr(68, 8);
    EXPECT_GE(later, "09:00:02");
    EXPECT_LE(later, "09:00:03");
    EXPECT_EQ(FrameRow(frame(2), 1), FrameRow(frame(1), 1).substr(0, 80));
}

TEST_F(MainLoopTest, EntriesAreChosenWithArrowsLettersAltAndTheMouse) {
    chooseInvoiceTerms();  // arrows and Enter
    esc();
    type("S\r");  // a letter moves to "Status Codes"
    esc();
    alt('R');  // Alt+R picks "Return Type File" and chooses it
    esc();
    click(3, 25);  // "Company Information"
    esc();         // event 13: the company form is on the screen
    runToEnd();
    EXPECT_EQ(platform::CellAttr(frame(13)[3 * 80 + 50]), 0x70);
    EXPECT_EQ(platform::CellAttr(frame(12)[3 * 80 + 50]), 0x17);
    // Each form screen creates its record file; the main screen's panel makes COMPINF.DBF anyway,
    // so the company form shows by its field texts.
    for (const char* file : {"INVTERM.DB", "STATUS.DB", "RETTYPE.DB"}) EXPECT_TRUE(platform::DataFileExists(file)) << file;
}

TEST_F(MainLoopTest, EscInTheBarAndInAReportMenuRunsNothing) {
    toDefaultInformation();
    esc();              // the box closes, the bar stands on the triple bar
    key(scan::kLeft);   // "Reports"
    type("\r");         // its employee reports
    esc();
    key(scan::kLeft);
    key(scan::kLeft);
    key(scan::kLeft);  // back on "Default Information"
    type("\r");
    esc();
    runToEnd();
    std::vector<std::string> dataFiles;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        if (entry.path().extension() != ".QSL" && entry.path().extension() != ".QFL") dataFiles.push_back(entry.path().filename());
    EXPECT_EQ(dataFiles, std::vector<std::string>{"COMPINF.DBF"});
}

// Esc, a click beside the box and the right button close an open box and run nothing: the
// screen is the main screen as it first showed, and the bar goes on from there.
TEST_F(MainLoopTest, EscClosesTheBoxAndLeavesTheBarAsFirstDrawn) {
    type("k");
    key(scan::kRight);  // event 1: the main screen; "File Maintance" opens
    esc();              // event 2
    key(scan::kLeft);   // event 3: "Reports" opens
    click(12, 40);      // events 4 and 5: beside the box
    key(scan::kRight);  // event 6: "File Maintance" opens again
    key(scan::kDown);   // event 7
    gap();
    observed.mouseButton(1, true, 5, 40);  // events 8 and 9: the right button
    observed.mouseButton(1, false, 5, 40);
    key(scan::kDown);  // event 10: nothing to move on the triple bar
    runToEnd();
    const Frame& mainScreen = frame(1);
    EXPECT_NE(frame(2), mainScreen);
    EXPECT_EQ(frame(3), mainScreen);
    EXPECT_NE(frame(4), mainScreen);
    EXPECT_EQ(frame(6), mainScreen);
    EXPECT_EQ(frame(7), frame(2));
    EXPECT_EQ(frame(10), mainScreen);
    EXPECT_EQ(observed.suspends, 0);
}

TEST_F(MainLoopTest, AReportMenuAndShellToDosGiveTheScreenBack) {
    setenv("SHELL", "/bin/true", 1);
    type("k");
    key(scan::kLeft);  // "Reports", its first entry highlighted
    type("\r");        // event 2: the employee reports open
    esc();              // event 3: left; the bar is built afresh
    key(scan::kRight);  // event 4
    key(scan::kRight);  // "File Maintance"
    type("S");          // "Shell To Dos........"
    type("\r");         // event 7
    key(scan::kLeft);   // event 8
    runToEnd();
    EXPECT_NE(frame(3), frame(2));
    EXPECT_EQ(frame(4), frame(2));
    // After a command the bar draws its box again over the restored screen: the characters are
    // the same, only the blanks beside entries the highlight has passed take the frame colour.
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(FrameRow(frame(8), r), FrameRow(frame(7), r)) << r;
    EXPECT_EQ(observed.suspends, 1);
    EXPECT_EQ(observed.resumes, 1);
}

TEST_F(MainLoopTest, AfterEachActionTheScreenIsWhatItWasBefore) {
    chooseInvoiceTerms();  // Enter is event 4
    type("Nnet 30");
    key(kF3);
    esc();
    key(scan::kLeft);   // event 14: the screen after the action
    key(scan::kRight);  // "Company Information" highlighted
    type("\r");        // event 16
    esc();
    key(scan::kLeft);  // event 18: after it, with the panel drawn again
    runToEnd();
    EXPECT_EQ(frame(14), frame(4));
    EXPECT_EQ(frame(18), frame(16));
    EXPECT_NE(frame(17), frame(16));
}

TEST_F(MainLoopTest, CompanyInformationIsSavedAndShownOnThePanel) {
    toDefaultInformation();
    type("\r");
    type("Acme Tax\t12 Main St\tSpringfield\til627012175550123\t2175550199");
    key(kF3);
    esc();
    key(scan::kLeft);
    runToEnd();
    const std::string record = Read("COMPINF.DBF");
    EXPECT_EQ(record, std::string("Acme Tax").append(22, ' ') + std::string("12 Main St").append(20, ' ') +
                          std::string("Springfield").append(9, ' ') + "IL" + "62701" + "2175550123    " +
                          "2175550199    ");
    EXPECT_EQ(FrameRow(now(), 10).substr(35, 8), "Acme Tax");
    EXPECT_EQ(FrameRow(now(), 14).substr(28, 22), "Springfield  IL  62701");
    EXPECT_EQ(FrameRow(now(), 16).substr(21, 37), "Phone (217)555-0123 Fax (217)555-0199");
}

TEST_F(MainLoopTest, UnsavedCompanyChangesAreOfferedForSaving) {
    Write("COMPINF.DBF", std::string("Old Name").append(107, ' '));
    toDefaultInformation();
    type("\r");
    type("New");
    esc();
    type("y");  // SAVENOW
    key(scan::kLeft);
    runToEnd();
    EXPECT_EQ(Read("COMPINF.DBF").substr(0, 30), std::string("New Name").append(22, ' '));
    EXPECT_EQ(FrameRow(now(), 10).substr(35, 8), "New Name");
}

TEST_F(MainLoopTest, ACodeTableIsAddedToBrowsedBackAndDeletedFrom) {
    chooseInvoiceTerms();
    type("Nnet 30");
    key(kF3);
    type("Ccash");
    key(kF3);
    type("Ddue now");
    key(kF3);
    key(kF6);  // record 3
    key(kF6);  // record 2
    key(kF7);
    type("y");  // deleted
    key(kF6);  // record 1
    key(kF6);  // nothing: back to 0
    key(kF6);  // record 3 again
    type("E");  // the code changed...
    key(kF4);   // ...and written over record 3
    key(kF6);   // record 3
    key(kF6);   // record 2 is deleted: the warning and "DELETED"
    type("\r");
    key(kF6);  // record 1
    key(kF3);  // F3 on a fetched record appends a copy
    esc();
    runToEnd();
    const auto rec = [](char mark, char code, std::string terms) { return std::string{mark, code} + terms.append(35 - terms.size(), ' '); };
    EXPECT_EQ(Read("INVTERM.DB"), rec(' ', 'N', "net 30") + rec('!', 'C', "cash") + rec(' ', 'E', "due now") +
                                      rec(' ', 'N', "net 30"));
    EXPECT_GE(observed.bells, 1);
}

TEST_F(MainLoopTest, BrowsingShowsEachRecordAndDeletedOnce) {
    Write("INVTERM.DB", std::string(" Ncash") + std::string(31, ' ') + "!Xgone" + std::string(31, ' ') +
                            " Qlater" + std::string(30, ' '));
    chooseInvoiceTerms();
    key(kF6);    // event 5: record 3
    key(kF6);    // event 6: record 2, deleted
    answer();    // event 7: "DELETED" answered
    key(kF6);    // event 8: record 1
    key(kF6);    // event 9
    esc();
    runToEnd();
    EXPECT_EQ(FrameRow(frame(6), 6).substr(1, 5), "later");
    EXPECT_EQ(FrameRow(frame(7), 10).substr(19, 3), "xxx");  // the message
    EXPECT_EQ(FrameRow(frame(8), 6).substr(1, 5), "later");  // the form as it was
    EXPECT_EQ(FrameRow(frame(9), 6).substr(1, 5), "cash ");
    EXPECT_EQ(FrameRow(frame(9), 5).substr(1, 1), "N");
    EXPECT_EQ(observed.bells, 1);
}

TEST_F(MainLoopTest, AnEmptyTableAnswersBrowsingWithNorec) {
    toDefaultInformation();
    type("S\r");
    key(kF6);        // event 5
    answer();        // event 6: NOREC answered
    esc();  // event 7
    runToEnd();
    EXPECT_EQ(FrameRow(frame(6), 10).substr(19, 3), "nnn");
    EXPECT_EQ(FrameRow(frame(7), 10).substr(19, 3), FrameRow(frame(5), 10).substr(19, 3));
    EXPECT_EQ(Read("STATUS.DB"), "");
}

TEST_F(MainLoopTest, UpdateBeforeAnyFetchIsReportedAndTheMainScreenComesBack) {
    chooseInvoiceTerms();
    type("Nnet 30");
    key(kF4);           // event 12: record 0 is refused
    answer();           // event 13: EC63 answered
    key(scan::kRight);  // event 14: the fresh main screen
    quit();
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(FrameRow(frame(13), 10).substr(19, 3), "eee");
    EXPECT_EQ(Read("ERCODE.DBF"), "12-22-2026  09:00:00   63");
    EXPECT_EQ(Read("INVTERM.DB"), "");
    EXPECT_EQ(FrameRow(frame(14), 1).substr(4, 14), "File Maintance");
    EXPECT_EQ(FrameRow(frame(14), 24).substr(4, 10), "12-22-2026");
    EXPECT_EQ(FrameRow(frame(14), 6).substr(0, 19), std::string(19, '.'));
    for (int n = 1; n <= platform::FileTable::kMaxFiles; ++n) EXPECT_FALSE(platform::files().isOpen(n));
}

TEST_F(MainLoopTest, ConfirmedDeleteBeforeAnyFetchIsReportedToo) {
    chooseInvoiceTerms();
    key(kF7);
    type("y");   // event 6: DELETE confirmed
    answer();    // event 7: EC63 answered
    quit();
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(FrameRow(frame(6), 10).substr(19, 3), "ddd");
    EXPECT_EQ(FrameRow(frame(7), 10).substr(19, 3), "eee");
    EXPECT_EQ(Read("ERCODE.DBF").substr(22), " 63");
}

// An error log that cannot be written: the message is still shown, the failure to log said once,
// and the program goes on to Quit.
TEST_F(MainLoopTest, AnErrorLogThatCannotBeWrittenIsSaidAndTheProgramGoesOn) {
    std::filesystem::create_directory("ERCODE.DBF");
    chooseInvoiceTerms();  // events 0..4
    key(kF4);              // event 5: record 0 is refused
    answer();              // event 6: EC63 answered
    answer();              // event 7: the log failure, said
    key(scan::kRight);     // event 8: the fresh main screen
    quit();
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(FrameRow(frame(6), 10).substr(19, 3), "eee");
    std::string said;
    for (int r = 1; r <= 25; ++r) said += FrameRow(frame(7), r);
    EXPECT_NE(said.find("could not be noted"), std::string::npos);
    EXPECT_EQ(FrameRow(frame(8), 1).substr(4, 14), "File Maintance");
}

TEST_F(MainLoopTest, HelpWaitsForOneKeyWhileTheClockRuns) {
    type("k");
    key(scan::kF1);
    wait(2500);
    key(scan::kRight);  // event 2: taken by the help, not by the bar
    key(scan::kRight);  // event 3: opens "File Maintance"
    esc();              // event 4
    runToEnd();
    EXPECT_GE(FrameRow(frame(3), 24).substr(68, 8), "09:00:02");
    EXPECT_EQ(FrameRow(frame(3), 3).find("Backup"), std::string::npos);
    EXPECT_NE(FrameRow(frame(4), 3).find("Backup"), std::string::npos);
}

TEST_F(MainLoopTest, BadTableAndCompanyFilesShowBlankFields) {
    struct Case {
        std::string table, company;
        bool tableHasRecords;
    };
    const Case cases[] = {
        {std::string(37 * 2, '\0'), std::string(115, '\0'), true},
        {std::string(20, 'Z'), std::string(100, 'Z'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tableHasRecords);
        Write("INVTERM.DB", c.table);
        Write("COMPINF.DBF", c.company);
        observed.frames.clear();
        chooseInvoiceTerms();
        key(kF6);  // event 5: the last record, or "NOREC"
        if (!c.tableHasRecords) answer();
        esc();
        key(scan::kUp);  // "Company Information"
        type("\r");
        esc();  // the company form is on the screen
        runToEnd();
        const auto blank = [](const std::string& text) { return text.find_first_not_of(std::string(" \0", 2)) == std::string::npos; };
        if (c.tableHasRecords) EXPECT_TRUE(blank(FrameRow(frame(6), 6).substr(1, 35)));
        else EXPECT_EQ(FrameRow(frame(6), 10).substr(19, 3), "nnn");
        const Frame& company = observed.frames.back();
        EXPECT_EQ(platform::CellAttr(company[3 * 80 + 50]), 0x70);
        for (int r = 4; r <= 10; ++r) EXPECT_TRUE(blank(FrameRow(company, r).substr(9, 30))) << r;
    }
}

TEST_F(MainLoopTest, QuitLeavesTheTitleLineOnACleanScreen) {
    type("k");
    quit();
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(FrameRow(now(), 1), "Verdimo" + std::string(73, ' '));
    for (int r = 2; r <= 25; ++r) EXPECT_EQ(FrameRow(now(), r), std::string(80, ' '));
    for (int n = 1; n <= platform::FileTable::kMaxFiles; ++n) EXPECT_FALSE(platform::files().isOpen(n));
}

// The commands of File Maintance are programs looked up on PATH: stand-ins of them, first on it.
class CommandTest : public MainLoopTest {
protected:
    void SetUp() override {
        MainLoopTest::SetUp();
        path_ = std::getenv("PATH");
        ::setenv("PATH", (programs_.path().string() + ":" + path_).c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", path_.c_str(), 1);
        MainLoopTest::TearDown();
    }
    void Program(const char* name, const std::string& script) {
        const std::filesystem::path file = programs_.path() / name;
        support::WriteFile(file, "#!/bin/sh\n" + script + "\n");
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    }
    // From the main screen, File Maintance and its entries starting with the letter, the one
    // after the other; Enter runs the last.
    void fileMaintance(const char* letters) {
        type("k");
        key(scan::kRight);
        type(letters);
        type("\r");
    }
    std::string text(const Frame& frame) const {
        std::string all;
        for (int r = 1; r <= 25; ++r) all += FrameRow(frame, r);
        return all;
    }

    support::ScratchDirectory programs_{"programs"};
    std::string path_;
};

// A rebuild ended by a signal left its work half done: that is said, with what completes it.
// Whatever else it ended with, it said on its own screen.
TEST_F(CommandTest, ARebuildThatWasStoppedIsSaidToBeUnfinished) {
    const std::pair<const char*, bool> cases[] = {{"exit 0", false}, {"exit 1", false}, {"kill -KILL $$", true}};
    for (const auto& [script, said] : cases) {
        SCOPED_TRACE(script);
        Program("TALY15-2", script);
        observed.frames.clear();
        fileMaintance("RR");  // event 4: "Rebuild Files"
        esc();                // event 5: closes the message, if one is shown
        key(scan::kLeft);
        runToEnd();
        EXPECT_EQ(FrameRow(frame(5), 10).substr(19, 3) == "rrr", said) << text(frame(5));
        EXPECT_NE(text(frame(6)).find("File Maintance"), std::string::npos) << "the main screen is back";
    }
}

// What a restore put in the data directory is taken up as at start: the save a restored journal
// holds is finished, the settings are read, and the company panel shows the restored company.
TEST_F(CommandTest, AfterARestoreTheRestoredFilesAreTakenUp) {
    Write("COMPINF.DBF", std::string("Old Name").append(107, ' '));
    {
        const forms::SaveJournal pending({{"A.DB", 1, "old", "new"}});
        std::filesystem::copy_file(forms::kJournalFile, programs_.path() / "SAVE.JNL");
    }
    Program("REA", "printf '%-115s' 'Restored Name' > COMPINF.DBF\nprintf old > A.DB\n"
                   "cp '" + (programs_.path() / "SAVE.JNL").string() + "' SAVE.JNL\nprintf 'sound = off\\n' > TALY15.INI");
    fileMaintance("R");  // "Restore Data Files"
    key(scan::kLeft);
    runToEnd();
    EXPECT_EQ(FrameRow(now(), 10).substr(33, 13), "Restored Name");
    EXPECT_EQ(Read("A.DB"), "new");
    EXPECT_FALSE(std::filesystem::exists(forms::kJournalFile));
    EXPECT_FALSE(platform::settings().sound);
}

}  // namespace
}  // namespace shell
