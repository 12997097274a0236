#pragma once
// A report as lines of text, as CSV and on the printer.
#include <string>
#include <vector>

#include "reports/report.h"

namespace reports {

// The report's lines in code page 437: the title line, the office and the range, the column
// headings with a rule under them, then the rows (or "Nothing to list."). headingLines tells how
// many lines come before the rows.
struct TextReport {
    std::vector<std::string> lines;
    size_t headingLines = 0;
    std::vector<bool> total;  // per line: a total row
};
TextReport RenderText(const Report& report, int width = 80);

// RFC 4180 in UTF-8: the headings, then one record per row; CR LF line ends.
std::string RenderCsv(const Report& report);

// The report on the printer of the settings as ESC/P text: pages of 60 lines, each with the
// headings, a form feed after each.
void PrintReport(const Report& report);

}  // namespace reports
