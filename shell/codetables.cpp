#include "shell/codetables.h"

#include "forms/browse.h"
#include "forms/formedit.h"
#include "forms/formload.h"
#include "formmodel/fieldconvert.h"
#include "forms/scrndisp.h"
#include "forms/taly15io.h"
#include "records/conventions.h"

namespace shell {
namespace {

namespace keys = forms::keys;
using forms::AskAndResume, forms::EditOnce, forms::FinishScreen, forms::SaveRecord, forms::StartNewRecord,
    forms::WriteCurrentRecord;

// A code table being browsed: the walk of F6 and the second look at the table's file that
// reads the deletion marks.
class Browser {
public:
    Browser(FormScreen& screen, const std::string& tableName, int recordLength)
        : screen_(screen), marks_(tableName + ".DB", recordLength) {}

    // The record on the form, which F4 and F7 act on.
    int32_t shown() const { return walk_.shown(); }
    void cleared() { walk_.cleared(); }
    const records::DirectFile& file() const { return marks_; }

    void back() {
        const int32_t record = walk_.back(screen_, [&](int32_t looked) { return records::IsDeleted(marks_.read(looked)); });
        if (record == 0) return;
        forms::ReadRecord(record, screen_.texts, screen_.defs);
        forms::LoadFieldsFromRecord(1, 0, screen_.texts, screen_.defs);
        forms::ShowFields(1, 0, screen_.texts, screen_.defs);
        screen_.action = forms::kFormStart;
    }

private:
    FormScreen& screen_;
    records::DirectFile marks_;
    forms::BrowseBack walk_;
};

}  // namespace

void CompanyInformation(FormScreen& screen) {
    forms::ShowFirstRecord(screen, 7);
    screen.action = forms::kFormStart;
    for (;;) {
        EditOnce(screen);
        switch (screen.state.key) {
        case keys::kF3:
            WriteCurrentRecord(screen);
            screen.state.current = 1;
            break;
        case keys::kEsc:
            if (screen.state.recordDirty != 0 && AskAndResume(screen, "SAVENOW") == 1) WriteCurrentRecord(screen);
            FinishScreen(screen);
            return;
        default:
            break;
        }
    }
}

void CodeTable(FormScreen& screen, const std::string& tableName, int recordLength) {
    Browser browser(screen, tableName, recordLength);
    for (;;) {
        EditOnce(screen);
        switch (screen.state.key) {
        case keys::kF2:
            StartNewRecord(screen);
            browser.cleared();
            break;
        case keys::kF3:
            SaveRecord(screen);
            browser.cleared();
            break;
        case keys::kF4:
            screen.currentRecord = browser.shown();
            SaveRecord(screen);
            browser.cleared();
            break;
        case keys::kF6:
            browser.back();
            break;
        case keys::kF7:
            // The form as it stands, marked.
            records::DeleteOnConfirm(screen, browser.file(), browser.shown(), forms::RecordBuffer(screen.texts));
            StartNewRecord(screen);
            browser.cleared();
            break;
        case keys::kEsc:
            if (screen.state.recordDirty != 0 && AskAndResume(screen, "SAVENOW") == 1) SaveRecord(screen);
            FinishScreen(screen);
            return;
        default:
            break;
        }
    }
}

}  // namespace shell
