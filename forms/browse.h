#pragma once
// F6 on a record screen: back through the record file, newest first. A deleted record is looked
// at but never brought onto the form, so F4 and F7 go on acting on the record the form shows,
// and the next F6 goes on from the deleted one. Every browsing screen walks with this.
#include <cstdint>
#include <functional>

#include "forms/formscreen.h"

namespace forms {

class BrowseBack {
public:
    // What F6 does past record 1: one press that fetches nothing before the walk starts again
    // at the last record (the code tables), or straight on to the last record (the returns).
    enum class Wrap { AfterAnEmptyStep, AtOnce };
    explicit BrowseBack(Wrap wrap = Wrap::AfterAnEmptyStep) : wrap_(wrap) {}

    enum class Step {
        Empty,      // the file holds no record
        PastFirst,  // back past record 1: nothing is fetched, the next F6 starts at the last record
        Deleted,    // the record looked at is deleted and stays off the form
        Live,       // the record looked at is to be brought onto the form: it is shown() now
    };

    // One F6 over a file of recordCount records: the record before the one looked at last, or the
    // last record when the walk starts (again).
    Step step(int32_t recordCount, const std::function<bool(int32_t record)>& isDeleted);
    // The same with what the user sees: "NOREC" for an empty file, the warning tune and "DELETED"
    // for a deleted record. The record to bring onto the form, 0 when none.
    int32_t back(FormScreen& screen, const std::function<bool(int32_t record)>& isDeleted);

    // The record on the form, which F4 and F7 act on; 0 when none is (before the first F6, or
    // after a new record was started).
    int32_t shown() const { return shown_; }
    // The form holds a new record now.
    void cleared() { shown_ = 0; }

private:
    Wrap wrap_;
    int32_t looked_ = 0;  // the record the last F6 looked at; 0: the walk starts at the last one
    int32_t shown_ = 0;
};

}  // namespace forms
