#include "records/employees.h"

#include <cmath>
#include <optional>

#include "formmodel/fieldconvert.h"
#include "formmodel/lebytes.h"
#include "forms/formedit.h"
#include "forms/taly15io.h"
#include "records/codefields.h"
#include "records/conventions.h"
#include "records/indexfiles.h"
#include "records/recordfile.h"
#include "records/workcodes.h"

namespace records {

std::array<double, kRateSlotCount> EmployeeRates(std::string_view record) {
    std::array<double, kRateSlotCount> rates{};
    for (int slot = 1; slot <= kRateSlotCount; ++slot) {
        const size_t at = RateSlotAt(slot) + kSlotRateAt;
        if (at + kSlotRateWidth > record.size()) break;
        rates[static_cast<size_t>(slot - 1)] = forms::GetDouble(reinterpret_cast<const uint8_t*>(record.data() + at));
    }
    return rates;
}

namespace {

namespace keys = forms::keys;

// Field numbers of the EMPLOY form: the person in 2 to 11, then rate, description and work
// code of each slot.
constexpr int16_t kIdentifierField = 2;
constexpr int kLastPersonField = 11;
constexpr int kLastEmployeeField = 35;
constexpr int16_t RateField(int slot) { return static_cast<int16_t>(12 + 3 * (slot - 1)); }
constexpr int16_t DescriptionField(int slot) { return static_cast<int16_t>(RateField(slot) + 1); }
constexpr int16_t CodeField(int slot) { return static_cast<int16_t>(RateField(slot) + 2); }
static_assert(CodeField(kRateSlotCount) == kLastEmployeeField);

// Slot j bills the rate of work code 0j, so that is the one code it may hold.
std::vector<CodeFieldRule> SlotCodeFields() {
    std::vector<CodeFieldRule> fields;
    for (int slot = 1; slot <= kRateSlotCount; ++slot)
        fields.push_back({CodeField(slot), "Slot " + std::to_string(slot) + "'s work code", &kWorkCodes, true, true,
                          "0" + std::to_string(slot)});
    return fields;
}

struct StoredDate {
    int field;
    size_t offset;
};
constexpr std::array kDates{StoredDate{3, 5}, StoredDate{10, 90}, StoredDate{11, 92}};
constexpr int kSocialSecurityField = 9;
constexpr size_t kSocialSecurityAt = 81, kSocialSecurityWidth = 9;

using RateBytes = std::array<char, kSlotRateWidth>;

class Employees {
public:
    explicit Employees(forms::FormScreen& screen)
        : screen_(screen), direct_(kEmployeeFile, kEmployeeRecordLength),
          workCodes_(kWorkCodeFile, kWorkCodeRecordLength), codes_(SlotCodeFields()) {}

    void run() {
        RequestRepaint(screen_);
        if (screen_.recordCount > 0) index_ = WriteOpeningIndex(kEmployeeIndex, direct_.number(), screen_.recordCount);
        for (;;) {
            forms::EditOnce(screen_);
            noteRateTyped();
            if (int16_t taken = 0; codes_.handle(screen_, taken)) {
                if (taken != 0) checkWorkCode((taken - CodeField(1)) / 3 + 1);
                continue;
            }
            switch (screen_.state.key) {
                case keys::kF2: newEmployee(); break;
                case keys::kF3: save(); break;
                case keys::kF4: replace(); break;
                case keys::kF5: find(); break;
                case keys::kF7: remove(); break;
                case keys::kEsc:
                    if (LeaveScreen(screen_, [&] { return save(); })) return;
                    break;
                default:
                    if (FieldChanged(screen_.state, kIdentifierField)) checkIdentifier();
                    for (int slot = 1; slot <= kRateSlotCount; ++slot)
                        if (FieldChanged(screen_.state, CodeField(slot))) checkWorkCode(slot);
                    break;
            }
        }
    }

private:
    const forms::FieldDef& def(int field) const { return screen_.defs.at(static_cast<size_t>(field)); }

    // Unsaved changes are offered for saving before the form gives them up.
    bool offerUnsaved() {
        return OfferUnsaved(screen_, [&] { return save(); });
    }

    void newEmployee() {
        if (!offerUnsaved()) return;
        clearForm();
    }

    void clearForm() {
        screen_.state.recordDirty = 0;
        forms::StartNewRecord(screen_);
        retrieved_ = 0;
        keptRates_ = {};
    }

    // The form written over the employee found with F5, or else as the next record, and its
    // entry put into the index. A taken identifier, or no memory left for the index, keeps the
    // form on the screen unsaved.
    bool save() {
        forms::ChangeSet save;  // the employees others save wait from here to the commit
        takeIn();
        screen_.recordCount = forms::RecordCount(screen_.defs);
        if (IdentifierClashes(screen_, kIdentifierField, index_, retrieved_) > 0) {
            save.abandon();
            refuseIdentifier();
            return false;
        }
        putKeptRates();
        const std::string& buffer = forms::RecordBuffer(screen_.texts);
        const std::string_view stored(buffer);
        const std::string_view code = stored.substr(std::min(kEmployeeIdAt, stored.size()), kEmployeeIdWidth);
        const std::string_view name = stored.substr(std::min(kEmployeeNameAt, stored.size()), kEmployeeNameWidth);
        const int32_t record = retrieved_ != 0 ? retrieved_ : screen_.recordCount + 1;
        if (retrieved_ != 0) {
            index_.replace(record, code, name);
        } else if (!index_.add(MakeEntry(record, code, name))) {
            save.abandon();
            forms::AskAndResume(screen_, "RECLIM");
            return false;
        }
        screen_.currentRecord = record;
        SortAndPut(save, index_, kEmployeeIndexFile, kNameIndexFile);
        if (!forms::WriteCurrentRecord(screen_, save)) return false;
        forms::SaySaved("Employee", retrieved_ != 0 ? forms::Saved::Replaced : forms::Saved::Added, record);
        clearForm();
        PutCursorOn(screen_, 1);
        return true;
    }

