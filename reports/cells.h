#pragma once
// A cell as each output writes it: on a screen and on paper, and in CSV.
#include <string>

#include "reports/report.h"

namespace reports {

// As a screen and paper show it, in code page 437: a text printable (a control byte as "?", a
// NUL as a blank), a number by its field's picture however wide it is, a date as its field
// shows dates, a count in its words.
void AppendShown(std::string& out, const Cell& cell);
std::string Shown(const Cell& cell);
// The length of Shown(cell), found without making the text where that can be.
size_t ShownWidth(const Cell& cell);

// As a CSV field in UTF-8, quoted where RFC 4180 asks for it: a number plain (1247.50), a date
// ISO 8601 (2026-06-18), a count as an integer, a text printable. A text that a spreadsheet
// would take for a formula (one starting with "=", "+", "-" or "@") gets a leading "'".
void AppendCsv(std::string& out, const Cell& cell);

}  // namespace reports
