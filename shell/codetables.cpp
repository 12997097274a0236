#include "shell/codetables.h"

#include "forms/browse.h"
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

// A code table being browsed: the walk of F6 and the second look at the table's file that
// reads the deletion marks.
class Browser {
public:
    Browser(FormScreen& screen, const std::string& tableName, int recordLength) : screen_(screen) {
        auto& files = platform::files();
        marks_ = files.freeFile();
        files.open(marks_, tableName + ".DB", platform::FileMode::Random, recordLength);
    }

    // The record on the form, which F4 and F7 act on.
    int32_t shown() const { return walk_.shown(); }
    void cleared() { walk_.cleared(); }

    void back() {
        const int32_t record = walk_.back(screen_, [&](int32_t looked) {
            std::string bytes;
            platform::files().getRecord(marks_, looked, bytes);
            return !bytes.empty() && bytes[0] == kDeletedMark;
        });
        if (record == 0) return;
        forms::ReadRecord(record, screen_.texts, screen_.defs);
        forms::LoadFieldsFromRecord(1, 0, screen_.texts, screen_.defs);
        forms::ShowFields(1, 0, screen_.texts, screen_.defs);
        screen_.action = forms::kFormStart;
    }

private:
    FormScreen& screen_;
    int marks_ = 0;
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
            forms::SayDone("Company information saved");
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
    const std::string_view what = tableName == "INVTERM" ? "Terms code" : tableName == "STATUS" ? "Status code" : "Return type";
    for (;;) {
        EditOnce(screen);
        switch (screen.state.key) {
        case keys::kF2:
            StartNewRecord(screen);
            browser.cleared();
            break;
        case keys::kF3: {
            const int32_t record = screen.currentRecord;
            SaveRecord(screen);
            forms::SaySaved(what, forms::Saved::Added, record);
            browser.cleared();
            break;
        }
        case keys::kF4:
            screen.currentRecord = browser.shown();
            SaveRecord(screen);
            forms::SaySaved(what, forms::Saved::Replaced, browser.shown());
            browser.cleared();
            break;
        case keys::kF6:
            browser.back();
            break;
        case keys::kF7:
            if (AskAndResume(screen, "DELETE") == 1) {
                screen.texts.at(1).value = std::string(1, kDeletedMark);
                int error = 0;
                forms::StoreField(1, screen.texts, screen.defs, error);
                screen.currentRecord = browser.shown();
                WriteCurrentRecord(screen);
                forms::SaySaved(what, forms::Saved::Deleted, browser.shown());
            }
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
