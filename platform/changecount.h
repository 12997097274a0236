#pragma once
// How often saves have changed each data file, counted in the data directory's lock file
// (platform/lockfile.h): the cheap test by which a screen sees that other clerks' saves changed
// a record file since it built its index, without reading the file again. A save counts each
// file it wrote once written, under the save lock; a count is one read of eight bytes. Names
// share counts by a hash of the name in upper case, so that two files may share one: a change
// of either is seen as a change of both, which costs a needless re-read, never a missed one.
// Where this program holds no lock file every count stays 0, and nothing is ever seen to change.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

uint64_t ChangeCount(std::string_view fileName);
// For a save, under the save lock, after it wrote the file. A count that cannot be written is
// let be: the save stands, and other screens see the change at the next save of the file.
void CountChange(std::string_view fileName);

// Every count at once, as bytes: what a reader compares before and after it reads.
std::string ChangeCounts();

// A screen's view of a file: the count when it last took the file in.
class ChangeWatch {
public:
    // Take it before reading the file, so that a save that lands while the file is read is seen
    // as a change afterwards.
    explicit ChangeWatch(std::string_view fileName);
    bool changed() const { return ChangeCount(name_) != seen_; }
    // Again before the file is read afresh.
    void take() { seen_ = ChangeCount(name_); }

private:
    std::string name_;
    uint64_t seen_;
};

}  // namespace platform
