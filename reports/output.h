#pragma once
// A report written out a row at a time: as lines of text (on a screen, to standard output, on
// paper) and as CSV.
#include <ostream>
#include <string>
#include <vector>

#include "reports/report.h"

namespace reports {

// The rule under the column headings is drawn with this character.
inline constexpr char kRule = '\xC4';

// Each column as wide as its heading or its widest value. One pass over the rows that makes no
// text of them: of the numbers of a column only the largest and the smallest are formatted.
std::vector<size_t> ColumnWidths(const Report& report);

// A row as screens and paper show it: one text per column, a grouped column blank in a row that
// continues its group. cells is room for the row's cells.
void ShownTexts(const Report& report, size_t row, std::vector<Cell>& cells, std::vector<std::string>& texts);

// Columns [from, to) of a line, each padded to its width (a number right-aligned), a blank
// between two.
void AppendColumns(std::string& line, const Report& report, const std::vector<size_t>& widths,
                   const std::vector<std::string>& texts, size_t from, size_t to);

// The title line, `width` wide: the report's name and title, the date at its right end and
// `note` before the date.
std::string TitleLine(const Report& report, size_t width, const std::string& note = {});

// The lines before the rows in code page 437: the title line, the office and the range, a blank
// line, the column headings and a rule under them.
std::vector<std::string> HeadingLines(const Report& report, const std::vector<size_t>& widths, size_t width);

// The report as text in UTF-8: the heading lines for 80 columns, then a line per row (or
// "Nothing to list.").
void WriteText(const Report& report, std::ostream& out);

// RFC 4180 in UTF-8, CR LF line ends: the headings, then a record per row that is not a total.
// With totals, the total rows follow at the end, "Total" in their first column.
void WriteCsv(const Report& report, bool totals, std::ostream& out);

// The report on the printer of the settings as ESC/P text: pages of 60 lines, each with the
// heading lines, a form feed after each.
void PrintReport(const Report& report);

}  // namespace reports
