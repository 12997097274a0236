#pragma once
// What the records of every data file share: the deletion mark in byte 0, and the places where
// the code reads a field past the forms.
#include <cstddef>
#include <string_view>

namespace datafiles {

// A record marked deleted stays in its file, keeping its number, until the rebuild drops it.
inline constexpr char kDeletedMark = '!';
inline bool IsDeleted(std::string_view record) { return !record.empty() && record[0] == kDeletedMark; }

// Where a field stands in a record: its 0-based offset and its width in bytes.
struct RecordSlot {
    size_t offset, width;
    std::string_view of(std::string_view record) const { return record.substr(offset, width); }
};

}  // namespace datafiles
