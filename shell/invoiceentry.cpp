/*
 * Runs the invoice form: a return is chosen, its unbilled time added up, and the invoice printed,
 * saved, browsed or deleted. The loop in run() edits once, lets the code fields act first, then
 * handles function keys, and otherwise checks whether the return number was left or the terms
 * changed. Saving goes through markAndSave, which writes the invoice and marks its time lines
 * under one journal. The form's texts hold the invoice itself, while header_ gathers what the
 * printed heading needs and must be refreshed before printing.
 */
#include "shell/invoiceentry.h"

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fields/qscalc.h"
#include "formmodel/fieldconvert.h"
#include "formmodel/lebytes.h"
#include "forms/formedit.h"
#include "forms/scrndisp.h"
#include "forms/taly15io.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "records/clients.h"
#include "records/codefields.h"
#include "records/conventions.h"
#include "records/nameindex.h"
#include "records/recordscan.h"
#include "records/returnsfile.h"
#include "records/savejournal.h"
#include "shell/invoiceheader.h"
#include "shell/invoiceprint.h"

namespace shell {
namespace {

namespace keys = forms::keys;
using records::TrimmedField;

constexpr int kSheetLength = 131, kTermsLength = 37;
constexpr int kOverflow = 6;  // the runtime's overflow error

// Fields of the INVINP form.
enum Field : int16_t {
    // These numbers index the form's texts and definitions directly. Names without a value count
    // on from the one before, so kReturnNumber is 3 and kTimeTotal 7. The order matters, as ranges
    // such as kReturnNumber to kService are checked and cleared together.
    kMark = 1, kDate, kReturnNumber, kClient, kClientName, kService, kTimeTotal,
    kTerms = 9, kTermsText = 10, kReturnType = 13, kPreparer = 14, kLastFilled = 17, kPrinted = 24
};

// Offsets from 0 in a time-sheet line of 131 bytes. The amount is an 8-byte number in bytes 122 to
// 129, and the billed mark is the last byte.
struct SheetRecord {
    static constexpr size_t kNumber = 31, kWorkCode = 66, kAmount = 122, kBilled = 130;
};
constexpr size_t kCodeWidth = 4, kServiceWidth = 23;
constexpr char kBilledMark = 'B';

std::string TrimTrailingBlanks(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return std::string(text);
}

// Accepts "01" to "08"; "00", "09" and a code with a blank in it are left out of the total.
bool IsBillableCode(std::string_view code) { return code.size() == 2 && code[0] == '0' && code[1] >= '1' && code[1] <= '8'; }

// One object serves one stay on the screen. Its five files, the pick list and the browsing
// positions last as long as it does.
class InvoiceScreen {
public:
    explicit InvoiceScreen(forms::FormScreen& screen)
        : screen_(screen),
          returns_(records::kReturnFile, records::kReturnRecordLength),
          sheets_("TIMESH.DB", kSheetLength),
          clients_("CLIENT.DB", records::kClientRecordLength),
          terms_("INVTERM.DB", kTermsLength),
          invoices_("INVINP.DB", kInvoiceRecordLength),
          codes_({{kTerms, "Terms code", &records::kTermsCodes, false, true},
                  {kReturnType, "Return type", &records::kReturnTypes},
                  {kPreparer, "Preparer", &records::kEmployeeIds}}) {}

    void run() {
        // Without returns or without time lines there is nothing to invoice. The exception takes
        // control out of the screen, past the caller's normal return.
        if (returns_.recordCount() == 0 || sheets_.recordCount() == 0) {
            forms::AskAndResume(screen_, "NOTLOO");
            platform::files().closeAll();
            throw platform::ReturnToMainScreen{};
        }
        // Built once here, so a return added while the screen is in use is not in the list.
        buildPickList();
        for (;;) {
            forms::EditOnce(screen_);
            // When the code fields handled the input, the key is not looked at again. A terms code
            // taken from them still needs its text fetched.
            if (int16_t taken = 0; codes_.handle(screen_, taken)) {
                if (taken == kTerms) lookUpTerms();
                continue;
            }
            switch (screen_.state.key) {
            // Here continue goes on with the outer loop, so the field checks below the switch run
            // for other keys alone.
            case keys::kF2: startNew(); continue;
            case keys::kF3: markAndSave(); continue;
            case keys::kF4: browseAll(); continue;
            case keys::kF5: pickReturn(); continue;
            case keys::kF6: browseLive(); continue;
            case keys::kF7: deleteFetched(); continue;
            case keys::kF10: printAndSave(); continue;
            case keys::kEsc:
                if (screen_.state.recordDirty != 0 && records::Confirmed(screen_, "SAVENOW")) markAndSave();
                forms::FinishScreen(screen_);
                return;
            default: break;
            }
            // Both checks look at the same edit, so one pass may do either, both or neither.
            if (records::LeftField(screen_.state, kReturnNumber)) leaveReturnNumber();
            if (records::FieldChanged(screen_.state, kTerms)) lookUpTerms();
        }
    }

private:
    // The bounds-checked at() throws for a field number the loaded form does not have.
    std::string& text(int field) { return screen_.texts.at(static_cast<size_t>(field)).value; }

