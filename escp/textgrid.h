#pragma once
// Pages as plain text, for comparing what was printed.
#include <string>
#include <vector>

#include "escp/interpreter.h"

namespace escp {

// One string of code page 437 bytes per line, from the top of the page to its last printed
// line, trailing blanks removed.
std::vector<std::string> TextLines(const Page& page);
// The same with bold characters marked: each bold run between "<" and ">".
std::vector<std::string> MarkedLines(const Page& page);

}  // namespace escp
