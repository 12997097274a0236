#include "records/invoiceentry.h"

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/invoicefile.h"
#include "datafiles/returnfile.h"
#include "datafiles/termsfile.h"
#include "datafiles/timesheetfile.h"
#include "datafiles/workcodefile.h"
#include "fields/qscalc.h"
#include "formmodel/fieldconvert.h"
#include "formmodel/lebytes.h"
#include "forms/formedit.h"
#include "forms/scrndisp.h"
#include "forms/taly15io.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/printer.h"
#include "records/clients.h"
#include "records/codefields.h"
#include "records/conventions.h"
#include "records/invoiceheader.h"
#include "records/invoiceprint.h"
#include "records/nameindex.h"
#include "records/recordfile.h"

namespace records {
namespace {

namespace keys = forms::keys;

constexpr int kOverflow = 6;  // the runtime's overflow error

// Fields of the INVINP form.
enum Field : int16_t {
    kMark = 1, kDate, kReturnNumber, kClient, kClientName, kService, kTimeTotal,
    kTerms = 9, kTermsText = 10, kReturnType = 13, kPreparer = 14, kLastFilled = 17, kPrinted = 24
};

constexpr size_t kServiceWidth = 23;

class Invoices {
public:
    explicit Invoices(forms::FormScreen& screen)
        : screen_(screen),
          returns_(kReturnFile, kReturnRecordLength),
          sheets_(kTimeSheetFile, kTimeSheetRecordLength),
          clients_(kClientFile, kClientRecordLength),
          terms_(kTermsFile, kTermsRecordLength),
          invoices_(kInvoiceFile, kInvoiceRecordLength),
          codes_({{kTerms, "Terms code", &kTermsCodes, false, true},
                  {kReturnType, "Return type", &kReturnTypes},
                  {kPreparer, "Preparer", &kEmployeeIds}}) {}

    void run() {
        if (returns_.recordCount() == 0 || sheets_.recordCount() == 0) {
            forms::AskAndResume(screen_, "NOTLOO");
            platform::files().closeAll();
            throw platform::ReturnToMainScreen{};
        }
        buildPickList();
        for (;;) {
            forms::EditOnce(screen_);
            if (int16_t taken = 0; codes_.handle(screen_, taken)) {
                if (taken == kTerms) lookUpTerms();
                continue;
            }
            switch (screen_.state.key) {
            case keys::kF2: startNew(); continue;
            case keys::kF3: markAndSave(); continue;
            case keys::kF4: browseAll(); continue;
            case keys::kF5: pickReturn(); continue;
            case keys::kF6: browseLive(); continue;
            case keys::kF7: deleteFetched(); continue;
            case keys::kF10: printAndSave(); continue;
            case keys::kEsc:
                if (LeaveScreen(screen_, [&] { return markAndSave(); })) return;
                continue;
            default: break;
            }
            if (LeftField(screen_.state, kReturnNumber)) leaveReturnNumber();
            if (FieldChanged(screen_.state, kTerms)) lookUpTerms();
        }
    }

private:
    void buildPickList() {
        pickList_ = NameIndex(ReadIndexEntries(
            returns_.number(), kReturnRecordLength, returns_.recordCount(),
            IndexSource{static_cast<int>(kReturnClientSlot.offset),
                                 static_cast<int>(kReturnClientNameSlot.offset)}));
        pickList_.sort();
        pickList_.rebuildNames();
    }

    // --- the return, its time and its client --------------------------------------------------

    void fillFromReturn(std::string_view record) {
        screen_.text(kReturnNumber) = std::string(kReturnNumberSlot.of(record));
        screen_.text(kClient) = std::string(kReturnClientSlot.of(record));
        screen_.text(kClientName) = WithoutTrailingBlanks(kReturnClientNameSlot.of(record));
        printDescription_ = std::string(kReturnDescriptionSlot.of(record).substr(0, kServiceWidth));
        screen_.text(kService) = printDescription_;
    }

    void leaveReturnNumber() {
        if (screen_.state.fieldEdited != 0) lookUpReturn();
        totalTheTime();
        lookUpClient();
    }

    void lookUpReturn() {
        const std::string wanted(TrimmedField(screen_.text(kReturnNumber)));
        std::optional<std::string> found;
        ScanRecords(returns_.number(), kReturnRecordLength, returns_.recordCount(), [&](int32_t, std::string_view record) {
            if (IsDeleted(record) || TrimmedField(kReturnNumberSlot.of(record)) != wanted)
                return true;
            found.emplace(record);
            return false;
        });
        if (!found) {
            Warn(screen_, "NORTN");
            screen_.text(kReturnNumber).clear();
            CheckFields(screen_, kReturnNumber, kReturnNumber);
            PutCursorOn(screen_, kReturnNumber);
            return;
        }
        fillFromReturn(*found);
        CheckFields(screen_, kClient, kService);
        forms::ShowFields(kReturnNumber, kService, screen_.texts, screen_.defs);
    }

