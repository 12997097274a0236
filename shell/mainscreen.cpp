/*
 * Paints the main screen and supplies the menu bar with its titles, entries and help texts. The
 * main loop creates the tables once; on each entry to the main screen it refills the texts, sets
 * up the pointer, draws the forms with date and time, starts the clock and draws the company
 * panel. From then on Clock::tick repaints the time between menu polls. The panel is read from the
 * company file whenever it is drawn, so the one value kept here between calls is the time of the
 * clock's last repaint.
 */
#include "shell/mainscreen.h"

#include <algorithm>
#include <array>

#include "console/input.h"
#include "console/runtime.h"
#include "console/strings.h"
#include "console/video.h"
#include "datafiles/companyfile.h"
#include "forms/formscreen.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "records/recordfile.h"

namespace shell {
namespace {

// Highest item index of the texts and the help, one more than the flags have. The fill loops stop
// at item 6, so item 7 keeps what the table's constructor gave it.
constexpr int kLastItem = 7;
constexpr int kLastFlagItem = 6;
constexpr int kLastMenu = 5;
// 240 does not fit a signed char, hence the cast.
constexpr char kTripleBar = static_cast<char>(240);

// Items 0..6 of menus 1..5, as the office has always read them.
constexpr std::array<std::array<const char*, 7>, 5> kMenuTexts{{
    {"File Maintance", "Backup Data Files...", "Restore Data Files..", "Shell To Dos........",
     "Rebuild Files.......", "Set Up Forms........", "Quit Program........"},
    {"Default Information", "Company Information.....", "Invoice Terms Codes.....", "Status Codes............",
     "Return Type File........", "Work Codes File.........", ""},
    {"Invoices", "Enter Invoices.", "Print Invoices.", "", "", "", ""},
    {"Enter", "Employees.........", "Clients...........", "Returns...........", "Time Sheet........",
     "Change Status.....", "Next Return Number"},
    {"Reports", "Employee........", "Client..........", "Return..........", "Invoice.........", "", ""},
}};

// What F1 shows for each entry (item 0: the menu itself), in the same shape.
constexpr std::array<std::array<const char*, 7>, 6> kMenuHelp{{
    {"The menu bar: click a title, then an entry. Or Left and Right open a menu, Up and Down pick, "
     "Enter runs, Esc closes it.",
     "", "", "", "", "", ""},
    {"Backing up and restoring the data files, a command shell, rebuilding the files, the invoice "
     "layout, and Quit.",
     "Copies the data files away with the office's backup command (BUA); the program waits until it "
     "is done.",
     "Copies the backed-up data files back with the office's restore command (REA), over the files "
     "here.",
     "A command shell in the data directory. Type exit there to come back to Verdimo.",
     "Removes deleted records from the time sheet, invoice, return and employee files for good. Esc "
     "stops it between files.",
     "Chooses the invoice layout: P, Q or S in its field. F3 saves, Esc leaves.",
     "Ends the program. What was saved stays in the data files."},
    {"The office's own record and the code tables the other screens look up.",
     "The office's name, address, telephone and fax, for the invoices and the main screen. F3 saves, "
     "Esc leaves.",
     "The terms printed on invoices. F2 new, F3 saves, F6 goes back through them, F4 updates, F7 "
     "deletes the one shown.",
     "The codes for where a return stands. F2 new, F3 saves, F6 goes back through them, F4 updates, "
     "F7 deletes the one shown.",
     "The kinds of tax return. F2 new, F3 saves, F6 goes back through them, F4 updates, F7 deletes "
     "the one shown.",
     "The eight work codes and the rate each bills at. F6 steps through them, F4 writes the one shown.",
     ""},
    {"Invoices for the time spent on returns: entering and printing them.",
     "Bills a return's time. F5 lists the returns, F3 saves, F6 goes back, F10 prints the invoice "
     "shown, Esc leaves.",
     "Prints the invoices of a range of dates on the printer of the settings; it asks first.",
     "", "", "", ""},
    {"The office's records: employees, clients, returns, time sheets, status changes and return "
     "numbers.",
     "Employees and their eight billing rates. F5 finds one by name, F3 saves, F4 replaces, F7 deletes, "
     "Esc leaves.",
     "Clients with their address, family and notes. F5 finds one by name, F3 adds, F4 replaces, F7 "
     "deletes, Esc leaves.",
     "Tax returns in work. F5 lists the clients, F6 goes back, F3 adds, F4 replaces, F7 deletes, Esc "
     "leaves.",
     "Time spent on a return. F5 lists the returns, F6 goes back, F3 adds, F7 deletes, Esc leaves.",
     "Gives a client's return, and its time sheets, a new status code. F3 saves, Esc leaves.",
     "The last return number issued; a new return gets the next one. F3 saves, Esc leaves."},
    {"Lists and reports, printed by the report program.",
     "The employee reports: choose one from the list that opens.",
     "The client reports: choose one from the list that opens.",
     "The return reports: choose one from the list that opens.",
     "The invoice reports: choose one from the list that opens.",
     "", ""},
}};

constexpr int kPanelLeft = 22;
constexpr int kPanelWidth = 36;
constexpr int kPanelAttr = 0x1F;  // bright white on blue

// One string for each panel row 10, 12, 14 and 16.
constexpr std::array<const char*, 4> kNoCompanyYet = {"No company information saved yet.", "To fill it in, choose",
                                                      "Default Information,", "Company Information."};

bool IsBlankOrNul(char c) { return c == ' ' || c == '\0'; }

// NUL bytes count as blanks: a record never written holds them, and left in they would push
// the line off centre.
std::string TrimTrailingBlanks(std::string_view text) {
    // last is a length, not an index: "Ohio" followed by two NULs starts at 6 and stops at 4. The
    // test last > 0 comes first, so a field of nothing but blanks ends at 0 and gives an empty
    // string.
    size_t last = text.size();
    while (last > 0 && IsBlankOrNul(text[last - 1])) --last;
    return std::string(text.substr(0, last));
}

void PrintCentred(const std::string& text, int row) {
    console::PrintAt(text, row, console::CentredColumn(static_cast<int>(text.size())), kPanelAttr);
}

}  // namespace

// Must run before FillMenuTexts, which writes into the tables sized here. The title of menu 0 is
// set here because that function starts at menu 1.
void CreateMenuTables(menus::MenuTable& texts, menus::MenuItemFlags& flags, menus::MenuHelp& help) {
    texts = menus::MenuTable(kLastItem, kLastMenu);
    flags = menus::MenuItemFlags(kLastFlagItem, kLastMenu);
    help = menus::MenuHelp(kLastItem, kLastMenu);
    texts(0, 0) = std::string(1, kTripleBar);
    // The tables take (item, menu), while the arrays are laid out [menu][item].
    for (int menu = 0; menu <= kLastMenu; ++menu)
        for (int item = 0; item <= 6; ++item) help(item, menu) = kMenuHelp[menu][item];
}

void FillMenuTexts(menus::MenuTable& texts) {
    // kMenuTexts has no row for menu 0, so menu 1 reads row 0: item 6 of menu 1 comes from
    // kMenuTexts[0][6], the Quit entry. kMenuHelp does have that row and needs no shift.
    for (int menu = 1; menu <= kLastMenu; ++menu)
        for (int item = 0; item <= 6; ++item) texts(item, menu) = kMenuTexts[menu - 1][item];
}

void SetUpMousePointer() {
    console::MouseSetTextPointer(-2, 4);
    console::MouseSetPosition(1, 1);
    console::MouseShow();
}

void DrawMainScreen() {
    forms::ShowBackgroundForm("OPENING");
    forms::ShowBackgroundForm("COPYRIGH");
    forms::ShowBackgroundForm("COMP");
    // The date and time go on after the forms, so that a form reaching row 24 cannot paint over
    // them.
    console::PrintAt(console::DateString(), kClockRow, kDateColumn, kClockAttr);
    DrawTime();
}

void DrawTime() { console::PrintAt(console::TimeString(), kClockRow, kTimeColumn, kClockAttr); }

std::string PanelPhone(std::string_view stored) {
    // Padding to exactly 10 characters keeps the cuts below in range, since substr throws when it
    // starts past the end. "12345" gives "(123)45 -    " and an empty field "(   )   -    ", 13
    // characters either way.
    std::string digits(stored.substr(0, 10));
    digits.resize(10, ' ');
    return "(" + digits.substr(0, 3) + ")" + digits.substr(3, 3) + "-" + digits.substr(6, 4);
}

// Reads the record into a local string, closes the file, then paints. A platform::RuntimeError
// from the reading becomes the return value, which the main loop logs once a run.
int DrawCompanyPanel() {
    auto& files = platform::files();
    std::string record;
    int failure = 0;
    // Drawn where the error handler goes back to: a failure here would come round for ever.
    try {
        const int file = files.freeFile();
        files.open(file, datafiles::kCompanyFile, platform::FileMode::Random, datafiles::kCompanyRecordLength);
        files.getRecord(file, 1, record);
    } catch (const platform::RuntimeError& error) {
        failure = error.code();
        // The slots below cut their fields out of this string, so it needs its full length even
        // when nothing was read.
        record.assign(datafiles::kCompanyRecordLength, ' ');
    }
    // Outside the try, so it runs after a failed read too. It closes every open file, not just
    // this one: a caller must not count on a file of its own staying open across the call.
    files.closeAll();

    const std::string blanks(kPanelWidth, ' ');
    // Wipes the old text first, or a shorter new name would leave the ends of the longer one
    // standing on either side.
    for (int row = 10; row <= 16; row += 2) console::PrintAt(blanks, row, kPanelLeft, kPanelAttr);
    // A fresh office is told where its name and address come from.
    if (failure == 0 && std::all_of(record.begin(), record.end(), IsBlankOrNul)) {
        for (int line = 0; line < 4; ++line) PrintCentred(kNoCompanyYet[static_cast<size_t>(line)], 10 + 2 * line);
        return 0;
    }
    PrintCentred(std::string(records::TrimmedField(datafiles::kCompanyNameSlot.of(record))), 10);
    PrintCentred(std::string(records::TrimmedField(datafiles::kCompanyStreetSlot.of(record))), 12);
    // Each part is trimmed by itself, so the padding of a fixed-width field does not widen the
    // gaps: "Dayton    ", "OH" and "45402" give "Dayton  OH  45402", centred as 17 characters.
    PrintCentred(TrimTrailingBlanks(datafiles::kCompanyCitySlot.of(record)) + "  " +
                     TrimTrailingBlanks(datafiles::kCompanyStateSlot.of(record)) + "  " +
                     TrimTrailingBlanks(datafiles::kCompanyZipSlot.of(record)),
                 14);
    console::PrintAt("Phone " + PanelPhone(datafiles::kCompanyPhoneSlot.of(record)) + " Fax " +
                         PanelPhone(datafiles::kCompanyFaxSlot.of(record)),
                     16, kPanelLeft, kPanelAttr);
    return failure;
}

// Belongs right after DrawMainScreen, which has just painted the time. Without it lastClockTime_
// would still hold 0 or an old time, and the first tick would usually repaint at once.
void Clock::start() { lastClockTime_ = static_cast<float>(console::Timer()); }

void Clock::tick() {
    const double now = console::Timer();
    // Past midnight the counter starts again from 0: the date changes as well.
    const bool newDay = now + 1.0 < lastClockTime_;
    // Exactly one second is not enough: from 100.0, a tick at 101.0 returns and one at 101.1
    // repaints.
    if (!newDay && !(now > lastClockTime_ + 1.0)) return;
    if (newDay) console::PrintAt(console::DateString(), kClockRow, kDateColumn, kClockAttr);
    DrawTime();
    // Takes the present time rather than adding a second, so after a long form or command one
    // repaint catches up.
    lastClockTime_ = static_cast<float>(now);
}

}  // namespace shell
