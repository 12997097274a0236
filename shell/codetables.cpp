/*
 * Runs two kinds of form screen, one that keeps a single company record and one that pages through
 * a code table. Each loops over EditOnce and acts on the key it ended with. In a code table the
 * browser remembers which record is on the form, and is cleared whenever the form starts afresh.
 */
#include "shell/codetables.h"

#include "forms/browse.h"
#include "forms/formedit.h"
#include "records/conventions.h"

namespace shell {
namespace {

namespace keys = forms::keys;
using forms::EditOnce, forms::SaveRecord, forms::StartNewRecord, forms::WriteCurrentRecord;

}  // namespace

void CompanyInformation(FormScreen& screen) {
    forms::ShowFirstRecord(screen, 7);
    screen.action = forms::kFormStart;
    for (;;) {
        EditOnce(screen);
        switch (screen.state.key) {
        case keys::kF3:
            WriteCurrentRecord(screen);
            // The record stays on the form after this write, unlike SaveRecord, which goes on to a
            // new one.
            screen.state.current = 1;
            break;
        case keys::kEsc:
            if (records::LeaveScreen(screen, [&] { WriteCurrentRecord(screen); return true; })) return;
            break;
        default:
            break;
        }
    }
}

void CodeTable(FormScreen& screen, const std::string& tableName, int recordLength) {
    const records::DirectFile table(tableName + ".DB", recordLength);
    forms::BrowseBack browser;  // shown(): the record on the form, which F4 and F7 act on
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
            // SaveRecord writes at currentRecord, so the browsed record's number must be set first
            // for it to be rewritten in place.
            screen.currentRecord = browser.shown();
            SaveRecord(screen);
            browser.cleared();
            break;
        case keys::kF6:
            records::BrowseBackInto(screen, browser, table);
            break;
        case keys::kF7:
            // The form as it stands, marked.
            records::DeleteOnConfirm(screen, table, browser.shown(), forms::RecordBuffer(screen.texts));
            StartNewRecord(screen);
            // Cleared after the deletion, which still needs the number from shown().
            browser.cleared();
            break;
        case keys::kEsc:
            if (records::LeaveScreen(screen, [&] { SaveRecord(screen); return true; })) return;
            break;
        default:
            break;
        }
    }
}

}  // namespace shell
