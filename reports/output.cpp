#include "reports/output.h"

#include <algorithm>

#include "platform/cp437.h"
#include "platform/printer.h"

namespace reports {
namespace {

constexpr size_t kPageLines = 60;
constexpr char kFormFeed = 12;

std::vector<size_t> Widths(const Report& report) {
    std::vector<size_t> widths;
    for (const auto& column : report.columns) widths.push_back(static_cast<size_t>(std::max(column.width, 1)));
    for (const auto& row : report.rows)
        for (size_t k = 0; k < row.cells.size() && k < widths.size(); ++k) widths[k] = std::max(widths[k], row.cells[k].size());
    return widths;
}

std::string Cut(std::string line) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

std::string Line(const std::vector<std::string>& cells, const Report& report, const std::vector<size_t>& widths) {
    std::string line;
    for (size_t k = 0; k < widths.size(); ++k) {
        if (k > 0) line += ' ';
        const std::string cell = k < cells.size() ? cells[k] : std::string();
        const std::string pad(widths[k] - std::min(widths[k], cell.size()), ' ');
        line += report.columns[k].number ? pad + cell : cell + pad;
    }
    return Cut(line);
}

std::string Quoted(const std::string& cp437) {
    const std::string text = platform::Cp437ToUtf8(cp437);
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

}  // namespace

TextReport RenderText(const Report& report, int width) {
    TextReport out;
    const std::string left = report.name + "  " + report.title;
    std::string title = left;
    const size_t room = static_cast<size_t>(std::max(width, 1));
    if (title.size() + 2 + report.date.size() < room) title += std::string(room - title.size() - report.date.size(), ' ');
    else title += "  ";
    out.lines.push_back(title + report.date);
    out.lines.push_back(Cut(report.office + (report.range.empty() ? "" : "   " + report.range)));
    out.lines.emplace_back();
    const auto widths = Widths(report);
    std::vector<std::string> headings;
    for (const auto& column : report.columns) headings.push_back(column.heading);
    out.lines.push_back(Line(headings, report, widths));
    size_t ruleWidth = widths.empty() ? 0 : widths.size() - 1;
    for (size_t w : widths) ruleWidth += w;
    out.lines.push_back(std::string(ruleWidth, '\xC4'));
    out.headingLines = out.lines.size();
    out.total.assign(out.lines.size(), false);
    for (const auto& row : report.rows) {
        out.lines.push_back(Line(row.cells, report, widths));
        out.total.push_back(row.total);
    }
    if (report.rows.empty()) {
        out.lines.emplace_back(kNothingToList);
        out.total.push_back(false);
    }
    return out;
}

std::string RenderCsv(const Report& report) {
    std::string out;
    const auto record = [&](const std::vector<std::string>& cells) {
        for (size_t k = 0; k < report.columns.size(); ++k) {
            if (k > 0) out += ',';
            out += Quoted(k < cells.size() ? cells[k] : std::string());
        }
        out += "\r\n";
    };
    std::vector<std::string> headings;
    for (const auto& column : report.columns) headings.push_back(column.heading);
    record(headings);
    for (const auto& row : report.rows) record(row.cells);
    return out;
}

void PrintReport(const Report& report) {
    const TextReport text = RenderText(report, platform::Printer::kWidth);
    auto& printer = platform::printer();
    const auto printLine = [&](const std::string& line) {
        printer.print(line);
        // A line of 80 has had its line end from the printer already.
        if (line.empty() || printer.column() != 0) printer.lineEnd();
    };
    const std::vector<std::string> heading(text.lines.begin(), text.lines.begin() + static_cast<long>(text.headingLines));
    const size_t perPage = kPageLines - heading.size();
    for (size_t first = text.headingLines; first < text.lines.size(); first += perPage) {
        for (const auto& line : heading) printLine(line);
        const size_t end = std::min(text.lines.size(), first + perPage);
        for (size_t k = first; k < end; ++k) printLine(text.lines[k]);
        printer.print(std::string(1, kFormFeed));
        printer.lineEnd();
    }
    printer.close();
}

}  // namespace reports
