/*
 * Walks a cursor down the record numbers and turns each outcome into a message or a record number
 * to load; back() leaves all cursor movement to step().
 */
#include "forms/browse.h"

#include "forms/formload.h"

namespace forms {

BrowseBack::Step BrowseBack::step(int32_t recordCount, const std::function<bool(int32_t record)>& isDeleted) {
    if (recordCount <= 0) return Step::Empty;
    looked_ = looked_ == 0 ? recordCount : looked_ - 1;
    if (looked_ == 0) {
        // looked_ stays 0 here, so with 3 live records successive calls look at 3, 2, 1, nothing,
        // then 3 again.
        if (wrap_ == Wrap::AfterAnEmptyStep) return Step::PastFirst;
        looked_ = recordCount;
    }
    if (isDeleted(looked_)) return Step::Deleted;
    shown_ = looked_;
    return Step::Live;
}

int32_t BrowseBack::back(FormScreen& screen, const std::function<bool(int32_t record)>& isDeleted) {
    switch (step(screen.recordCount, isDeleted)) {
        case Step::Empty: AskAndResume(screen, "NOREC"); return 0;
        case Step::Deleted:
            PlayWarning();
            AskAndResume(screen, "DELETED");
            return 0;
        case Step::PastFirst: return 0;
        case Step::Live: return shown_;
    }
    return 0;
}

}  // namespace forms
