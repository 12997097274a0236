#include "records/timesheets.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "fields/qscalc.h"
#include "formmodel/fieldconvert.h"
#include "forms/browse.h"
#include "forms/formedit.h"
#include "forms/scrndisp.h"
#include "forms/taly15io.h"
#include "records/codefields.h"
#include "records/conventions.h"
#include "records/employees.h"
#include "records/indexfiles.h"
#include "records/recordfile.h"
#include "datafiles/returnfile.h"
#include "records/workcodes.h"

namespace records {
namespace {

namespace keys = forms::keys;

// Fields of the TIMESH form.
enum Field : int16_t {
    kEmployee = 2, kEmployeeName, kDate, kReturnNumber, kClient, kClientName, kWorkCode, kWorkDescription, kStatus,
    kHours, kRate, kExpense, kReference, kAmount
};

// What the return check compares: a return number trimmed as the check trims it, packed with
// its length into one number; a deleted return's never equals a number typed.
uint64_t ReturnNumberKey(std::string_view trimmed, bool deleted = false) {
    uint64_t key = uint64_t{trimmed.size()} << 32 | (deleted ? uint64_t{1} << 40 : 0);
    for (size_t i = 0; i < trimmed.size() && i < 4; ++i) key |= uint64_t{static_cast<uint8_t>(trimmed[i])} << (8 * i);
    return key;
}

class TimeSheets {
public:
    explicit TimeSheets(forms::FormScreen& screen)
        : screen_(screen), employees_(kEmployeeFile, kEmployeeRecordLength), returns_(kReturnFile, kReturnRecordLength),
          codes_({{kWorkCode, "Work code", &kWorkCodes, false}}) {}

    void run() {
        indexEmployees();
        const int32_t returns = returns_.recordCount();
        if (returns == 0) {
            forms::AskAndResume(screen_, "NORRF");
            forms::FinishScreen(screen_);
            return;
        }
        indexReturns(returns);
        workCodes_.emplace(kWorkCodeFile, kWorkCodeRecordLength);
        workCodeCount_ = workCodes_->recordCount();
        sheets_.emplace(kTimeSheetFile, kTimeSheetRecordLength);
        WriteOpeningIndex(kTimeSheetIndex, sheets_->number(), screen_.recordCount);
        for (;;) {
            forms::EditOnce(screen_);
            if (int16_t taken = 0; codes_.handle(screen_, taken)) {
                if (taken != 0) checkWorkCode();
                continue;
            }
            switch (screen_.state.key) {
                case keys::kF2: clear(); break;
                case keys::kF3: add(); break;
                case keys::kF5: lookUp(); break;
                case keys::kF6: back(); break;
                case keys::kF7: remove(); break;
                case keys::kEsc:
                    if (LeaveScreen(screen_, [&] { add(); return true; })) return;
                    break;
                default:
                    afterFieldLeft();
                    break;
            }
        }
    }

private:
    void indexEmployees() {
        employeeIndex_ = WriteOpeningIndex(kEmployeeIndex, employees_.number(), employees_.recordCount());
    }

    // One pass over the returns gives the entries of the list by client name and the numbers to
    // check.
    void indexReturns(int32_t count) {
        std::vector<IndexEntry> entries;
        entries.reserve(static_cast<size_t>(count) + kIndexRoomMargin);
        returnNumbers_.reserve(static_cast<size_t>(count));
        ScanRecords(returns_.number(), kReturnRecordLength, count, [&](int32_t record, std::string_view bytes) {
            entries.push_back(MakeEntry(record, kReturnClientSlot.of(bytes), kReturnClientNameSlot.of(bytes)));
            returnNumbers_.push_back(ReturnNumberKey(TrimmedField(kReturnNumberSlot.of(bytes)), IsDeleted(bytes)));
            return true;
        });
        returnIndex_ = NameIndex(std::move(entries));
    }

    // The returns by client name, sorted when the list is first wanted: most visits never show it.
    const NameIndex& returnList() {
        if (!returnListSorted_) {
            returnIndex_.sort();
            returnIndex_.rebuildNames();
            returnListSorted_ = true;
        }
        return returnIndex_;
    }

