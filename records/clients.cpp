#include "records/clients.h"

#include <array>

#include "formmodel/fieldconvert.h"
#include "forms/formedit.h"
#include "forms/taly15io.h"
#include "platform/settings.h"
#include "records/codefields.h"
#include "records/conventions.h"
#include "records/indexfiles.h"
#include "records/recordfile.h"

namespace records {
namespace {

namespace keys = forms::keys;

// Field numbers of the CLIENT form.
constexpr int16_t kIdentifierField = 3;
constexpr int16_t kNameField = 5;
constexpr int16_t kCityField = 12, kStateField = 13, kZipField = 14;
constexpr int16_t kPreparerField = 21;
constexpr int kLastClientField = 21;  // the fields this screen fills from a record

// Where the converted fields stand in a client record.
struct StoredField {
    int field, offset;
};
constexpr std::array kDates{StoredField{2, 1}, StoredField{6, 34}, StoredField{9, 71}, StoredField{20, 189}};
constexpr std::array kSocialSecurity{StoredField{7, 36}, StoredField{10, 73}};
constexpr std::array kPhones{StoredField{18, 169}, StoredField{19, 179}};

class Clients {
public:
    explicit Clients(forms::FormScreen& screen)
        : screen_(screen), direct_(kClientFile, kClientRecordLength),
          codes_({{kPreparerField, "Preparer", &kEmployeeIds}}) {}

    void run() {
        putDefaults();
        RequestRepaint(screen_);
        if (screen_.recordCount > 0) index_ = WriteOpeningIndex(kClientIndex, direct_.number(), screen_.recordCount);
        for (;;) {
            forms::EditOnce(screen_);
            if (int16_t taken = 0; codes_.handle(screen_, taken)) continue;
            switch (screen_.state.key) {
                case keys::kF2: newClient(); break;
                case keys::kF3: add(); break;
                case keys::kF4: replace(); break;
                case keys::kF5: find(); break;
                case keys::kF7: remove(); break;
                case keys::kEsc:
                    if (LeaveScreen(screen_, [&] { return add(); })) return;
                    break;
                default:
                    if (FieldChanged(screen_.state, kIdentifierField)) checkIdentifier();
                    break;
            }
        }
    }

private:
    void putDefaults() {
        const platform::Settings& settings = platform::settings();
        screen_.text(kCityField) = settings.city;
        screen_.text(kStateField) = settings.state;
        screen_.text(kZipField) = settings.zip;
    }

    // Unsaved changes are offered for adding before the form gives them up.
    bool offerUnsaved() {
        return OfferUnsaved(screen_, [&] { return add(); });
    }

    // A fresh form, the retrieved client forgotten.
    void newClient() {
        if (!offerUnsaved()) return;
        clearForm();
    }

    void clearForm() {
        screen_.state.recordDirty = 0;
        forms::StartNewRecord(screen_);
        retrieved_ = 0;
    }

    // The form added as the next record and to the index. A taken identifier or a full memory
    // keeps the form on the screen unsaved.
    bool add() {
        forms::ChangeSet save;  // the clients others add wait from here to the commit
        takeIn();
        screen_.recordCount = forms::RecordCount(screen_.defs);
        if (IdentifierClashes(screen_, kIdentifierField, index_, 0) > 0) {
            save.abandon();
            refuseIdentifier();
            return false;
        }
        const int32_t record = screen_.recordCount + 1;
        if (!index_.add(MakeEntry(record, TrimmedField(screen_.text(kIdentifierField)),
                                  TrimmedField(screen_.text(kNameField))))) {
            save.abandon();
            forms::AskAndResume(screen_, "RECLIM");
            return false;
        }
        screen_.currentRecord = record;
        SortAndPut(save, index_, kClientIndexFile, kNameIndexFile);
        if (!forms::WriteCurrentRecord(screen_, save)) return false;
        forms::SaySaved("Client", forms::Saved::Added, record);
        clearForm();
        putDefaults();
        PutCursorOn(screen_, 1);
        return true;
    }

    void replace() {
        CheckFields(screen_, 2, kLastClientField);
        screen_.currentRecord = retrieved_;
        forms::WriteCurrentRecord(screen_);
        forms::SaySaved("Client", forms::Saved::Replaced, retrieved_);
    }

    void find() {
        takeIn();
        // A deleted client leaves the form on the client retrieved before; F4 and F7 still act on it.
        const std::optional<ChosenRecord> chosen =
            ChooseLiveRecord(screen_, index_, "NOCLOO", direct_, [&] { return offerUnsaved(); });
        if (index_.count() == 0) RequestRepaint(screen_);
        if (!chosen) return;
        const int32_t record = chosen->number;
        const std::string& stored = chosen->bytes;
        retrieved_ = record;
        // The whole record with its notes, so that F4 writes back the fields this screen does
        // not show as they were.
        forms::ReadRecord(record, screen_.texts, screen_.defs);
        forms::LoadFieldsFromRecord(2, forms::LastFieldIndex(screen_.defs), screen_.texts, screen_.defs);
        const std::string_view bytes(stored);
        for (const StoredField& date : kDates) screen_.text(date.field) = StoredDateText(bytes, static_cast<size_t>(date.offset));
        for (const StoredField& number : kSocialSecurity)
            screen_.text(number.field) = StoredSocialSecurityText(bytes.substr(static_cast<size_t>(number.offset), 9));
        for (const StoredField& phone : kPhones)
            screen_.text(phone.field) = StoredPhoneText(bytes.substr(static_cast<size_t>(phone.offset), 10));
        CheckFields(screen_, 2, kLastClientField);
        RequestRepaint(screen_);  // the client's own form from here: nothing unsaved
    }

    void remove() {
        if (DeleteOnConfirm(screen_, "Client", direct_, retrieved_) != Deletion::ChangedMeanwhile) newClient();
    }

    // Every client that has the identifier, deleted ones included, is named in turn.
    void checkIdentifier() {
        takeIn();
        for (int clashes = IdentifierClashes(screen_, kIdentifierField, index_, retrieved_); clashes > 0; --clashes)
            refuseIdentifier();
    }

    void refuseIdentifier() {
        Warn(screen_, "CLIEX");
        screen_.text(kIdentifierField).clear();
        RequestRepaint(screen_);
        PutCursorOn(screen_, kIdentifierField);
    }

    // The clients other clerks saved since the index was read.
    void takeIn() { TakeInChanges(index_, watch_, kClientIndex, direct_.number()); }

    forms::FormScreen& screen_;
    platform::ChangeWatch watch_{kClientFile};  // taken before the index is first read
    DirectFile direct_;
    CodeFields codes_;
    NameIndex index_;
    int32_t retrieved_ = 0;
};

}  // namespace

void ClientScreen(forms::FormScreen& screen) { Clients(screen).run(); }

}  // namespace records
