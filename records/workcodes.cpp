#include "records/workcodes.h"

#include "formmodel/fieldconvert.h"
#include "forms/formedit.h"
#include "forms/taly15io.h"
#include "records/conventions.h"

namespace records {
namespace {

namespace keys = forms::keys;

class WorkCodes {
public:
    explicit WorkCodes(forms::FormScreen& screen) : screen_(screen), direct_(kWorkCodeFile, kWorkCodeRecordLength) {}

    void run() {
        showPrevious();
        for (;;) {
            forms::EditOnce(screen_);
            switch (screen_.state.key) {
            case keys::kF2:
                OfferUnsaved(screen_, [&] { return save(); });
                clearForm();
                break;
            case keys::kF4: {
                const bool adding = shown_ > direct_.recordCount();
                if (writeShown())  // the record stays marked changed
                    forms::SaySaved("Work code", adding ? forms::Saved::Added : forms::Saved::Replaced, shown_);
                break;
            }
            case keys::kF6:
                showPrevious();
                break;
            case keys::kEsc:
                if (LeaveScreen(screen_, [&] { return save(); })) return;
                break;
            default:
                break;
            }
        }
    }

private:
    // Before anything was shown the record is 0, which the file layer refuses as a bad number.
    bool save() {
        if (!writeShown()) return false;
        screen_.state.recordDirty = 0;
        clearForm();
        PutCursorOn(screen_, 1);
        return true;
    }
    // The form over the work code shown; not while another clerk's change of it stands unseen.
    bool writeShown() {
        try {
            forms::WriteRecord(shown_, screen_.texts, screen_.defs);
            return true;
        } catch (const forms::ChangedMeanwhile&) {
            forms::ShowChangedRecord(screen_, shown_);
            return false;
        }
    }

    void clearForm() {
        for (auto& text : screen_.texts) text.value.clear();
        RequestRepaint(screen_);
    }

    // The file always counts as eight records; one past its end comes onto the form empty, and
    // F4 then lengthens the file.
    void showPrevious() {
        if (position_ == 0) position_ = kWorkCodeCount;
        const int32_t record = position_--;
        if (record > direct_.recordCount()) {
            shown_ = record;
            forms::NoteBroughtUp(screen_.defs[0].dataFile(), record, {});  // another clerk may make it meanwhile
            clearForm();
            return;
        }
        if (IsDeleted(direct_.read(record))) {
            Warn(screen_, "DELETED");
            RequestRepaint(screen_);
            return;
        }
        forms::ReadRecord(record, screen_.texts, screen_.defs);
        ShowAllFromRecord(screen_);
        shown_ = record;
        RequestRepaint(screen_);
    }

    forms::FormScreen& screen_;
    DirectFile direct_;
    int32_t position_ = 0;  // the record F6 reaches next, counting down from 8
    int32_t shown_ = 0;     // the work code on the form
};

}  // namespace

void WorkCodeScreen(forms::FormScreen& screen) { WorkCodes(screen).run(); }

}  // namespace records
