/*
 * Runs three form screens, each a loop that lets EditOnce handle the input and then acts on the
 * key left in the screen's state. Two of them write a single stored value or record, on F3 or on
 * Esc after a confirmed question. The status screen also carries a change into other files: it
 * collects a rewrite for each matching return and time-sheet line, journals them together and then
 * writes them. Esc is the way out of each loop, and FinishScreen is called just before returning.
 */
#include "shell/utilitycommands.h"

#include <string>
#include <string_view>
#include <vector>

#include "formmodel/fieldconvert.h"
#include "forms/formedit.h"
#include "forms/scrndisp.h"
#include "forms/taly15io.h"
#include "platform/files.h"
#include "records/codefields.h"
#include "records/conventions.h"
#include "records/recordscan.h"
#include "records/returnnumber.h"
#include "records/returnsfile.h"
#include "records/savejournal.h"

namespace shell {
namespace {

using forms::FormScreen;
namespace keys = forms::keys;

// --- Set Up Forms ---------------------------------------------------------------------------

void WriteLayoutRecord(FormScreen& screen) {
    // The layout choice lives in record 1, so the record number is set before each write, and
    // saving again overwrites that record instead of adding one.
    screen.currentRecord = 1;
    forms::WriteCurrentRecord(screen);
}

// Leaving a layout's field with its own letter blanks the other two.
void KeepOneLayout(FormScreen& screen) {
    static constexpr char kLetters[] = {'P', 'Q', 'S'};
    for (int16_t field = 1; field <= 3; ++field) {
        // The value must be exactly the field's own letter. Leaving field 2 with "Q" blanks fields
        // 1 and 3, while a blank or another letter there leaves the others alone.
        if (!records::LeftField(screen.state, field) || screen.texts.at(field).value != std::string(1, kLetters[field - 1]))
            continue;
        for (int16_t other = 1; other <= 3; ++other)
            if (other != field) screen.texts.at(other).value.assign(1, ' ');
        // All three fields are checked again, because the loop above may have changed the two the
        // user was not in.
        records::CheckFields(screen, 1, 3);
    }
}

// --- Change Status --------------------------------------------------------------------------

// Where a file that carries a return's status keeps the return's number, its client and the
// status; returns marked deleted keep their status, time-sheet lines get it all the same.
struct StatusFile {
    const char* name;
    int recordLength;
    records::RecordSlot number, client;
    size_t status;
    bool skipDeleted;
};
constexpr StatusFile kReturnStatus{records::kReturnFile, records::kReturnRecordLength, records::kReturnNumberSlot,
                                   records::kReturnClientSlot, records::kReturnStatusSlot.offset, true};
constexpr StatusFile kSheetStatus{"TIMESH.DB", 131, {31, 4}, {35, 4}, 91, false};

// The result is a view, so it must not be used after the field's text has been changed.
std::string_view Trimmed(const FormScreen& screen, int field) {
    return records::TrimmedField(screen.texts.at(field).value);
}

// Tells whether a return not marked deleted holds the wanted text in the given slot, so one scan
// serves both client and number. Padding is trimmed from the stored side; the caller passes its
// text already trimmed.
bool AnyLiveReturn(const records::DirectFile& returns, records::RecordSlot slot, std::string_view wanted) {
    bool found = false;
    records::ScanRecords(returns.number(), records::kReturnRecordLength, returns.recordCount(),
                         [&](int32_t, std::string_view record) {
                             // Each record overwrites found, so the scan has to stop at the first
                             // match, or a later record would reset it to false.
                             found = !records::IsDeleted(record) && records::TrimmedField(slot.of(record)) == wanted;
                             return !found;
                         });
    return found;
}

// The status byte of every record of the pair in the file, as rewrites to make.
void CollectStatus(std::vector<records::RecordRewrite>& rewrites, records::DirectFile& file, const StatusFile& layout,
                   std::string_view client, std::string_view number, char status) {
    // The callback returns true on every path, because a pair can have many time-sheet lines and
    // all of them are wanted. Nothing is written here; the caller writes the whole list at once.
    records::ScanRecords(file.number(), layout.recordLength, file.recordCount(), [&](int32_t recordNumber, std::string_view record) {
        if (layout.skipDeleted && records::IsDeleted(record)) return true;
        if (records::TrimmedField(layout.client.of(record)) != client ||
            records::TrimmedField(layout.number.of(record)) != number)
            return true;
        // The rewrite holds the full record twice, as read and as it is to be. The two copies
        // differ at most in the one byte at layout.status, such as byte 91 of a 131-byte
        // time-sheet line.
        records::RecordRewrite rewrite{file.number(), recordNumber, std::string(record), std::string(record)};
        rewrite.changed[layout.status] = status;
        rewrites.push_back(std::move(rewrite));
        return true;
    });
}

}  // namespace

void SetUpForms(FormScreen& screen) {
    forms::ShowFirstRecord(screen, 3);
    for (;;) {
        forms::EditOnce(screen);
        switch (screen.state.key) {
        case keys::kF3:
            WriteLayoutRecord(screen);
            records::PutCursorOn(screen, 1);
            break;
        case keys::kEsc:
            // The question comes up only when there are unsaved edits; answering no leaves without
            // writing.
            if (screen.state.recordDirty != 0 && records::Confirmed(screen, "SAVENOW")) WriteLayoutRecord(screen);
            forms::FinishScreen(screen);
            return;
        default:
            KeepOneLayout(screen);
            break;
        }
    }
}

void NextReturnNumberScreen(FormScreen& screen) {
    // Written, the number is saved: Esc after F3 must not ask about changes not saved.
    const auto writeNumber = [&] {
        // Takes at most kReturnNumberLength characters from the start of the field; a shorter text
        // is passed on whole.
        records::StoreLastReturnNumber(
            std::string_view(screen.texts.at(1).value).substr(0, records::kReturnNumberLength));
        screen.state.recordDirty = 0;
    };
    screen.texts.at(1).value = records::ReadLastReturnNumber();
    records::CheckFields(screen, 1, 1);
    for (;;) {
        forms::EditOnce(screen);
        switch (screen.state.key) {
        case keys::kF3:
            writeNumber();
            records::PutCursorOn(screen, 1);
            break;
        case keys::kEsc:
            if (screen.state.recordDirty != 0 && records::Confirmed(screen, "SAVENOW")) writeNumber();
            forms::FinishScreen(screen);
            return;
        default:
            if (records::FieldChanged(screen.state, 1)) records::CheckFields(screen, 1, 1);
            break;
        }
    }
}

// Field 2 is the client, 3 the return number and 4 the status. Saving the form's own record with
// F3 or Esc does not touch the other files; the status reaches them through applyStatus, when
// field 4 is left or a code is taken from the list.
void ChangeStatus(FormScreen& screen) {
    records::DirectFile sheets("TIMESH.DB", kSheetStatus.recordLength);
    records::DirectFile returns(records::kReturnFile, records::kReturnRecordLength);
    records::CodeFields codes({{4, "New status code", &records::kStatusCodes}});
    // The refused field is emptied before the cursor goes back to it, so applyStatus does nothing
    // until a new client or number is entered.
    const auto refuse = [&](int16_t field, const char* message) {
        records::Warn(screen, message);
        screen.texts.at(field).value.clear();
        records::CheckFields(screen, field, field);
        records::PutCursorOn(screen, field);
    };
    // The status goes into the pair's returns when it was changed, and into their time sheets
    // every time.
    const auto applyStatus = [&](bool changed) {
        const std::string_view client = Trimmed(screen, 2), number = Trimmed(screen, 3), status = Trimmed(screen, 4);
        // An empty form tabbed through would otherwise blank the status of every unnumbered line.
        if (client.empty() || number.empty() || status.empty()) return;
        // The returns and their time sheets change together or not at all.
        std::vector<records::RecordRewrite> rewrites;
        // The status is one byte in both files, so just the first character is used; the check for
        // empty fields above makes front() valid.
        if (changed) CollectStatus(rewrites, returns, kReturnStatus, client, number, status.front());
        CollectStatus(rewrites, sheets, kSheetStatus, client, number, status.front());
        std::vector<records::JournaledRecord> journal;
        for (const records::RecordRewrite& r : rewrites)
            journal.push_back({r.file == returns.number() ? kReturnStatus.name : kSheetStatus.name, r.record, r.old, r.changed});
        // The journal must exist before the first record is rewritten and stays alive until the
        // lambda ends. Start-up calls FinishJournal to complete a save that a crash cut short.
        const records::SaveJournal saving(journal);
        records::RewriteRecords(rewrites);
    };
    for (;;) {
        forms::EditOnce(screen);
        // The code list gets the first look at each input; what it handles skips the key switch
        // and the field checks below.
        if (int16_t taken = 0; codes.handle(screen, taken)) {
            if (taken != 0) applyStatus(true);  // a code taken from the list is a change made
            continue;
        }
        switch (screen.state.key) {
        case keys::kF2:
            forms::StartNewRecord(screen);
            continue;
        case keys::kF3:
            forms::SaveRecord(screen);
            continue;
        case keys::kEsc:
            if (screen.state.recordDirty != 0 && records::Confirmed(screen, "SAVENOW")) forms::SaveRecord(screen);
            forms::FinishScreen(screen);
            return;
        default:
            break;
        }
        // Client and number are each looked up on their own, while CollectStatus wants both in the
        // same record, so a pair that no record carries yields no rewrites.
        if (records::FieldChanged(screen.state, 2) &&
            !AnyLiveReturn(returns, records::kReturnClientSlot, Trimmed(screen, 2)))
            refuse(2, "NOCLI");
        if (records::FieldChanged(screen.state, 3) &&
            !AnyLiveReturn(returns, records::kReturnNumberSlot, Trimmed(screen, 3)))
            refuse(3, "NORTN");
        // Leaving the status field unedited still brings the pair's time-sheet lines to the status
        // shown, but leaves the returns as they are.
        if (records::LeftField(screen.state, 4)) applyStatus(screen.state.fieldEdited != 0);
    }
}

}  // namespace shell
