#include "shell/codetables.h"

#include "forms/formedit.h"
#include "forms/formload.h"
#include "formmodel/fieldconvert.h"
#include "forms/scrndisp.h"
#include "forms/taly15io.h"
#include "platform/files.h"

namespace shell {
namespace {

constexpr char kDeletedMark = '!';

namespace keys = forms::keys;
using forms::AskAndResume, forms::EditOnce, forms::FinishScreen, forms::SaveRecord, forms::StartNewRecord,
    forms::WriteCurrentRecord;

// A code table being browsed: the record F6 last reached (0 before any), and the second look
// at its file that reads the deletion marks.
class Browser {
public:
    Browser(FormScreen& screen, const std::string& tableName, int recordLength) : screen_(screen) {
        auto& files = platform::files();
        marks_ = files.freeFile();
        files.open(marks_, tableName + ".DB", platform::FileMode::Random, recordLength);
    }

    int32_t position() const { return position_; }

    void back() {
        if (screen_.recordCount == 0) {
            AskAndResume(screen_, "NOREC");
            return;
        }
        position_ = position_ == 0 ? screen_.recordCount : position_ - 1;
        if (position_ == 0) return;
        std::string record;
        platform::files().getRecord(marks_, position_, record);
        if (record[0] == kDeletedMark) {
            forms::PlayWarning();
            AskAndResume(screen_, "DELETED");
            return;
        }
        forms::ReadRecord(position_, screen_.texts, screen_.defs);
        forms::LoadFieldsFromRecord(1, 0, screen_.texts, screen_.defs);
        forms::ShowFields(1, 0, screen_.texts, screen_.defs);
        screen_.action = forms::kFormStart;
    }

private:
    FormScreen& screen_;
    int marks_ = 0;
    int32_t position_ = 0;
};

}  // namespace

void CompanyInformation(FormScreen& screen) {
    screen.currentRecord = 1;
    // A file without a whole record keeps the new record's blank fields: reading past its end
    // would give NUL bytes that saving would write back.
    if (screen.recordCount >= 1) {
        forms::ReadRecord(1, screen.texts, screen.defs);
        forms::LoadFieldsFromRecord(1, 7, screen.texts, screen.defs);
        forms::ShowFields(1, 7, screen.texts, screen.defs);
    }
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
            break;
        case keys::kF3:
            SaveRecord(screen);
            break;
        case keys::kF4:
            screen.currentRecord = browser.position();
            SaveRecord(screen);
            break;
        case keys::kF6:
            browser.back();
            break;
        case keys::kF7:
            if (AskAndResume(screen, "DELETE") == 1) {
                screen.texts.at(1).value = std::string(1, kDeletedMark);
                int error = 0;
                forms::StoreField(1, screen.texts, screen.defs, error);
                screen.currentRecord = browser.position();
                WriteCurrentRecord(screen);
            }
            StartNewRecord(screen);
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