    void buildPickList() {
        pickList_ = records::NameIndex(records::ReadIndexEntries(
            returns_.number(), records::kReturnRecordLength, returns_.recordCount(),
            records::IndexSource{static_cast<int>(records::kReturnClientSlot.offset),
                                 static_cast<int>(records::kReturnClientNameSlot.offset)}));
        pickList_.sort();
        pickList_.rebuildNames();
    }

    // --- the return, its time and its client --------------------------------------------------

    void fillFromReturn(std::string_view record) {
        text(kReturnNumber) = std::string(records::kReturnNumberSlot.of(record));
        text(kClient) = std::string(records::kReturnClientSlot.of(record));
        text(kClientName) = TrimTrailingBlanks(records::kReturnClientNameSlot.of(record));
        // Cut to the 23 characters of the service field and kept aside, because totalTheTime puts
        // it back on the form and into the heading.
        printDescription_ = std::string(records::kReturnDescriptionSlot.of(record).substr(0, kServiceWidth));
        text(kService) = printDescription_;
    }

    void leaveReturnNumber() {
        // The order matters: the look-up fills in the number and the client that the next two
        // steps read. The total is taken afresh even when the number was not edited. An unknown
        // number is cleared by the look-up, so the total then finds no lines either.
        if (screen_.state.fieldEdited != 0) lookUpReturn();
        totalTheTime();
        lookUpClient();
    }

    void lookUpReturn() {
        const std::string wanted(TrimmedField(text(kReturnNumber)));
        std::optional<std::string> found;
        records::ScanRecords(returns_.number(), records::kReturnRecordLength, returns_.recordCount(), [&](int32_t, std::string_view record) {
            // Returning true goes on to the next record and false ends the scan, so the first live
            // return with that number is taken. Both sides are trimmed, so padding does not affect
            // the match.
            if (records::IsDeleted(record) || TrimmedField(records::kReturnNumberSlot.of(record)) != wanted)
                return true;
            // Copied, since it is used after the scan has ended.
            found.emplace(record);
            return false;
        });
        if (!found) {
            records::Warn(screen_, "NORTN");
            text(kReturnNumber).clear();
            records::CheckFields(screen_, kReturnNumber, kReturnNumber);
            records::PutCursorOn(screen_, kReturnNumber);
            return;
        }
        fillFromReturn(*found);
        records::CheckFields(screen_, kClient, kService);
        forms::ShowFields(kReturnNumber, kService, screen_.texts, screen_.defs);
    }

    // Without a return number no line is the invoice's: the total is none.
    void totalTheTime() {
        const std::string wanted(TrimmedField(text(kReturnNumber)));
        double total = 0;
        if (!wanted.empty())
            records::ScanRecords(sheets_.number(), kSheetLength, sheets_.recordCount(), [&](int32_t, std::string_view line) {
            // Adds lines that are live, not yet billed, of a billable code and of this return.
            // With 100.00 under "01", 50.00 under "09" and 25.00 under "03" already billed, the
            // total is 100.00.
            if (!records::IsDeleted(line) && line[SheetRecord::kBilled] != kBilledMark &&
                IsBillableCode(line.substr(SheetRecord::kWorkCode, 2)) &&
                TrimmedField(line.substr(SheetRecord::kNumber, kCodeWidth)) == wanted)
                total += forms::GetDouble(reinterpret_cast<const uint8_t*>(line.data() + SheetRecord::kAmount));
            return true;
        });
        // A damaged amount must never be billed as nothing at all.
        if (!std::isfinite(total)) throw platform::RuntimeError(kOverflow, "time-sheet amounts");
        // Amounts that cancel out, such as 50.00 and -50.00, count as no time too. The return and
        // client fields are then emptied and the cursor goes back to the number.
        if (total == 0) {
            records::Warn(screen_, "NOTIME");
            for (int field = kReturnNumber; field <= kService; ++field) text(field).clear();
            records::CheckFields(screen_, kReturnNumber, kService);
            records::PutCursorOn(screen_, kReturnNumber);
            return;
        }
        text(kService) = printDescription_;
        const forms::FieldDef& totalDef = screen_.defs.at(kTimeTotal);
        text(kTimeTotal) = forms::FormatNumber(total, totalDef, totalDef.width());
        records::CheckFields(screen_, kService, kTimeTotal);
        // The total has just changed, so the calculated fields are worked out again before the
        // fields up to kLastFilled are checked.
        fields::RecalculateFields(0, kTimeTotal, screen_.defs, screen_.texts);
        records::CheckFields(screen_, kClient, kLastFilled);
        takeInvoiceFields();
        header_.description = printDescription_;
    }

