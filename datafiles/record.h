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

// The text of a field's bytes with blanks and NUL bytes trimmed at both ends, as the screens
// compare identifiers and numbers.
inline std::string_view TrimmedField(std::string_view bytes) {
    const auto blank = [](char c) { return c == ' ' || c == '\0'; };
    while (!bytes.empty() && blank(bytes.front())) bytes.remove_prefix(1);
    while (!bytes.empty() && blank(bytes.back())) bytes.remove_suffix(1);
    return bytes;
}

// The text with the blanks at its end removed, as the screens copy a name or identifier.
inline std::string_view WithoutTrailingBlanks(std::string_view text) {
    const size_t end = text.find_last_not_of(' ');
    return text.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

}  // namespace datafiles
