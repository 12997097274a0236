/*
 * Runs three key-driven screens, each a loop that edits the form once and then acts on the key
 * that ended the edit, until LeaveScreen lets Esc through. The first two keep a single record: the
 * invoice layout, and the last return number. The third looks up a client and a return number
 * among the live returns, then writes a status byte into the matching returns and time sheets
 * through one ChangeSet. Field checks come before the status is applied, because a refused field
 * is cleared and an empty field stops the change.
 */
#include "records/utilitycommands.h"

#include <string>
#include <string_view>
#include <vector>

#include "datafiles/layoutchoicefile.h"
#include "datafiles/returnfile.h"
#include "datafiles/timesheetfile.h"
#include "formmodel/fieldconvert.h"
#include "forms/formedit.h"
#include "forms/scrndisp.h"
#include "forms/taly15io.h"
#include "platform/files.h"
#include "records/codefields.h"
#include "records/conventions.h"
#include "records/recordfile.h"
#include "records/returnnumber.h"

namespace records {
namespace {

using forms::FormScreen;
namespace keys = forms::keys;

// --- Set Up Forms ---------------------------------------------------------------------------

bool WriteLayoutRecord(FormScreen& screen) {
    screen.currentRecord = 1;
    return forms::WriteCurrentRecord(screen);
}

// Leaving a layout's field with its own letter blanks the other two.
void KeepOneLayout(FormScreen& screen) {
    for (int16_t field = 1; field <= 3; ++field) {
        // A field holding anything but its own letter leaves the others alone, so passing through
        // a blank field does not wipe the choice made elsewhere.
        if (!LeftField(screen.state, field) ||
            screen.text(field) != std::string(1, kLayoutLetters[field - 1]))
            continue;
        for (int16_t other = 1; other <= 3; ++other)
            if (other != field) screen.text(other).assign(1, ' ');
        CheckFields(screen, 1, 3);
    }
}

// --- Change Status --------------------------------------------------------------------------

// Where a file that carries a return's status keeps the return's number, its client and the
// status; returns marked deleted keep their status, time-sheet lines get it all the same.
struct StatusFile {
    // PutStatus works from this description alone, so name, recordLength and the slots must all
    // belong to the same file.
    const char* name;
    int recordLength;
    RecordSlot number, client, status;
    bool skipDeleted;
};
constexpr StatusFile kReturnStatus{kReturnFile, kReturnRecordLength, kReturnNumberSlot,
                                   kReturnClientSlot, kReturnStatusSlot, true};
constexpr StatusFile kSheetStatus{kTimeSheetFile, kTimeSheetRecordLength, kTimeSheetReturnSlot,
                                  kTimeSheetClientSlot, kTimeSheetStatusSlot, false};

std::string_view Trimmed(const FormScreen& screen, int field) {
    return TrimmedField(screen.text(field));
}

// True when a return not marked deleted has the wanted text in the slot, compared without its
// padding. An empty file gives false.
bool AnyLiveReturn(const DirectFile& returns, RecordSlot slot, std::string_view wanted) {
    bool found = false;
    ScanRecords(returns.number(), kReturnRecordLength, returns.recordCount(),
                         [&](int32_t, std::string_view record) {
                             // Each record overwrites found, so the scan has to stop at the first
                             // match; going on would let the next record reset it to false.
                             found = !IsDeleted(record) && TrimmedField(slot.of(record)) == wanted;
                             return !found;
                         });
    return found;
}

// The status byte of every record of the pair in the file, into the save.
void PutStatus(forms::ChangeSet& save, const DirectFile& file, const StatusFile& layout,
               std::string_view client, std::string_view number, char status) {
    ScanRecords(file.number(), layout.recordLength, file.recordCount(), [&](int32_t recordNumber, std::string_view record) {
        if (layout.skipDeleted && IsDeleted(record)) return true;
        if (TrimmedField(layout.client.of(record)) != client ||
            TrimmedField(layout.number.of(record)) != number)
            return true;
        // The record is copied whole and one byte replaced, so its other fields go back as they
        // were read. Nothing reaches the file until the caller commits the save.
        std::string changed(record);
        changed[layout.status.offset] = status;
        save.putRecord(file.number(), recordNumber, std::move(changed));
        return true;
    });
}

}  // namespace

void SetUpFormsScreen(FormScreen& screen) {
    forms::ShowFirstRecord(screen, 3);
    for (;;) {
        forms::EditOnce(screen);
        switch (screen.state.key) {
        case keys::kF3:
            WriteLayoutRecord(screen);
            forms::SayDone("Invoice form saved");
            PutCursorOn(screen, 1);
            break;
        case keys::kEsc:
            if (LeaveScreen(screen, [&] { return WriteLayoutRecord(screen); })) return;
            break;
        default:
            KeepOneLayout(screen);
            break;
        }
    }
}

void NextReturnNumberScreen(FormScreen& screen) {
    // Written, the number is saved: Esc after F3 must not ask about changes not saved.
    const auto writeNumber = [&] {
        // Only the first kReturnNumberLength characters are stored; a shorter text is taken as it
        // is.
        StoreLastReturnNumber(
            std::string_view(screen.text(1)).substr(0, kReturnNumberLength));
        screen.state.recordDirty = 0;
    };
    screen.text(1) = ReadLastReturnNumber();
    CheckFields(screen, 1, 1);
    for (;;) {
        forms::EditOnce(screen);
        switch (screen.state.key) {
        case keys::kF3:
            writeNumber();
            forms::SayDone("Last return number issued saved: " + std::string(Trimmed(screen, 1)));
            PutCursorOn(screen, 1);
            break;
        case keys::kEsc:
            // writeNumber gives no result of its own, so the lambda reports success for it and
            // lets the screen close.
            if (LeaveScreen(screen, [&] { writeNumber(); return true; })) return;
            break;
        default:
            if (FieldChanged(screen.state, 1)) CheckFields(screen, 1, 1);
            break;
        }
    }
}

// The form's own record, saved with F3, is separate from the change of status, which happens on
// leaving field 4 or taking a code from the list. Both data files stay open as long as the screen
// runs.
void ChangeStatusScreen(FormScreen& screen) {
    DirectFile sheets(kSheetStatus.name, kSheetStatus.recordLength);
    DirectFile returns(kReturnStatus.name, kReturnStatus.recordLength);
    CodeFields codes({{4, "New status code", &kStatusCodes}});
    // Clearing the field does more than tidy the form: applyStatus does nothing while the client
    // or the number is empty, so a refused value cannot be used.
    const auto refuse = [&](int16_t field, const char* message) {
        Warn(screen, message);
        screen.text(field).clear();
        CheckFields(screen, field, field);
        PutCursorOn(screen, field);
    };
    // The status goes into the pair's returns when it was changed, and into their time sheets
    // every time.
    const auto applyStatus = [&](bool changed) {
        // These are views into the form's own text, so the fields must not be altered before the
        // closing message has been built.
        const std::string_view client = Trimmed(screen, 2), number = Trimmed(screen, 3), status = Trimmed(screen, 4);
        // An empty form tabbed through would otherwise blank the status of every unnumbered line.
        if (client.empty() || number.empty() || status.empty()) return;
        // The returns and their time sheets change together or not at all.
        forms::ChangeSet save;
        if (changed) PutStatus(save, returns, kReturnStatus, client, number, status.front());
        PutStatus(save, sheets, kSheetStatus, client, number, status.front());
        save.commit();
        // The counts come from the save, so returns left out of it count as none. Leaving an
        // unedited status A with three matching lines says "Status A given to 0 returns and 3 time
        // sheets".
        const int returnsChanged = save.recordsOf(returns.number()), sheetsChanged = save.recordsOf(sheets.number());
        forms::SayDone("Status " + std::string(status) + " given to " + std::to_string(returnsChanged) +
                       (returnsChanged == 1 ? " return" : " returns") + " and " + std::to_string(sheetsChanged) +
                       (sheetsChanged == 1 ? " time sheet" : " time sheets"));
    };
    for (;;) {
        forms::EditOnce(screen);
        if (int16_t taken = 0; codes.handle(screen, taken)) {
            if (taken != 0) applyStatus(true);  // a code taken from the list is a change made
            continue;
        }
        switch (screen.state.key) {
        case keys::kF2:
            forms::StartNewRecord(screen);
            continue;
        case keys::kF3:
            // SaveRecord gives 0 when nothing was saved, and then no success message is shown.
            if (const int32_t record = forms::SaveRecord(screen)) forms::SaySaved("Status change", forms::Saved::Added, record);
            continue;
        case keys::kEsc:
            if (LeaveScreen(screen, [&] { return forms::SaveRecord(screen) != 0; })) return;
            continue;
        default:
            break;
        }
        // Client and number are looked up separately, not as a pair. Two values that exist on
        // different returns both pass, and PutStatus then finds no return carrying the two
        // together.
        if (FieldChanged(screen.state, 2) &&
            !AnyLiveReturn(returns, kReturnClientSlot, Trimmed(screen, 2)))
            refuse(2, "NOCLI");
        if (FieldChanged(screen.state, 3) &&
            !AnyLiveReturn(returns, kReturnNumberSlot, Trimmed(screen, 3)))
            refuse(3, "NORTN");
        if (LeftField(screen.state, 4)) applyStatus(screen.state.fieldEdited != 0);
    }
}

}  // namespace records
