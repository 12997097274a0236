#include "records/codetables.h"

#include "forms/browse.h"
#include "forms/formedit.h"
#include "records/conventions.h"

namespace records {
namespace {

namespace keys = forms::keys;
using forms::EditOnce, forms::SaveRecord, forms::StartNewRecord, forms::WriteCurrentRecord;

}  // namespace

void CompanyScreen(forms::FormScreen& screen) {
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
            if (LeaveScreen(screen, [&] { return WriteCurrentRecord(screen); })) return;
            break;
        default:
            break;
        }
    }
}

void CodeTableScreen(forms::FormScreen& screen) {
    const int bound = screen.defs.at(0).dataFile();
    const DirectFile table(platform::files().name(bound), platform::files().recordLength(bound));
    forms::BrowseBack browser;  // shown(): the record on the form, which F4 and F7 act on
    for (;;) {
        EditOnce(screen);
        switch (screen.state.key) {
        case keys::kF2:
            StartNewRecord(screen);
            browser.cleared();
            break;
        case keys::kF3:
            if (SaveRecord(screen)) browser.cleared();
            break;
        case keys::kF4:
            screen.currentRecord = browser.shown();
            if (SaveRecord(screen)) browser.cleared();
            break;
        case keys::kF6:
            BrowseBackInto(screen, browser, table);
            break;
        case keys::kF7:
            // The form as it stands, marked.
            if (DeleteOnConfirm(screen, table, browser.shown(), forms::RecordBuffer(screen.texts)) ==
                Deletion::ChangedMeanwhile)
                break;
            StartNewRecord(screen);
            browser.cleared();
            break;
        case keys::kEsc:
            if (LeaveScreen(screen, [&] { return SaveRecord(screen); })) return;
            break;
        default:
            break;
        }
    }
}

}  // namespace records
