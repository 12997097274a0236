/*
 * Converts between UTF-8 text and CP437 bytes by way of code points. Incoming text is decoded
 * whole and then mapped glyph by glyph, and a single failure discards the entire result. Outgoing
 * bytes are mapped and encoded one at a time. Both directions share the same pairing of byte 0
 * with its visible glyph.
 */
#include "designer/glyphs.h"

#include "platform/cp437.h"

namespace designer {

std::optional<std::vector<char32_t>> DecodeUtf8(std::string_view utf8) {
    std::vector<char32_t> out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<uint8_t>(utf8[i]);
        int extra = 0;
        char32_t cp = 0;
        if (lead < 0x80) {
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, cp = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, cp = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, cp = lead & 0x07;
        } else {
            return std::nullopt;
        }
        // Refuses a sequence cut off by the end of the text, before the loop below would read past
        // it.
        if (i + static_cast<size_t>(extra) >= utf8.size()) return std::nullopt;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<uint8_t>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            // Each continuation byte adds six bits: E2 90 80 grows from 0x2 to 0x90 to 0x2400.
            cp = (cp << 6) | (next & 0x3F);
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

std::optional<uint8_t> GlyphToByte(char32_t glyph) {
    if (glyph == kNulGlyph) return 0;
    // A real U+0000 is refused, so byte 0 has only one spelling in a source.
    if (glyph == 0) return std::nullopt;
    return platform::UnicodeToCp437(glyph);
}

char32_t ByteToGlyph(uint8_t byte) { return byte == 0 ? kNulGlyph : platform::Cp437ToUnicode(byte); }

std::optional<std::string> GlyphsToCp437(std::string_view utf8) {
    const auto glyphs = DecodeUtf8(utf8);
    if (!glyphs) return std::nullopt;
    std::string out;
    for (const char32_t glyph : *glyphs) {
        const auto byte = GlyphToByte(glyph);
        if (!byte) return std::nullopt;
        out += static_cast<char>(*byte);
    }
    return out;
}

std::string Cp437ToGlyphs(std::string_view cp437) {
    std::string out;
    for (const char c : cp437) platform::AppendUtf8(out, ByteToGlyph(static_cast<uint8_t>(c)));
    return out;
}

}  // namespace designer
