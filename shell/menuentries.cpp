#include "shell/menuentries.h"

#include <array>

#include "console/video.h"
#include "forms/formload.h"
#include "platform/command.h"
#include "platform/dirlock.h"
#include "records/clients.h"
#include "records/employees.h"
#include "records/returns.h"
#include "records/returnsfile.h"
#include "records/returnnumber.h"
#include "records/timesheets.h"
#include "records/workcodes.h"
#include "shell/codetables.h"
#include "shell/invoiceentry.h"
#include "shell/invoiceprint.h"
#include "shell/mainscreen.h"
#include "shell/utilitycommands.h"

namespace shell {
namespace {

void CodeTableScreen(forms::FormScreen& screen, const ScreenEntry& entry) {
    CodeTable(screen, entry.form, entry.recordLength);
}

void CompanyScreen(forms::FormScreen& screen, const ScreenEntry&) { CompanyInformation(screen); }
void InvoiceScreen(forms::FormScreen& screen, const ScreenEntry&) { InvoiceEntry(screen); }
void SetUpFormsScreen(forms::FormScreen& screen, const ScreenEntry&) { SetUpForms(screen); }
void ChangeStatusScreen(forms::FormScreen& screen, const ScreenEntry&) { ChangeStatus(screen); }
void ReturnNumberScreen(forms::FormScreen& screen, const ScreenEntry&) { NextReturnNumberScreen(screen); }

void ClientScreen(forms::FormScreen& screen, const ScreenEntry&) { records::ClientScreen(screen); }
void WorkCodeScreen(forms::FormScreen& screen, const ScreenEntry&) { records::WorkCodeScreen(screen); }
void EmployeeScreen(forms::FormScreen& screen, const ScreenEntry&) { records::EmployeeScreen(screen); }

void ReturnsScreen(forms::FormScreen& screen, const ScreenEntry&) { records::ReturnsScreen(screen); }
void PrintInvoicesScreen(forms::FormScreen& screen, const ScreenEntry&) { PrintInvoices(screen); }
void TimeSheetScreen(forms::FormScreen& screen, const ScreenEntry&) { records::TimeSheetScreen(screen); }

constexpr std::array kScreens{
    ScreenEntry{2, 1, "COMPINF", RecordFile::Dbf, kCompanyRecordLength, CompanyScreen, true},
    ScreenEntry{2, 2, "INVTERM", RecordFile::Db, 37, CodeTableScreen},
    ScreenEntry{2, 3, "STATUS", RecordFile::Db, 37, CodeTableScreen},
    ScreenEntry{2, 4, "RETTYPE", RecordFile::Db, 18, CodeTableScreen},
    ScreenEntry{2, 5, "WORKCO", RecordFile::Db, records::kWorkCodeRecordLength, WorkCodeScreen},
    ScreenEntry{4, 1, "EMPLOY", RecordFile::Db, records::kEmployeeRecordLength, EmployeeScreen},
    ScreenEntry{4, 2, "CLIENT", RecordFile::Db, records::kClientRecordLength, ClientScreen},
    ScreenEntry{4, 3, "RETINP", RecordFile::Db, records::kReturnRecordLength, ReturnsScreen},
    ScreenEntry{4, 4, "TIMESH", RecordFile::Db, records::kTimeSheetRecordLength, TimeSheetScreen},
    ScreenEntry{3, 1, "INVINP", RecordFile::Db, kInvoiceRecordLength, InvoiceScreen},
    ScreenEntry{1, 5, "FORMSEL", RecordFile::Db, kFormSelRecordLength, SetUpFormsScreen},
    ScreenEntry{4, 5, "STATUSCH", RecordFile::Db, kStatusChangeRecordLength, ChangeStatusScreen},
    ScreenEntry{4, 6, "RETNUM", RecordFile::Db, records::kReturnNumberLength, ReturnNumberScreen},
    ScreenEntry{3, 2, "PRINTINV", RecordFile::None, 0, PrintInvoicesScreen},
};

// The backup, the restore and the rebuild work on the data directory this program holds: each is
// handed the lock, and one run by hand meanwhile is refused.
platform::CommandResult RunOnDataDirectory(const char* program) {
    platform::LockHandover handover;
    return platform::RunProgram(program, {});
}

void Rebuild(const std::string& libraryFile, const menus::ScreenSetup& setup) {
    // Ended by a signal (killed, its terminal closed) it could not say so itself; it tells every
    // other outcome on its own screen.
    const platform::CommandResult result = RunOnDataDirectory("TALY15-2");
    if (result.started && result.exitCode >= 128) forms::AskForm(libraryFile, "REBSTOP", setup);
}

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
    for (const auto& entry : table)
        if (entry.menu == menu && entry.item == item) return &entry;
    return nullptr;
}

}  // namespace

const ScreenEntry* FindScreenEntry(int menu, int item) { return Find(kScreens, menu, item); }
const CommandEntry* FindCommandEntry(int menu, int item) { return Find(kCommands, menu, item); }

}  // namespace shell
