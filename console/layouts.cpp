/*
 * Decodes layout files into a record length and a list of fields. LayoutWords turns the bytes into
 * a fixed table of words and FromWords picks the entries out of it. ParseLayout is lenient and
 * clamps the field count, while ReadLayout refuses a faulty image with a message; LoadLayoutFile
 * adds the file reading and puts the file name before that message.
 */
#include "console/layouts.h"

#include <algorithm>

#include "console/dosfiles.h"

namespace console {
namespace {

// The table has its full size whatever the image holds, so callers may index it without checking
// for a short file. Bytes 0x34 0x12 become the word 0x1234.
std::vector<uint16_t> LayoutWords(std::string_view image) {
    std::vector<uint16_t> words(kLayoutWords, 0);
    const size_t bytes = std::min(image.size(), words.size() * 2);
    for (size_t i = 0; i < bytes; ++i)
        words[i / 2] = static_cast<uint16_t>(words[i / 2] | (static_cast<uint8_t>(image[i]) << (8 * (i % 2))));
    return words;
}

// The count must not exceed kLayoutMaxFields: entry 149 ends its name at word 2995, still inside
// the 3001.
Layout FromWords(const std::vector<uint16_t>& words, int count) {
    Layout layout;
    layout.recordLength = static_cast<int16_t>(words[1]);
    for (int i = 1; i <= count; ++i) {
        const size_t entry = static_cast<size_t>(i) * kLayoutEntryWords;
        LayoutField field;
        field.length = static_cast<int16_t>(words[entry + 4]);
        field.type = static_cast<int16_t>(words[entry + 5]);
        for (size_t w = entry + 12; w < entry + 16; ++w) {
            for (const int shift : {0, 8}) {
                const char c = static_cast<char>((words[w] >> shift) & 0xFF);
                field.name += c == '\0' ? ' ' : c;
            }
        }
        layout.fields.push_back(std::move(field));
    }
    return layout;
}

}  // namespace

Layout ParseLayout(std::string_view file) {
    if (file.size() <= static_cast<size_t>(kLayoutHeaderBytes)) return FromWords(LayoutWords({}), 0);
    file.remove_prefix(kLayoutHeaderBytes);
    const std::vector<uint16_t> words = LayoutWords(file);
    return FromWords(words, std::clamp<int>(static_cast<int16_t>(words[0]), 0, kLayoutMaxFields));
}

std::string ReadLayout(std::string_view image, Layout& layout) {
    // Four bytes are the two words tested below, field count and record length.
    if (image.size() < 4) return "is too short";
    const std::vector<uint16_t> words = LayoutWords(image);
    const int count = static_cast<int16_t>(words[0]);
    if (count < 1) return "holds no fields";
    if (count > kLayoutMaxFields) return "has over " + std::to_string(kLayoutMaxFields) + " fields";
    // The last entry must reach as far as its name.
    if (image.size() < 2 * (static_cast<size_t>(count) * kLayoutEntryWords + 16)) return "is too short";
    // One field needs 2 * (20 + 16) = 72 bytes to get here.
    Layout read = FromWords(words, count);
    // The sum starts at 1, so fields of 10 and 20 bytes require a record length of 31.
    int64_t length = 1;
    for (const LayoutField& field : read.fields) {
        if (field.length < 0) return "has a negative length";
        length += field.length;
    }
    if (length != read.recordLength) return "has a bad record length";
    layout = std::move(read);
    return "";
}

std::string LoadLayoutFile(const std::string& name, Layout& layout) {
    std::string image;
    LoadImageFile(name, image);
    if (FileErrorOccurred()) {
        // The failure is handed on as text, so the code is cleared and later checks do not see it
        // again.
        SetFileError(0);
        return name + " cannot be read";
    }
    const std::string problem = ReadLayout(image, layout);
    return problem.empty() ? "" : name + " " + problem;
}

}  // namespace console