    void takeInvoiceFields() {
        // The return number serves as the invoice number. The address and the description are not
        // taken here; lookUpClient and the callers set those.
        header_.invoiceNumber = text(kReturnNumber);
        header_.invoiceDate = text(kDate);
        header_.customer = text(kClient);
        header_.clientName = text(kClientName);
    }

    // With no live client of that identifier the address is left empty rather than taken
    // from whichever client happened to be read last.
    void lookUpClient() {
        const std::string wanted(TrimmedField(text(kClient)));
        // Emptied before the scan, because a scan without a match assigns nothing.
        header_.street = header_.city = header_.state = header_.zip = "";
        records::ScanRecords(clients_.number(), records::kClientRecordLength, clients_.recordCount(), [&](int32_t, std::string_view record) {
            if (records::IsDeleted(record) || TrimmedField(records::kClientIdSlot.of(record)) != wanted) return true;
            header_.street = records::kClientStreetSlot.of(record);
            header_.city = records::kClientCitySlot.of(record);
            header_.state = records::kClientStateSlot.of(record);
            header_.zip = records::kClientZipSlot.of(record);
            return false;
        });
    }

    // Deleted terms are still found; the code fields have refused any other code.
    void lookUpTerms() {
        const std::string wanted(TrimmedField(text(kTerms)));
        records::ScanRecords(terms_.number(), kTermsLength, terms_.recordCount(), [&](int32_t, std::string_view record) {
            // Byte 0 is the deletion mark, byte 1 the one-character code, and the 35 bytes after
            // it the text, which makes up the record's 37.
            if (TrimmedField(record.substr(1, 1)) != wanted) return true;
            termsText_ = record.substr(2, 35);
            return false;
        });
        text(kTermsText) = termsText_;
        records::CheckFields(screen_, kTerms, kTermsText);
    }

    void pickReturn() {
        const std::optional<records::ChosenRecord> chosen =
            records::ChooseLiveRecord(screen_, pickList_, "NOTLOO", returns_);
        if (!chosen) return;  // the form as it was
        records::RequestRepaint(screen_);
        const std::string& record = chosen->bytes;
        fillFromReturn(record);
        // Replaces the trimmed name that fillFromReturn set with the name at its stored width. The
        // time is not added up here; that happens when the return number field is left.
        text(kClientName) = std::string(records::kReturnClientNameSlot.of(record));
        records::CheckFields(screen_, kReturnNumber, kService);
    }

    // --- saving -------------------------------------------------------------------------------

    // Every save of an invoice bills its time, the one offered by "SAVENOW" included.
    void startNew() {
        if (screen_.state.recordDirty != 0 && records::Confirmed(screen_, "SAVENOW")) {
            // The save ends by starting a new record itself, so nothing more is to be done.
            markAndSave();
            return;
        }
        // The changes were refused or there were none. Clearing the flag first keeps
        // StartNewRecord from offering the same save again.
        screen_.state.recordDirty = 0;
        forms::StartNewRecord(screen_);
    }

    // The invoice first, then the return's lines marked billed; when either fails, both files
    // are put back as they were, and the journal completes a save that a crash stopped, so time
    // is never billed without its invoice nor an invoice kept without its billed time.
    void markAndSave() {
        const std::string wanted(TrimmedField(text(kReturnNumber)));
        // The invoice's place is fixed before anything is written: the next free number for a new
        // invoice, or the fetched one's own.
        const int32_t target = screen_.currentRecord;
        std::string invoice = forms::RecordBuffer(screen_.texts);
        // Brought to the full record length so that the journal holds a whole record.
        invoice.resize(kInvoiceRecordLength, '\0');
        // Each journal entry holds the bytes before and after. With 40 invoices on file, number 41
        // has no old bytes and gets an empty text, while number 12 gets its present record.
        std::vector<records::JournaledRecord> journal{
            {"INVINP.DB", target, target <= invoices_.recordCount() ? invoices_.read(target) : "", invoice}};
        std::vector<records::RecordRewrite> marks;
        // Without a return number no line is the invoice's.
        if (!wanted.empty())
            records::ScanRecords(sheets_.number(), kSheetLength, sheets_.recordCount(), [&](int32_t number, std::string_view line) {
            // Lines are chosen by return number alone, without the tests on work code and deletion
            // that the total applies.
            if (TrimmedField(line.substr(SheetRecord::kNumber, kCodeWidth)) != wanted) return true;
            records::RecordRewrite mark{sheets_.number(), number, std::string(line), std::string(line)};
            // One byte differs between the old line and the changed one, so the rest of the line
            // is written back as it was read.
            mark.changed[SheetRecord::kBilled] = kBilledMark;
            // The journal takes its copies before the mark is moved into the list, which would
            // leave its texts without their contents.
            journal.push_back({"TIMESH.DB", number, mark.old, mark.changed});
            marks.push_back(std::move(mark));
            return true;
        });
        {
            // The journal is made from the complete list before the first write, and the block
            // ends it before the form goes on to a new record.
            const records::SaveJournal saving(journal);
            forms::WriteCurrentRecord(screen_, [&] { records::RewriteRecords(marks); });
        }
        forms::StartNewRecord(screen_);
    }

