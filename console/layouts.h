#pragma once
// The rebuild's layout files (".AFF" current, ".NEW" new): a 7-byte header, then up to 3001
// little-endian words: the field count, the record length, and from word 20 one 20-word entry
// per field (word 4 length, word 5 type, words 12..15 the 8-byte name).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace console {

constexpr int kLayoutHeaderBytes = 7;  // not interpreted
constexpr int kLayoutWords = 3001;
constexpr int kLayoutEntryWords = 20;
constexpr int kLayoutMaxFields = kLayoutWords / kLayoutEntryWords - 1;  // 149

struct LayoutField {
    int length = 0;
    int type = 0;
    std::string name;  // 8 bytes, NULs as blanks
};
struct Layout {
    int recordLength = 0;
    std::vector<LayoutField> fields;
};

// A whole file, header included, read as far as it goes: as many fields as the count word asks
// and the image holds, zeros past the end of a short file.
Layout ParseLayout(std::string_view file);

// The image after the header (as LoadImageFile gives it), checked: "" when it is a layout a
// record file can be read by, else what is wrong with it. The layout is filled only when whole.
std::string ReadLayout(std::string_view image, Layout& layout);

// The layout file of that name in the data directory, read and checked as the rebuild uses it:
// "" when it is whole, else what keeps a rebuild from using it, the file named
// ("TIMESH.AFF cannot be read", "TIMESH.NEW holds no fields"). Only reads.
std::string LoadLayoutFile(const std::string& name, Layout& layout);

}  // namespace console
