/*
 * Trims by narrowing the view it is given and copies nothing, so a result is valid only while the
 * caller's bytes are.
 */
#include "records/recordscan.h"

namespace records {

std::string_view TrimmedField(std::string_view bytes) {
    const auto blank = [](char c) { return c == ' ' || c == '\0'; };
    while (!bytes.empty() && blank(bytes.front())) bytes.remove_prefix(1);
    while (!bytes.empty() && blank(bytes.back())) bytes.remove_suffix(1);
    return bytes;
}

std::string_view WithoutTrailingBlanks(std::string_view text) {
    const size_t end = text.find_last_not_of(' ');
    // Text that is empty or all blanks gives an empty view.
    return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

}  // namespace records
