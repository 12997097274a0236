#include "records/returnnumber.h"

#include "console/strings.h"
#include "records/conventions.h"

namespace records {

std::string NextReturnNumber(std::string_view last) {
    std::string next(last);
    console::IncrementCode(next);
    next.erase(next.find_last_not_of(' ') + 1);
    return next;
}

std::string ReadLastReturnNumber() {
    const DirectFile counter(kReturnNumberFile, kReturnNumberLength);
    if (counter.recordCount() < 1) return std::string(kReturnNumberLength, '0');
    return counter.read(1);
}

void StoreLastReturnNumber(std::string_view number) {
    std::string record(number.substr(0, kReturnNumberLength));
    record.resize(kReturnNumberLength, ' ');
    DirectFile(kReturnNumberFile, kReturnNumberLength).write(1, record);
}

}  // namespace records