    // Printed first: a printer that fails leaves the lines unbilled and the invoice unsaved. The
    // invoice's own fields head it as they stand now, a date typed after the return included.
    void printAndSave() {
        takeInvoiceFields();
        PrintInvoice(ChosenInvoiceLayout(), header_, screen_.texts);
        // Set after the printing and before the save, so the stored invoice carries the mark. An
        // exception from the printing skips both.
        text(kPrinted) = "P";
        records::CheckFields(screen_, kPrinted, kPrinted);
        markAndSave();
    }

    // --- browsing and deleting ----------------------------------------------------------------

    // A fetched invoice becomes the one on the form: saving it again rewrites it, and its own
    // fields head a reprint.
    void fetch(int32_t record) {
        // The texts must be read first, since the heading and the client's address are taken from
        // them.
        forms::ReadRecord(record, screen_.texts, screen_.defs);
        records::ShowAllFromRecord(screen_);
        // Without this a save would go to the number of the new record, and the fetched invoice
        // would be stored twice.
        screen_.currentRecord = record;
        takeInvoiceFields();
        // Taken from the stored invoice, because printDescription_ still belongs to the return
        // last looked up.
        header_.description = text(kService);
        lookUpClient();
        records::RequestRepaint(screen_);
    }

    // Deleted invoices included; after invoice 1 one F4 fetches nothing and the next starts over.
    void browseAll() {
        // Offered before the records are counted, as the save may add one.
        if (screen_.state.recordDirty != 0 && records::Confirmed(screen_, "SAVENOW")) markAndSave();
        const int32_t count = invoices_.recordCount();
        if (count == 0) {
            forms::AskAndResume(screen_, "NOREC");
            return;
        }
        // With 3 invoices, repeated calls give 3, 2, 1, then 0, which fetches nothing, and then 3
        // again.
        allPosition_ = allPosition_ == 0 ? count : allPosition_ - 1;
        if (allPosition_ > count) allPosition_ = count;
        if (allPosition_ == 0) return;
        fetch(allPosition_);
    }

    void browseLive() {
        const int32_t count = invoices_.recordCount();
        if (count == 0) {
            forms::AskAndResume(screen_, "NOREC");
            return;
        }
        // Unlike browseAll this does not stop at 0: with 3 invoices it gives 3, 2, 1 and then 3.
        livePosition_ = livePosition_ <= 1 || livePosition_ > count ? count : livePosition_ - 1;
        // A deleted invoice gives a warning and leaves the form as it is, but the position has
        // moved, so the next F6 goes on to the one before it.
        if (records::IsDeleted(invoices_.read(livePosition_))) {
            records::Warn(screen_, "DELETED");
            return;
        }
        fetch(livePosition_);
        fetchedLive_ = livePosition_;
    }

    void deleteFetched() {
        // The question comes first, so it is asked even when no invoice has been fetched; the
        // answer then deletes nothing.
        if (records::Confirmed(screen_, "DELETE") && fetchedLive_ != 0) {
            std::string record = invoices_.read(fetchedLive_);
            // Deletion changes the first byte and keeps the record in its place, so the numbers of
            // other invoices do not shift and browseAll still finds this one.
            record[0] = records::kDeletedMark;
            invoices_.write(fetchedLive_, record);
            // Otherwise startNew would offer to save the invoice just deleted, and that save would
            // write it back.
            screen_.state.recordDirty = 0;
            fetchedLive_ = 0;
        }
        // Reached after a refusal as well, so F7 ends with a new record in either case.
        startNew();
    }

    forms::FormScreen& screen_;
    records::DirectFile returns_, sheets_, clients_, terms_, invoices_;
    records::CodeFields codes_;
    records::NameIndex pickList_;
    // Filled bit by bit by the look-ups and read by printAndSave.
    InvoicePrintHeader header_;
    std::string printDescription_, termsText_;
    // Record numbers count from 1, so 0 stands for nothing browsed or fetched yet.
    int32_t allPosition_ = 0, livePosition_ = 0, fetchedLive_ = 0;
};

}  // namespace

void InvoiceEntry(forms::FormScreen& screen) { InvoiceScreen(screen).run(); }

}  // namespace shell
