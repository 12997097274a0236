#pragma once
// Code page 437, the character set of the screen and of every file, to Unicode and back.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The glyph a text-mode screen shows for a byte (1..31 as ☺ ♥ ► …; 0 as a blank).
char32_t Cp437ToUnicode(uint8_t byte);
// The byte whose glyph is the code point; none when code page 437 has no such glyph.
std::optional<uint8_t> UnicodeToCp437(char32_t codePoint);

std::string Cp437ToUtf8(std::string_view bytes);
// Characters without a code page 437 glyph are dropped; malformed UTF-8 bytes too.
std::string Utf8ToCp437(std::string_view utf8);
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace platform
