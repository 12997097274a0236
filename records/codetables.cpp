/*
 * Runs the edit loops of the company form and of the code-table forms. Each pass lets EditOnce
 * take the input, then acts on the key left in screen.state.key, and an unlisted key just starts
 * the next pass. In the code tables a browse position, kept for the life of the screen, decides
 * which record F4 and F7 act on.
 */
#include "records/codetables.h"

#include <string>
#include <string_view>

#include "datafiles/statusfile.h"
#include "datafiles/termsfile.h"
#include "forms/browse.h"
#include "forms/formedit.h"
#include "records/conventions.h"

namespace records {
namespace {

namespace keys = forms::keys;
using forms::EditOnce, forms::SaveRecord, forms::StartNewRecord, forms::WriteCurrentRecord;

// What the line at the foot of the screen calls a record of the table.
std::string_view RecordName(const std::string& tableFile) {
    if (tableFile == datafiles::kTermsFile) return "Terms code";
    if (tableFile == datafiles::kStatusFile) return "Status code";
    // Any other file name ends here, so a further table is announced as a return type until it
    // gets its own test.
    return "Return type";
}

}  // namespace

void CompanyScreen(forms::FormScreen& screen) {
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
    const std::string_view what = RecordName(platform::files().name(bound));
    forms::BrowseBack browser;  // shown(): the record on the form, which F4 and F7 act on
    for (;;) {
        EditOnce(screen);
        switch (screen.state.key) {
        case keys::kF2:
            StartNewRecord(screen);
            browser.cleared();
            break;
        case keys::kF3: {
            // SaveRecord gives the record number, and 0 means nothing was saved: no message then,
            // and the browse position stays.
            if (const int32_t record = SaveRecord(screen)) {
                forms::SaySaved(what, forms::Saved::Added, record);
                browser.cleared();
            }
            break;
        }
        case keys::kF4:
            // Set before SaveRecord, so that the save replaces the browsed record. The message
            // below still needs shown(), hence cleared() comes last.
            screen.currentRecord = browser.shown();
            if (SaveRecord(screen)) {
                forms::SaySaved(what, forms::Saved::Replaced, browser.shown());
                browser.cleared();
            }
            break;
        case keys::kF6:
            BrowseBackInto(screen, browser, table);
            break;
        // ChangedMeanwhile keeps the form, which by then shows the other clerk's change; Deleted
        // and Declined both go on to an empty form.
        case keys::kF7:
            // The form as it stands, marked.
            if (DeleteOnConfirm(screen, what, table, browser.shown(), forms::RecordBuffer(screen.texts)) ==
                Deletion::ChangedMeanwhile)
                break;
            StartNewRecord(screen);
            browser.cleared();
            break;
        case keys::kEsc:
            if (LeaveScreen(screen, [&] { return SaveRecord(screen) != 0; })) return;
            break;
        default:
            break;
        }
    }
}

}  // namespace records
