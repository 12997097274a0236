#pragma once
// Code page 437: the character set of the printer, the screen and every file.
#include <cstdint>
#include <string>

namespace escp {

// The glyph of a byte as a text-mode screen shows it (1..31 as ☺ ♥ ► …, 0 as NUL).
char32_t Cp437Glyph(uint8_t byte);
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace escp
