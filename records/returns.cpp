#include "records/returns.h"

#include <optional>
#include <string>

#include "forms/browse.h"
#include "forms/formedit.h"
#include "forms/taly15io.h"
#include "records/clients.h"
#include "records/codefields.h"
#include "records/conventions.h"
#include "records/indexfiles.h"
#include "records/nameindex.h"
#include "records/recordfile.h"
#include "records/returnnumber.h"

namespace records {
namespace {

namespace keys = forms::keys;

// Field numbers of the RETINP form.
constexpr int16_t kNumberField = 2, kClientField = 3, kClientNameField = 4;
constexpr int16_t kTypeField = 5, kStatusField = 6, kPreparerField = 12, kReviewerField = 13;

class Returns {
public:
    explicit Returns(forms::FormScreen& screen)
        : screen_(screen), returns_(kReturnFile, kReturnRecordLength), clients_(kClientFile, kClientRecordLength),
          codes_({{kTypeField, "Return type", &kReturnTypes},
                  {kStatusField, "Status", &kStatusCodes},
                  {kPreparerField, "Preparer", &kEmployeeIds},
                  {kReviewerField, "Reviewer", &kEmployeeIds}}) {}

    void run() {
        // The client check looks identifiers up in the client screen's index as it stands now.
        clientIndexFile_ = ReadIndexFile(kClientIndexFile, kNameIndexFile);
        index_ = WriteOpeningIndex(kReturnIndex, clients_.number(), clients_.recordCount());
        for (;;) {
            forms::EditOnce(screen_);
            if (int16_t taken = 0; codes_.handle(screen_, taken)) continue;
            switch (screen_.state.key) {
                case keys::kF2: clear(); break;
                case keys::kF3: add(); break;
                case keys::kF4: replace(); break;
                case keys::kF5: chooseClient(); break;
                case keys::kF6: back(); break;
                case keys::kF7: remove(); break;
                case keys::kEsc:
                    if (LeaveScreen(screen_, [&] { return add(); })) return;
                    break;
                default:
                    afterFieldLeft();
                    break;
            }
        }
    }

private:
    void put(int16_t field, std::string_view value) { PutField(screen_, field, value); }

    void afterFieldLeft() {
        if (LeftField(screen_.state, kClientField)) {
            const bool changed = FieldChanged(screen_.state, kClientField);
            // A return brought up with F6 keeps its number: the time sheets and invoices that
            // name it would lose it otherwise.
            if (browse_.shown() == 0) issueNumber();
            if (changed) {
                checkNumber();
                checkClient();
            }
        } else if (FieldChanged(screen_.state, kNumberField)) {
            checkNumber();
        }
    }

    // F2: a fresh form for the next return, unsaved changes offered for adding first.
    void clear() {
        if (screen_.state.recordDirty != 0 && Confirmed(screen_, "SAVENOW")) {
            add();  // which ends with a clear of its own
            return;
        }
        screen_.state.recordDirty = 0;
        forms::StartNewRecord(screen_);
        browse_.cleared();
    }

    // F3: the form to the record the last clear set aside, and the number issued to the counter
    // with it, as one save: a number is never issued twice, nor counted for a return not saved.
    // Other clerks save returns too: the counter is read again under the save's lock, and an
    // issued number that another clerk's return took meanwhile gives way to the next free one,
    // which the form shows; a typed one is refused (RETEX). False when refused.
    bool add() {
        bool renumbered = false;
        {
            forms::ChangeSet save;
            CheckFields(screen_, kNumberField, kNumberField);
            const std::string number(WithoutTrailingBlanks(kReturnNumberSlot.of(forms::RecordBuffer(screen_.texts))));
            std::optional<ReturnCounter> counter;  // open until the save is made
            if (issued_) {
                const std::string next = NextReturnNumber(counter.emplace().last());
                if (number == *issued_ && (next != *issued_ || taken(number))) {
                    issued_ = freeFrom(next);
                    put(kNumberField, *issued_);
                    CheckFields(screen_, kNumberField, kNumberField);
                    renumbered = true;
                }
                // The counter only moves on: past a number this return bears, or to the one issued.
                if (renumbered || number == *issued_ || next == *issued_) counter->put(save, *issued_);
            }
            if (!renumbered && !number.empty() && taken(number)) {
                save.abandon();
                RefuseField(screen_, kNumberField, "RETEX");
                return false;
            }
            if (!forms::WriteCurrentRecord(screen_, save)) return false;
        }
        if (renumbered) Warn(screen_, "RETTAKEN");
        forms::SaySaved("Return", forms::Saved::Added, screen_.currentRecord);
        clear();
        return true;
    }

    // Whether a live return other than the one on the form has the number.
    bool taken(const std::string& number) {
        std::string stored(number.substr(0, kReturnNumberSlot.width));
        stored.resize(kReturnNumberSlot.width, ' ');
        for (const int32_t record : LiveReturnsNumbered(returns_, forms::RecordCount(screen_.defs), stored))
            if (record != browse_.shown()) return true;
        return false;
    }
    // The first number from `number` on that no live return has.
    std::string freeFrom(std::string number) {
        for (int tries = 0; tries < 10000 && taken(number); ++tries) number = NextReturnNumber(number);
        return number;
    }