    // With no employee found since F2 this is record 0, which the file layer refuses.
    void replace() {
        CheckFields(screen_, 1, kLastEmployeeField);
        putKeptRates();
        screen_.currentRecord = retrieved_;
        forms::WriteCurrentRecord(screen_);
        forms::SaySaved("Employee", forms::Saved::Replaced, retrieved_);
    }

    void find() {
        takeIn();
        // A deleted employee leaves the form on the one found before; F3, F4 and F7 still act on it.
        const std::optional<ChosenRecord> chosen =
            ChooseLiveRecord(screen_, index_, "NOELOO", direct_, [&] { return offerUnsaved(); });
        if (index_.count() == 0) RequestRepaint(screen_);
        if (!chosen) return;
        const int32_t record = chosen->number;
        const std::string& stored = chosen->bytes;
        retrieved_ = record;
        keptRates_ = {};
        forms::ReadRecord(record, screen_.texts, screen_.defs);
        forms::LoadFieldsFromRecord(2, kLastEmployeeField, screen_.texts, screen_.defs);
        const std::string_view bytes(stored);
        for (const StoredDate& date : kDates) screen_.text(date.field) = StoredDateText(bytes, date.offset);
        screen_.text(kSocialSecurityField) = StoredSocialSecurityText(bytes.substr(kSocialSecurityAt, kSocialSecurityWidth));
        // Each rate stays as stored until the user types over it: one shown with fewer decimals
        // than it holds, and one shown empty (zero, blank, or no number at all).
        const std::array<double, kRateSlotCount> rates = EmployeeRates(bytes);
        for (int slot = 1; slot <= kRateSlotCount; ++slot) {
            const double rate = rates[static_cast<size_t>(slot - 1)];
            const forms::FieldDef& rateDef = def(RateField(slot));
            PutField(screen_, RateField(slot),
                     std::isfinite(rate) && rate > 0 ? forms::FormatNumber(rate, rateDef, rateDef.width()) : std::string());
            RateBytes kept{};
            bytes.copy(kept.data(), kept.size(), RateSlotAt(slot) + kSlotRateAt);
            keptRates_[static_cast<size_t>(slot - 1)] = kept;
        }
        CheckFields(screen_, 2, kLastPersonField);
        for (int slot = 1; slot <= kRateSlotCount; ++slot) CheckFields(screen_, DescriptionField(slot), CodeField(slot));
        RequestRepaint(screen_);  // the employee's own form from here: nothing unsaved
    }

    void remove() {
        if (DeleteOnConfirm(screen_, "Employee", direct_, retrieved_) != Deletion::ChangedMeanwhile) newEmployee();
    }

    // A rate the user typed over is the user's from then on.
    void noteRateTyped() {
        if (screen_.state.fieldEdited == 0) return;
        for (int slot = 1; slot <= kRateSlotCount; ++slot)
            if (screen_.state.previous == RateField(slot)) keptRates_[static_cast<size_t>(slot - 1)].reset();
    }

    void putKeptRates() {
        std::string& buffer = forms::RecordBuffer(screen_.texts);
        for (int slot = 1; slot <= kRateSlotCount; ++slot) {
            const std::optional<RateBytes>& kept = keptRates_[static_cast<size_t>(slot - 1)];
            const forms::SlotBounds bounds = forms::FieldSlot(def(RateField(slot)), buffer.size());
            if (kept && bounds.size == kept->size()) buffer.replace(bounds.offset, bounds.size, kept->data(), kept->size());
        }
    }

    // Every employee that has the identifier, deleted ones included, is named in turn.
    void checkIdentifier() {
        takeIn();
        for (int clashes = IdentifierClashes(screen_, kIdentifierField, index_, retrieved_); clashes > 0; --clashes)
            refuseIdentifier();
    }

    // The form stays as typed, still unsaved: no repaint, which would count it saved.
    void refuseIdentifier() { RefuseField(screen_, kIdentifierField, "EMPEX"); }

    // The slot takes the description of the first work code of WORKCO.DB that has its code,
    // deleted ones included; the code fields have refused any other code.
    void checkWorkCode(int slot) {
        const int16_t codeField = CodeField(slot), descriptionField = DescriptionField(slot);
        const std::string code(TrimmedField(screen_.text(codeField)));
        if (code.empty()) return;
        ScanRecords(workCodes_.number(), kWorkCodeRecordLength, workCodes_.recordCount(),
                    [&](int32_t, std::string_view record) {
                        if (TrimmedField(record.substr(kWorkCodeAt, kWorkCodeWidth)) != code) return true;
                        PutField(screen_, descriptionField, record.substr(kWorkDescriptionAt, kWorkDescriptionWidth));
                        return false;
                    });
        CheckFields(screen_, descriptionField, codeField);
    }

    // The employees other clerks saved since the index was read.
    void takeIn() { TakeInChanges(index_, watch_, kEmployeeIndex, direct_.number()); }

    forms::FormScreen& screen_;
    platform::ChangeWatch watch_{kEmployeeFile};  // taken before the index is first read
    DirectFile direct_;
    DirectFile workCodes_;
    CodeFields codes_;
    NameIndex index_;
    int32_t retrieved_ = 0;
    std::array<std::optional<RateBytes>, kRateSlotCount> keptRates_{};
};

}  // namespace

void EmployeeScreen(forms::FormScreen& screen) { Employees(screen).run(); }

}  // namespace records