    void afterFieldLeft() {
        if (FieldChanged(screen_.state, kEmployee)) checkEmployee();
        else if (FieldChanged(screen_.state, kReturnNumber)) checkReturn();
        else if (FieldChanged(screen_.state, kWorkCode)) checkWorkCode();
    }

    // F2: a fresh form for the next time sheet, unsaved changes offered for adding first. The
    // form has no employee now, so a work code has no rates until one is looked up.
    void clear() {
        if (screen_.state.recordDirty != 0 && Confirmed(screen_, "SAVENOW")) {
            add();  // which ends with a clear of its own
            return;
        }
        screen_.state.recordDirty = 0;
        forms::StartNewRecord(screen_);
        browse_.cleared();
        rates_ = {};
    }

    // F3: appended as the record the last clear set aside.
    void add() {
        CheckFields(screen_, kRate, kAmount);
        if (!forms::WriteCurrentRecord(screen_)) return;
        forms::SaySaved("Time sheet", forms::Saved::Added, screen_.currentRecord);
        clear();
    }

    // F5 on the employee or the return number.
    void lookUp() {
        if (screen_.state.current == kEmployee) chooseEmployee();
        else if (screen_.state.current == kReturnNumber) chooseReturn();
    }

    // What was chosen is typed into the form: the field with the cursor takes it up, and
    // leaving the screen offers to add it.
    void chosen() {
        screen_.state.recordDirty = -1;
        screen_.action = forms::kFormReenter;
    }

    void chooseEmployee() {
        const std::optional<ChosenRecord> chosen = ChooseLiveRecord(screen_, employeeIndex_, "NOELOO", employees_);
        if (!chosen) return;
        const std::string& record = chosen->bytes;
        PutField(screen_, kEmployee, std::string_view(record).substr(kEmployeeIdAt, kEmployeeIdWidth));
        takeEmployee(record);
        CheckFields(screen_, kEmployee, kEmployeeName);
        this->chosen();
    }

    // A deleted return is refused as the return check refuses it: time booked on it could
    // never be invoiced.
    void chooseReturn() {
        const std::optional<ChosenRecord> chosen = ChooseLiveRecord(screen_, returnList(), "NORLOO", returns_);
        if (!chosen) return;
        const std::string& record = chosen->bytes;
        PutField(screen_, kReturnNumber, kReturnNumberSlot.of(record));
        PutField(screen_, kClient, kReturnClientSlot.of(record));
        PutField(screen_, kClientName, kReturnClientNameSlot.of(record));
        PutField(screen_, kStatus, kReturnStatusSlot.of(record));
        CheckFields(screen_, kReturnNumber, kClientName);
        CheckFields(screen_, kStatus, kStatus);
        forms::ShowFields(kReturnNumber, kStatus, screen_.texts, screen_.defs);
        this->chosen();
    }

    void takeEmployee(std::string_view record) {
        PutField(screen_, kEmployeeName, record.substr(kEmployeeNameAt, kEmployeeNameWidth));
        rates_ = EmployeeRates(record);
    }

    // The first live employee with the identifier (trailing blanks aside), as the employee check
    // finds one.
    std::optional<std::string> liveEmployee(std::string_view identifier) const {
        const std::string_view wanted = WithoutTrailingBlanks(identifier);
        for (const IndexEntry& entry : employeeIndex_.entries()) {
            if (WithoutTrailingBlanks(entry.codeText()) != wanted) continue;
            std::string record = employees_.read(entry.recordNumber);
            if (!IsDeleted(record)) return record;
        }
        return std::nullopt;
    }

    // The employee typed gives the name and the rates; refused, the rates are none.
    void checkEmployee() {
        const std::optional<std::string> record = liveEmployee(screen_.text(kEmployee));
        if (record) {
            takeEmployee(*record);
        } else {
            rates_ = {};
            RefuseField(screen_, kEmployee, "NOEMP");
        }
        CheckFields(screen_, kEmployeeName, kEmployeeName);
    }

