/*
 * Maps a menu and item number to the code that runs for it, through two constant tables:
 * full-screen forms and commands that run other programs. The main loop's dispatch asks for a
 * command first and then for a screen, and itself handles what neither table holds, such as Quit
 * and the report menus. The flag at the end of a row tells the loop what to refresh afterwards.
 */
#include "shell/menuentries.h"

#include <array>

#include "console/video.h"
#include "datafiles/clientfile.h"
#include "datafiles/companyfile.h"
#include "datafiles/employeefile.h"
#include "datafiles/invoicefile.h"
#include "datafiles/layoutchoicefile.h"
#include "datafiles/returnfile.h"
#include "datafiles/returnnumberfile.h"
#include "datafiles/returntypefile.h"
#include "datafiles/statuschangefile.h"
#include "datafiles/statusfile.h"
#include "datafiles/termsfile.h"
#include "datafiles/timesheetfile.h"
#include "datafiles/workcodefile.h"
#include "forms/formload.h"
#include "platform/command.h"
#include "platform/dirlock.h"
#include "records/clients.h"
#include "records/codetables.h"
#include "records/employees.h"
#include "records/invoiceentry.h"
#include "records/invoiceprint.h"
#include "records/returns.h"
#include "records/timesheets.h"
#include "records/utilitycommands.h"
#include "records/workcodes.h"
#include "shell/mainscreen.h"

namespace shell {
namespace {

// The numbers must agree with the positions in the menu texts and help of mainscreen.cpp: moving
// an entry there means changing its row here. Row order is free as long as no pair occurs twice.
// RecordFile::None makes the main loop skip opening a record file before the screen runs.
constexpr std::array kScreens{
    ScreenEntry{2, 1, datafiles::kCompanyForm, RecordFile::Dbf, records::CompanyScreen, true},
    ScreenEntry{2, 2, datafiles::kTermsForm, RecordFile::Db, records::CodeTableScreen},
    ScreenEntry{2, 3, datafiles::kStatusForm, RecordFile::Db, records::CodeTableScreen},
    ScreenEntry{2, 4, datafiles::kReturnTypeForm, RecordFile::Db, records::CodeTableScreen},
    ScreenEntry{2, 5, datafiles::kWorkCodeForm, RecordFile::Db, records::WorkCodeScreen},
    ScreenEntry{4, 1, datafiles::kEmployeeForm, RecordFile::Db, records::EmployeeScreen},
    ScreenEntry{4, 2, datafiles::kClientForm, RecordFile::Db, records::ClientScreen},
    ScreenEntry{4, 3, datafiles::kReturnForm, RecordFile::Db, records::ReturnScreen},
    ScreenEntry{4, 4, datafiles::kTimeSheetForm, RecordFile::Db, records::TimeSheetScreen},
    ScreenEntry{3, 1, datafiles::kInvoiceForm, RecordFile::Db, records::InvoiceScreen},
    ScreenEntry{1, 5, datafiles::kLayoutChoiceForm, RecordFile::Db, records::SetUpFormsScreen},
    ScreenEntry{4, 5, datafiles::kStatusChangeForm, RecordFile::Db, records::ChangeStatusScreen},
    ScreenEntry{4, 6, datafiles::kReturnNumberForm, RecordFile::Db, records::NextReturnNumberScreen},
    ScreenEntry{3, 2, "PRINTINV", RecordFile::None, records::PrintInvoicesScreen},
};

// The backup, the restore and the rebuild work on the data directory this program holds: each is
// handed the lock, and one run by hand meanwhile is refused.
platform::CommandResult RunOnDataDirectory(const char* program) {
    // A named local, so it lives until RunProgram has returned; an unnamed temporary would be gone
    // before the program started.
    platform::LockHandover handover;
    return platform::RunProgram(program, {});
}

void Rebuild(const std::string& libraryFile, const menus::ScreenSetup& setup) {
    // Ended by a signal (killed, its terminal closed) it could not say so itself; it tells every
    // other outcome on its own screen.
    const platform::CommandResult result = RunOnDataDirectory("TALY15-2");
    // Exit codes from 128 up follow the shell convention of 128 plus the signal number, so 137
    // means signal 9. A program that did not start, or ended with a lower code, brings up no form
    // here.
    if (result.started && result.exitCode >= 128) forms::AskForm(libraryFile, "REBSTOP", setup);
}

// The main loop has closed the files and cleared the screen before any of these run, and puts the
// screen back afterwards. The lambdas capture nothing, so they convert to the plain function
// pointer the loop calls. Only the restore sets the last flag, which makes the loop take up the
// replaced files and redraw the panel.
constexpr std::array kCommands{
    CommandEntry{1, 1, [](const std::string&, const menus::ScreenSetup&) { RunOnDataDirectory("BUA"); }},
    CommandEntry{1, 2, [](const std::string&, const menus::ScreenSetup&) { RunOnDataDirectory("REA"); }, true},
    CommandEntry{1, 3,
                 [](const std::string&, const menus::ScreenSetup&) {
                     console::PrintAt("Type exit to return to Verdimo.", 25, 1, 2);
                     platform::Shell("");
                 }},
    CommandEntry{1, 4, Rebuild},
};

template <typename Table>
auto Find(const Table& table, int menu, int item) -> decltype(&table[0]) {
    // The loop variable has to be a reference: the address returned must point into the table, not
    // at a copy that ends with the loop.
    for (const auto& entry : table)
        if (entry.menu == menu && entry.item == item) return &entry;
    return nullptr;
}

}  // namespace

// The pointer leads into a table that lasts as long as the program, so the caller frees nothing. A
// pair without a row, such as menu 1 item 6, gives null, and dispatch goes on to its next case.
const ScreenEntry* FindScreenEntry(int menu, int item) { return Find(kScreens, menu, item); }
const CommandEntry* FindCommandEntry(int menu, int item) { return Find(kCommands, menu, item); }

}  // namespace shell