    // The return's live, billable, unbilled time-sheet lines and what they come to; none
    // without a return number.
    struct Unbilled {
        std::vector<int32_t> lines;
        double total = 0;
    };
    Unbilled unbilledTime() const {
        const std::string wanted(TrimmedField(screen_.text(kReturnNumber)));
        Unbilled time;
        if (!wanted.empty())
            ScanRecords(sheets_.number(), kTimeSheetRecordLength, sheets_.recordCount(), [&](int32_t number, std::string_view line) {
            if (!IsDeleted(line) && line[kTimeSheetBilledSlot.offset] != kBilledMark &&
                RateSlotOf(kTimeSheetWorkCodeSlot.of(line)) &&
                TrimmedField(kTimeSheetReturnSlot.of(line)) == wanted) {
                time.lines.push_back(number);
                time.total += forms::GetDouble(reinterpret_cast<const uint8_t*>(line.data() + kTimeSheetAmountSlot.offset));
            }
            return true;
        });
        return time;
    }

    // Without a return number no line is the invoice's: the total is none.
    void totalTheTime() {
        Unbilled time = unbilledTime();
        totalled_ = std::move(time.lines);
        const double total = time.total;
        // A damaged amount must never be billed as nothing at all.
        if (!std::isfinite(total)) throw platform::RuntimeError(kOverflow, "time-sheet amounts");
        if (total == 0) {
            Warn(screen_, "NOTIME");
            for (int field = kReturnNumber; field <= kService; ++field) screen_.text(field).clear();
            CheckFields(screen_, kReturnNumber, kService);
            PutCursorOn(screen_, kReturnNumber);
            return;
        }
        screen_.text(kService) = printDescription_;
        const forms::FieldDef& totalDef = screen_.defs.at(kTimeTotal);
        screen_.text(kTimeTotal) = forms::FormatNumber(total, totalDef, totalDef.width());
        CheckFields(screen_, kService, kTimeTotal);
        fields::RecalculateFields(0, kTimeTotal, screen_.defs, screen_.texts);
        CheckFields(screen_, kClient, kLastFilled);
        takeInvoiceFields();
        header_.description = printDescription_;
    }

    void takeInvoiceFields() {
        header_.invoiceNumber = screen_.text(kReturnNumber);
        header_.invoiceDate = screen_.text(kDate);
        header_.customer = screen_.text(kClient);
        header_.clientName = screen_.text(kClientName);
    }

    // With no live client of that identifier the address is left empty rather than taken
    // from whichever client happened to be read last.
    void lookUpClient() {
        const std::string wanted(TrimmedField(screen_.text(kClient)));
        header_.street = header_.city = header_.state = header_.zip = "";
        ScanRecords(clients_.number(), kClientRecordLength, clients_.recordCount(), [&](int32_t, std::string_view record) {
            if (IsDeleted(record) || TrimmedField(kClientIdSlot.of(record)) != wanted) return true;
            header_.street = kClientStreetSlot.of(record);
            header_.city = kClientCitySlot.of(record);
            header_.state = kClientStateSlot.of(record);
            header_.zip = kClientZipSlot.of(record);
            return false;
        });
    }

    // Deleted terms are still found; the code fields have refused any other code.
    void lookUpTerms() {
        const std::string wanted(TrimmedField(screen_.text(kTerms)));
        ScanRecords(terms_.number(), kTermsRecordLength, terms_.recordCount(), [&](int32_t, std::string_view record) {
            if (TrimmedField(kTermsCodeSlot.of(record)) != wanted) return true;
            termsText_ = kTermsTextSlot.of(record);
            return false;
        });
        screen_.text(kTermsText) = termsText_;
        CheckFields(screen_, kTerms, kTermsText);
    }

    // The return goes into the invoice being typed, which keeps the rest of what was typed and
    // has unsaved changes now; the field with the cursor takes up its new text. Its time is
    // totalled at once, so that a save straight after bills the time the invoice shows.
    void pickReturn() {
        const std::optional<ChosenRecord> chosen =
            ChooseLiveRecord(screen_, pickList_, "NOTLOO", returns_);
        if (!chosen) return;  // the form as it was
        const std::string& record = chosen->bytes;
        fillFromReturn(record);
        screen_.text(kClientName) = std::string(kReturnClientNameSlot.of(record));
        CheckFields(screen_, kReturnNumber, kService);
        totalTheTime();
        lookUpClient();
        screen_.state.recordDirty = -1;
        screen_.action = forms::kFormReenter;
    }

    // --- saving -------------------------------------------------------------------------------

    // Every save of an invoice bills its time, the one offered by "SAVENOW" included.
    void startNew() {
        if (screen_.state.recordDirty != 0 && Confirmed(screen_, "SAVENOW")) {
            markAndSave();
            return;
        }
        screen_.state.recordDirty = 0;
        totalled_.reset();
        forms::StartNewRecord(screen_);
    }

