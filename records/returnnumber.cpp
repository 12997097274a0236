#include "records/returnnumber.h"

#include "platform/files.h"

namespace records {
namespace {

// Advances one character; true when it wrapped and carries into the one before it.
bool Advance(char& c) {
    for (const auto& [first, last] : {std::pair{'0', '9'}, std::pair{'A', 'Z'}, std::pair{'a', 'z'}}) {
        if (c < first || c > last) continue;
        if (c == last) {
            c = first;
            return true;
        }
        ++c;
        return false;
    }
    return true;
}

// The counter file opened on a free number for one read or write, and closed again.
class CounterFile {
public:
    CounterFile() : number_(platform::files().freeFile()) {
        platform::files().open(number_, kReturnNumberFile, platform::FileMode::Random, kReturnNumberLength);
    }
    ~CounterFile() { platform::files().close(number_); }
    CounterFile(const CounterFile&) = delete;
    CounterFile& operator=(const CounterFile&) = delete;
    int number() const { return number_; }

private:
    int number_;
};

}  // namespace

std::string NextReturnNumber(std::string_view last) {
    std::string next(last);
    for (auto c = next.rbegin(); c != next.rend() && Advance(*c); ++c) {
    }
    next.erase(next.find_last_not_of(' ') + 1);
    return next;
}

std::string ReadLastReturnNumber() {
    CounterFile file;
    auto& files = platform::files();
    if (files.length(file.number()) < kReturnNumberLength) return std::string(kReturnNumberLength, '0');
    std::string record;
    files.getRecord(file.number(), 1, record);
    return record;
}

void StoreLastReturnNumber(std::string_view number) {
    std::string record(number.substr(0, kReturnNumberLength));
    record.resize(kReturnNumberLength, ' ');
    CounterFile file;
    platform::files().putRecord(file.number(), 1, record);
    platform::files().sync(file.number());
}

}  // namespace records
