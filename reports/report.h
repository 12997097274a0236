#pragma once
// A report as every output shows it: a title, columns with headings, rows and total rows. Texts
// are code page 437, already printable.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace reports {

struct Column {
    std::string heading;
    int width = 0;
    bool number = false;  // right-aligned
};

struct Row {
    std::vector<std::string> cells;
    bool total = false;  // a total or a group's heading, shown apart
};

struct Report {
    std::string name;   // "RET1"
    std::string title;  // "Active Return List"
    std::string office; // the company name
    std::string date;   // today, "MM-DD-YYYY"
    std::string range;  // "From 01-01-1994 to 12-31-1994" for a report over dates
    std::vector<Column> columns;
    std::vector<Row> rows;
};

// Said where a report has no rows.
inline constexpr std::string_view kNothingToList = "Nothing to list.";

// The first date and the last one, as day numbers; both ends belong to the range.
struct DateRange {
    int first = 0;
    int last = 0;
    bool contains(int day) const { return first <= day && day <= last; }
};

struct ReportInfo {
    std::string_view name;
    std::string_view title;
    bool needsDates;
};

// The eleven reports in the order of the menus.
const std::vector<ReportInfo>& Catalogue();
// The report of that name, any case; nothing when there is none.
std::optional<ReportInfo> FindReport(std::string_view name);

// Reads the files of the current directory (the data directory). A report over dates takes
// the range; ReportError when the form library cannot give a form.
Report MakeReport(const ReportInfo& info, const DateRange& range);

}  // namespace reports