    // The first live return with the number typed gives client and status; refused, the
    // number goes and the rest stays.
    void checkReturn() {
        const std::string_view wanted = TrimmedField(screen_.text(kReturnNumber));
        int32_t record = 0;
        // A number longer than a return number's four characters is no return's.
        if (wanted.size() <= 4) {
            const auto found = std::find(returnNumbers_.begin(), returnNumbers_.end(), ReturnNumberKey(wanted));
            if (found != returnNumbers_.end()) record = static_cast<int32_t>(found - returnNumbers_.begin() + 1);
        }
        if (record == 0) {
            RefuseField(screen_, kReturnNumber, "NORTN");
        } else {
            const std::string bytes = returns_.read(record);
            PutField(screen_, kClient, WithoutTrailingBlanks(kReturnClientSlot.of(bytes)));
            PutField(screen_, kClientName, kReturnClientNameSlot.of(bytes));
            PutField(screen_, kStatus, kReturnStatusSlot.of(bytes));
        }
        CheckFields(screen_, kClient, kClientName);
        forms::ShowFields(kReturnNumber, kClientName, screen_.texts, screen_.defs);
        CheckFields(screen_, kStatus, kStatus);
    }

    // The live work code typed gives its description (the code fields have refused any other
    // code); codes 01 to 08 also give the rate of that slot of the employee looked up or brought
    // onto the form last, and the amount follows.
    void checkWorkCode() {
        const std::string wanted(TrimmedField(screen_.text(kWorkCode)));
        ScanRecords(workCodes_->number(), kWorkCodeRecordLength, workCodeCount_, [&](int32_t, std::string_view record) {
            if (IsDeleted(record) || TrimmedField(record.substr(kWorkCodeAt, kWorkCodeWidth)) != wanted) return true;
            PutField(screen_, kWorkDescription,
                     WithoutTrailingBlanks(record.substr(kWorkDescriptionAt, kWorkDescriptionWidth)));
            CheckFields(screen_, kWorkCode, kWorkDescription);
            return false;
        });
        const std::optional<size_t> slot = RateSlotOf(TrimmedField(screen_.text(kWorkCode)));
        if (!slot) return;
        // A slot that holds no rate the rate field can take (blank, negative, not a number,
        // beyond its limits) gives 0, as having no employee does.
        if (!putRate(rates_[*slot])) putRate(0);
        fields::RecalculateFields(screen_.state.base, kRate, screen_.defs, screen_.texts);
        CheckFields(screen_, kAmount, kAmount);
        forms::ShowFields(kClientName, kAmount, screen_.texts, screen_.defs);
    }

    // The rate's text, and its 8 bytes in the record as storing the field puts them there, so
    // that the record holds what the field shows; false when the field refuses the value.
    bool putRate(double rate) {
        const forms::FieldDef& def = screen_.defs.at(kRate);
        screen_.text(kRate) = forms::FormatNumber(rate, def, def.width());
        int error = 0;
        forms::StoreField(kRate, screen_.texts, screen_.defs, error);
        return error == forms::kStored;
    }

    // F6: newest first, and from the oldest straight on to the newest again.
    void back() {
        std::optional<std::string> bytes = BrowseBackInto(screen_, browse_, *sheets_);
        if (!bytes) return;
        // A work code typed now is priced at the rates of this sheet's employee.
        const std::optional<std::string> employee = liveEmployee(screen_.text(kEmployee));
        rates_ = employee ? EmployeeRates(*employee) : std::array<double, kRateSlotCount>{};
        shownBytes_ = std::move(*bytes);
    }

    // F7: the time sheet shown marked deleted as it was read; record 0 when none is shown.
    void remove() {
        DeleteOnConfirm(screen_, "Time sheet", *sheets_, browse_.shown(), shownBytes_);
        clear();
    }

    forms::FormScreen& screen_;
    DirectFile employees_;
    DirectFile returns_;
    std::optional<DirectFile> workCodes_;
    CodeFields codes_;
    std::optional<DirectFile> sheets_;
    NameIndex employeeIndex_;
    NameIndex returnIndex_;  // in record order until returnList() first sorts it
    bool returnListSorted_ = false;
    std::vector<uint64_t> returnNumbers_;  // of the returns found at opening, in record order
    int32_t workCodeCount_ = 0;
    std::array<double, kRateSlotCount> rates_{};  // of the employee on the form: typed, chosen or brought onto it
    forms::BrowseBack browse_{forms::BrowseBack::Wrap::AtOnce};  // shown(): the time sheet on the form
    std::string shownBytes_;
};

}  // namespace

void TimeSheetScreen(forms::FormScreen& screen) { TimeSheets(screen).run(); }

}  // namespace records
