#pragma once
// CP437 bytes as the glyphs a form source shows them, and back. Byte 0 is written as "␀" so
// that it stays apart from the blank.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace designer {

constexpr char32_t kNulGlyph = U'\u2400';

std::optional<std::vector<char32_t>> DecodeUtf8(std::string_view utf8);
std::optional<uint8_t> GlyphToByte(char32_t glyph);
char32_t ByteToGlyph(uint8_t byte);

// Nullopt when the text is not UTF-8 or holds a character code page 437 has no glyph for.
std::optional<std::string> GlyphsToCp437(std::string_view utf8);
std::string Cp437ToGlyphs(std::string_view cp437);

}  // namespace designer
