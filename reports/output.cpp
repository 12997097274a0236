/*
 * Turns a report into padded text, CSV or printed pages, pulling its rows one at a time. Text and
 * paper go over the rows twice, first in ColumnWidths and then in ForEachLine, so the rows must
 * give the same cells both times; CSV needs no widths and writes as it reads. ShownTexts and
 * AppendColumns build a line in single-byte characters, where one byte is one column, and
 * WriteText converts it to UTF-8 only once it is complete.
 */
#include "reports/output.h"

#include <algorithm>
#include <map>

#include "formmodel/fieldconvert.h"
#include "platform/cp437.h"
#include "platform/printer.h"
#include "reports/cells.h"

namespace reports {
namespace {

constexpr size_t kPageLines = 60;
constexpr size_t kTextWidth = 80;
constexpr char kFormFeed = 12;
// Output is handed on in pieces of about this size rather than a row at a time or all at once.
constexpr size_t kFlushBytes = size_t{1} << 16;

void CutBlanks(std::string& line) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
}

// The rows' lines one after another, each without the blanks at its end.
template <typename Each>
void ForEachLine(const Report& report, const std::vector<size_t>& widths, Each&& each) {
    // These buffers are reused from row to row, so `each` must be done with its line before it
    // returns.
    std::vector<Cell> cells;
    std::vector<std::string> texts;
    std::string line;
    for (size_t row = 0; row < report.rows->size(); ++row) {
        ShownTexts(report, row, cells, texts);
        line.clear();
        AppendColumns(line, report, widths, texts, 0, report.columns.size());
        CutBlanks(line);
        each(line);
    }
    // A report without rows still yields one line, which is also what makes PrintReport open a
    // page and print the headings.
    if (report.rows->size() == 0) each(std::string(kNothingToList));
}

// Where the widest number of a column lies: at its largest value or at its smallest (the
// longest negative one), since a picture with fixed decimals never makes a smaller value longer.
struct Extremes {
    // One entry per field, compared by pointer: cells of one column may come from different
    // fields, and values shown with different decimals can't be ranked by length. With three
    // decimals 5 takes more room than 12 with none.
    const forms::FieldDef* field;
    double low, high;
};

}  // namespace

std::vector<size_t> ColumnWidths(const Report& report) {
    std::vector<size_t> widths;
    for (const Column& column : report.columns) widths.push_back(std::max<size_t>(column.heading.size(), 1));
    std::vector<std::vector<Extremes>> numbers(widths.size());
    std::vector<Cell> cells;
    for (size_t row = 0; row < report.rows->size(); ++row) {
        const bool continues = report.rows->continues(row);
        report.rows->cells(row, cells);
        for (size_t c = 0; c < widths.size() && c < cells.size(); ++c) {
            const Cell& cell = cells[c];
            // ShownTexts leaves the same cells blank, so their values must not widen the column.
            if (continues && report.columns[c].grouped) continue;
            // Without fixed decimals a small value can be the longest, as 0.125 is longer than 10,
            // so such numbers are measured one by one below.
            if (cell.kind == Cell::Kind::Number && cell.field->decimals() >= 0) {
                auto& seen = numbers[c];
                auto found = std::find_if(seen.begin(), seen.end(), [&](const Extremes& e) { return e.field == cell.field; });
                if (found == seen.end()) seen.push_back({cell.field, cell.value, cell.value});
                else found->low = std::min(found->low, cell.value), found->high = std::max(found->high, cell.value);
            } else if (cell.kind == Cell::Kind::Text || cell.kind == Cell::Kind::Count) {
                widths[c] = std::max(widths[c], cell.text.size());
            } else {
                widths[c] = std::max(widths[c], ShownWidth(cell));
            }
        }
    }
    // Both ends are needed: with two decimals, -250.00 takes seven characters though 99.00, the
    // largest, takes five.
    for (size_t c = 0; c < widths.size(); ++c)
        for (const Extremes& e : numbers[c])
            for (const double value : {e.low, e.high})
                widths[c] = std::max(widths[c], Shown(Cell{Cell::Kind::Number, {}, value, e.field}).size());
    return widths;
}

void ShownTexts(const Report& report, size_t row, std::vector<Cell>& cells, std::vector<std::string>& texts) {
    report.rows->cells(row, cells);
    const bool continues = report.rows->continues(row);
    texts.resize(report.columns.size());
    for (size_t c = 0; c < texts.size(); ++c) {
        texts[c].clear();
        // A row with fewer cells than columns gets empty texts for the rest, so AppendColumns can
        // index every column.
        if (c < cells.size() && !(continues && report.columns[c].grouped)) AppendShown(texts[c], cells[c]);
    }
}

void AppendColumns(std::string& line, const Report& report, const std::vector<size_t>& widths,
                   const std::vector<std::string>& texts, size_t from, size_t to) {
    for (size_t c = from; c < to; ++c) {
        if (c > from) line += ' ';
        const std::string& text = texts[c];
        // The min keeps the unsigned difference from wrapping. A text of 3 in a width of 5 gets 2
        // blanks; one of 7 gets none and pushes the rest of the line right instead of being cut.
        const size_t pad = widths[c] - std::min(widths[c], text.size());
        if (report.columns[c].number) line.append(pad, ' ');
        line += text;
        if (!report.columns[c].number) line.append(pad, ' ');
    }
}