    // F4: the form written over the return on it; with none shown since the last clear that is
    // record 0, which the file layer refuses.
    void replace() {
        screen_.currentRecord = browse_.shown();
        forms::WriteCurrentRecord(screen_);
        forms::SaySaved("Return", forms::Saved::Replaced, screen_.currentRecord);
        clear();
    }

    void chooseClient() {
        TakeInChanges(index_, clientsWatch_, kReturnIndex, clients_.number());
        const std::optional<ChosenRecord> chosen = ChooseLiveRecord(screen_, index_, "NOCLOO", clients_);
        if (!chosen) return;
        const IndexEntry& entry = index_.entry(chosen->entry);
        put(kClientField, entry.codeText());
        put(kClientNameField, entry.nameText());
        CheckFields(screen_, kNumberField, kClientNameField);
        screen_.action = forms::kFormReenter;  // the field with the cursor may be one of them
    }

    // F6: newest first, and from the oldest straight on to the newest again.
    void back() {
        if (std::optional<std::string> bytes = BrowseBackInto(screen_, browse_, returns_)) shownBytes_ = std::move(*bytes);
    }

    // F7: the return on the form marked deleted as it was read; record 0 when none is shown.
    void remove() {
        if (DeleteOnConfirm(screen_, "Return", returns_, browse_.shown(), shownBytes_) != Deletion::ChangedMeanwhile) clear();
    }

    // The number after the counter's goes into field 2 each time the client field is left; the
    // counter itself moves only when the return is added.
    void issueNumber() {
        issued_ = NextReturnNumber(ReadLastReturnNumber());
        put(kNumberField, *issued_);
        CheckFields(screen_, kNumberField, kNumberField);
    }

    // A number that another live return already has is refused, whether issued or typed, and
    // returns added on this visit count too.
    void checkNumber() {
        CheckFields(screen_, kNumberField, kNumberField);
        const std::string number(kReturnNumberSlot.of(forms::RecordBuffer(screen_.texts)));
        for (const int32_t record : LiveReturnsNumbered(returns_, forms::RecordCount(screen_.defs), number)) {
            if (record == browse_.shown()) continue;
            RefuseField(screen_, kNumberField, "RETEX");
            return;
        }
    }

    // The typed identifier is looked up in the client index file; the first entry that has it
    // gives the client's name unless that client is deleted. With no entry at all nothing is
    // refused.
    void checkClient() {
        if (clientIndexWatch_.changed()) {  // clients that other clerks added meanwhile
            clientIndexWatch_.take();
            clientIndexFile_ = ReadIndexFile(kClientIndexFile, kNameIndexFile);
        }
        const std::string identifier(WithoutTrailingBlanks(screen_.text(kClientField)));
        const int32_t clients = clients_.recordCount();
        bool found = false;
        for (const IndexEntry& entry : clientIndexFile_) {
            if (WithoutTrailingBlanks(entry.codeText()) != identifier) continue;
            // An entry left over from a longer client file names no client.
            if (entry.recordNumber < 1 || entry.recordNumber > clients) continue;
            const std::string client = clients_.read(entry.recordNumber);
            if (!IsDeleted(client))
                put(kClientNameField, WithoutTrailingBlanks(std::string_view(client).substr(
                                          static_cast<size_t>(kClientIndexSource.nameOffset), kIndexNameLength)));
            found = true;
            break;
        }
        if (!found && !clientIndexFile_.empty()) RefuseField(screen_, kClientField, "NOCLI");
        CheckFields(screen_, kNumberField, kClientNameField);
    }

    forms::FormScreen& screen_;
    // Taken before the files are first read: the clients other clerks save meanwhile.
    platform::ChangeWatch clientsWatch_{kClientFile}, clientIndexWatch_{kClientIndexFile};
    DirectFile returns_;
    DirectFile clients_;
    NameIndex index_;                          // the clients by name, for F5
    std::vector<IndexEntry> clientIndexFile_;  // CLIENT.NDX as found at opening
    forms::BrowseBack browse_{forms::BrowseBack::Wrap::AtOnce};  // shown(): the return on the form
    std::string shownBytes_;                                     // as F6 read it
    std::optional<std::string> issued_;        // the number most recently issued on this visit
    CodeFields codes_;
};

}  // namespace

std::vector<int32_t> LiveReturnsNumbered(const DirectFile& returns, int32_t count, std::string_view number) {
    std::vector<int32_t> found;
    ScanRecords(returns.number(), kReturnRecordLength, count, [&](int32_t record, std::string_view bytes) {
        if (!IsDeleted(bytes) && kReturnNumberSlot.of(bytes) == number) found.push_back(record);
        return true;
    });
    return found;
}

void ReturnScreen(forms::FormScreen& screen) { Returns(screen).run(); }

}  // namespace records
