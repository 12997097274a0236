/*
 * Converts text between code page 437 and UTF-8 one character at a time, using the glyph table in
 * escp. Going to Unicode is a direct lookup by byte; coming back is a binary search in a table
 * built from the same glyphs on first use. Zero is handled ahead of the tables in both directions.
 */
#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

#include "escp/cp437.h"

namespace platform {

namespace {
// Code points sorted, for the reverse lookup.
const std::array<std::pair<char32_t, uint8_t>, 256>& ReverseTable() {
    static const auto table = [] {
        std::array<std::pair<char32_t, uint8_t>, 256> entries{};
        for (int i = 0; i < 256; ++i) entries[i] = {escp::Cp437Glyph(static_cast<uint8_t>(i)), static_cast<uint8_t>(i)};
        std::sort(entries.begin(), entries.end());
        return entries;
    }();
    return table;
}
}  // namespace

char32_t Cp437ToUnicode(uint8_t byte) { return byte == 0 ? U' ' : escp::Cp437Glyph(byte); }

std::optional<uint8_t> UnicodeToCp437(char32_t codePoint) {
    if (codePoint == 0) return 0;
    const auto& table = ReverseTable();
    // Pairs sort by code point, then byte, so searching with byte 0 lands on the first entry for
    // the code point.
    const auto found = std::lower_bound(table.begin(), table.end(), std::pair<char32_t, uint8_t>{codePoint, 0});
    if (found == table.end() || found->first != codePoint) return std::nullopt;
    return found->second;
}

void AppendUtf8(std::string& out, char32_t cp) { escp::AppendUtf8(out, cp); }

std::string Cp437ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char byte : bytes) AppendUtf8(out, Cp437ToUnicode(static_cast<uint8_t>(byte)));
    return out;
}

std::string Utf8ToCp437(std::string_view utf8) {
    std::string out;
    size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<uint8_t>(utf8[i]);
        // The lead byte's top bits give the length; a stray continuation byte, 0x80 to 0xBF, gives
        // 0 and is skipped.
        int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > utf8.size()) {
            ++i;
            continue;
        }
        // The mask keeps the lead's payload bits: for 0xC3 0xA9 it is 0x1F, leaving 3, and the
        // loop makes 0xE9.
        char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
        bool valid = true;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<uint8_t>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) valid = false;
            cp = (cp << 6) | (next & 0x3F);
        }
        // A broken sequence costs one byte, so in 0xC3 followed by "A" the "A" is still read.
        i += valid ? length : 1;
        if (!valid) continue;
        if (const auto byte = UnicodeToCp437(cp)) out += static_cast<char>(*byte);
    }
    return out;
}

}  // namespace platform