std::string TitleLine(const Report& report, size_t width, const std::string& note) {
    std::string title = report.name + "  " + report.title;
    const std::string end = (note.empty() ? "" : note + "  ") + report.date;
    // The test also keeps the subtraction from wrapping. For width 80, a title of 30 and an end of
    // 10 get 40 blanks between them; a title of 70 gets just two, and the line grows to 82.
    if (title.size() + 2 + end.size() < width) title.append(width - title.size() - end.size(), ' ');
    else title += "  ";
    return title + end;
}

std::vector<std::string> HeadingLines(const Report& report, const std::vector<size_t>& widths, size_t width) {
    std::vector<std::string> lines;
    lines.push_back(TitleLine(report, width));
    lines.push_back(report.office + (report.range.empty() ? "" : "   " + report.range));
    CutBlanks(lines.back());
    lines.emplace_back();
    std::vector<std::string> headings;
    for (const Column& column : report.columns) headings.push_back(column.heading);
    std::string line;
    AppendColumns(line, report, widths, headings, 0, headings.size());
    CutBlanks(line);
    lines.push_back(line);
    // One blank between each two columns, as AppendColumns puts them: widths 5, 8 and 10 give 2 +
    // 23 = 25. Without columns, size() - 1 would wrap.
    size_t rule = widths.empty() ? 0 : widths.size() - 1;
    for (const size_t w : widths) rule += w;
    lines.emplace_back(rule, kRule);
    return lines;
}

void WriteText(const Report& report, std::ostream& out) {
    const auto widths = ColumnWidths(report);
    std::string buffer;
    const auto put = [&](const std::string& line) {
        // Converted after padding, since a character such as the rule's takes several bytes in
        // UTF-8 and would upset the widths.
        buffer += platform::Cp437ToUtf8(line);
        buffer += '\n';
        if (buffer.size() >= kFlushBytes) out.write(buffer.data(), static_cast<std::streamsize>(buffer.size())), buffer.clear();
    };
    for (const std::string& line : HeadingLines(report, widths, kTextWidth)) put(line);
    ForEachLine(report, widths, put);
    // What is left since the last full piece; without this the end of the report would be lost.
    out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
}

void WriteCsv(const Report& report, bool totals, std::ostream& out) {
    std::string buffer;
    const auto record = [&](const std::vector<Cell>& cells) {
        // Counts by the report's columns, not the row's cells, so each record has the same number
        // of fields: one cell in three columns gives two trailing commas.
        for (size_t c = 0; c < report.columns.size(); ++c) {
            if (c > 0) buffer += ',';
            if (c < cells.size()) AppendCsv(buffer, cells[c]);
        }
        buffer += "\r\n";
        if (buffer.size() >= kFlushBytes) out.write(buffer.data(), static_cast<std::streamsize>(buffer.size())), buffer.clear();
    };
    std::vector<Cell> cells;
    for (const Column& column : report.columns) cells.push_back(Cell::Text(column.heading));
    record(cells);
    std::vector<size_t> totalRows;
    for (size_t row = 0; row < report.rows->size(); ++row) {
        if (report.rows->total(row)) {
            // Only the row's number is kept; its cells are fetched again at the end, and not at
            // all when totals are not wanted.
            totalRows.push_back(row);
            continue;
        }
        report.rows->cells(row, cells);
        record(cells);
    }
    if (totals)
        for (const size_t row : totalRows) {
            report.rows->cells(row, cells);
            if (!cells.empty()) cells[0] = Cell::Text("Total");
            record(cells);
        }
    out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
}

void PrintReport(const Report& report) {
    const auto widths = ColumnWidths(report);
    const std::vector<std::string> heading = HeadingLines(report, widths, platform::Printer::kWidth);
    auto& printer = platform::printer();
    const auto printLine = [&](const std::string& line) {
        printer.print(line);
        // A line of 80 has had its line end from the printer already.
        if (line.empty() || printer.column() != 0) printer.lineEnd();
    };
    // HeadingLines gives five lines, which leaves 55 rows to a page.
    const size_t perPage = kPageLines - heading.size();
    size_t onPage = 0;
    bool open = false;
    const auto endPage = [&] {
        printer.print(std::string(1, kFormFeed));
        printer.lineEnd();
        open = false;
    };
    ForEachLine(report, widths, [&](const std::string& line) {
        // The heading waits for a row to follow it, so a report of exactly 55 rows ends after one
        // page, without a second that has only headings.
        if (!open) {
            for (const auto& h : heading) printLine(h);
            open = true;
            onPage = 0;
        }
        printLine(line);
        if (++onPage == perPage) endPage();
    });
    // Ends a page left partly filled; one that filled up was ended in the loop.
    if (open) endPage();
    printer.close();
}

}  // namespace reports