    // The invoice and the return's lines marked billed as one save: time is never billed without
    // its invoice nor an invoice kept without its billed time. A new invoice bills the lines its
    // total was made of: when other clerks billed some of them meanwhile, or added others, the
    // save stops (BILLED) and the total is made again. False when it did not save.
    bool markAndSave() {
        {
            forms::ChangeSet save;
            if (billedMeanwhile()) {
                save.abandon();
                refuseBilled();
                return false;
            }
            const bool adding = screen_.currentRecord > invoices_.recordCount();
            markBilled(save, TrimmedField(screen_.text(kReturnNumber)));
            if (!forms::WriteCurrentRecord(screen_, save)) return false;
            forms::SaySaved("Invoice", adding ? forms::Saved::Added : forms::Saved::Replaced, screen_.currentRecord);
        }
        totalled_.reset();
        forms::StartNewRecord(screen_);
        return true;
    }

    bool billedMeanwhile() const { return totalled_ && unbilledTime().lines != *totalled_; }
    void refuseBilled() {
        Warn(screen_, "BILLED");
        totalTheTime();
        RequestRepaint(screen_);
    }

    // Without a return number no line is the invoice's.
    void markBilled(forms::ChangeSet& save, std::string_view wanted) {
        if (wanted.empty()) return;
        ScanRecords(sheets_.number(), kTimeSheetRecordLength, sheets_.recordCount(), [&](int32_t number, std::string_view line) {
            if (TrimmedField(kTimeSheetReturnSlot.of(line)) != wanted) return true;
            std::string marked(line);
            marked[kTimeSheetBilledSlot.offset] = kBilledMark;
            save.putRecord(sheets_.number(), number, std::move(marked));
            return true;
        });
    }

    // Printed first: a printer that fails leaves the lines unbilled and the invoice unsaved. The
    // invoice's own fields head it as they stand now, a date typed after the return included.
    void printAndSave() {
        // Without a return number there is no invoice number to print and no time to bill.
        if (TrimmedField(screen_.text(kReturnNumber)).empty()) {
            Warn(screen_, "NORTN");
            PutCursorOn(screen_, kReturnNumber);
            return;
        }
        if (billedMeanwhile()) {  // nothing printed that would not be saved
            refuseBilled();
            return;
        }
        takeInvoiceFields();
        PrintInvoice(ChosenInvoiceLayout(), header_, screen_.texts);
        screen_.text(kPrinted) = "P";
        CheckFields(screen_, kPrinted, kPrinted);
        markAndSave();
        forms::SayDone("Invoice " + std::string(TrimmedField(header_.invoiceNumber)) + " printed to " +
                       platform::printer().lastDelivery());
    }

    // --- browsing and deleting ----------------------------------------------------------------

    // A fetched invoice becomes the one on the form: saving it again rewrites it, and its own
    // fields head a reprint.
    void fetch(int32_t record) {
        totalled_.reset();  // saved again, it bills nothing new of its own
        forms::ReadRecord(record, screen_.texts, screen_.defs);
        ShowAllFromRecord(screen_);
        screen_.currentRecord = record;
        takeInvoiceFields();
        header_.description = screen_.text(kService);
        lookUpClient();
        RequestRepaint(screen_);
    }

    // Deleted invoices included; after invoice 1 one F4 fetches nothing and the next starts over.
    void browseAll() {
        if (screen_.state.recordDirty != 0 && Confirmed(screen_, "SAVENOW")) markAndSave();
        const int32_t count = invoices_.recordCount();
        if (count == 0) {
            forms::AskAndResume(screen_, "NOREC");
            return;
        }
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
        livePosition_ = livePosition_ <= 1 || livePosition_ > count ? count : livePosition_ - 1;
        if (IsDeleted(invoices_.read(livePosition_))) {
            Warn(screen_, "DELETED");
            return;
        }
        fetch(livePosition_);
        fetchedLive_ = livePosition_;
    }

    // With no live invoice fetched the question is asked all the same, and nothing deleted.
    void deleteFetched() {
        if (fetchedLive_ == 0) {
            Confirmed(screen_, "DELETE");
        } else {
            const Deletion deletion = DeleteOnConfirm(screen_, "Invoice", invoices_, fetchedLive_);
            if (deletion == Deletion::ChangedMeanwhile) return;
            if (deletion == Deletion::Deleted) fetchedLive_ = 0;
        }
        startNew();
    }

    forms::FormScreen& screen_;
    DirectFile returns_, sheets_, clients_, terms_, invoices_;
    CodeFields codes_;
    NameIndex pickList_;
    InvoicePrintHeader header_;
    std::string printDescription_, termsText_;
    int32_t allPosition_ = 0, livePosition_ = 0, fetchedLive_ = 0;
    std::optional<std::vector<int32_t>> totalled_;  // the lines of the total shown, for a new invoice
};

}  // namespace

void InvoiceScreen(forms::FormScreen& screen) { Invoices(screen).run(); }

}  // namespace records
