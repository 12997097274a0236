/*
 * Works out the number after a given one, and keeps the last number in record 1 of the counter
 * file, read directly but written through a change-set.
 */
#include "records/returnnumber.h"

#include "console/strings.h"

namespace records {

std::string NextReturnNumber(std::string_view last) {
    std::string next(last);
    console::IncrementCode(next);
    // With nothing but blanks the search gives npos, which plus 1 wraps to 0, so the whole string
    // is erased.
    next.erase(next.find_last_not_of(' ') + 1);
    return next;
}

ReturnCounter::ReturnCounter() : file_(kReturnNumberFile, kReturnNumberLength) {}

std::string ReturnCounter::last() const {
    return file_.recordCount() < 1 ? std::string(kReturnNumberLength, '0') : file_.read(1);
}

void ReturnCounter::put(forms::ChangeSet& save, std::string_view number) const {
    std::string record(number.substr(0, kReturnNumberLength));
    record.resize(kReturnNumberLength, ' ');
    save.putRecord(file_.number(), 1, std::move(record));
}

std::string ReadLastReturnNumber() { return ReturnCounter().last(); }

void StoreLastReturnNumber(std::string_view number) {
    // The counter stays open until after the commit, because the change-set refers to its file by
    // number.
    const ReturnCounter counter;
    forms::ChangeSet save;
    counter.put(save, number);
    save.commit();
}

}  // namespace records
