#include "records/returnnumber.h"

#include "console/strings.h"
#include "platform/files.h"
#include "records/conventions.h"

namespace records {

std::string NextReturnNumber(std::string_view last) {
    std::string next(last);
    console::IncrementCode(next);
    next.erase(next.find_last_not_of(' ') + 1);
    return next;
}

std::string ReadLastReturnNumber() { return StoredReturnCounter().value_or(std::string(kReturnNumberLength, '0')); }

std::optional<std::string> StoredReturnCounter() {
    const DirectFile counter(kReturnNumberFile, kReturnNumberLength);
    if (counter.recordCount() < 1) return std::nullopt;
    return counter.read(1);
}

void RestoreReturnCounter(const std::optional<std::string>& stored) {
    DirectFile counter(kReturnNumberFile, kReturnNumberLength);
    if (stored) {
        counter.write(1, *stored);
        return;
    }
    platform::files().truncate(counter.number(), 0);
    platform::files().sync(counter.number());
}

void StoreLastReturnNumber(std::string_view number) {
    std::string record(number.substr(0, kReturnNumberLength));
    record.resize(kReturnNumberLength, ' ');
    DirectFile(kReturnNumberFile, kReturnNumberLength).write(1, record);
}

}  // namespace records
