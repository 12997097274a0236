#pragma once
// A report as every output shows it: a title, columns with headings, and rows that become cells
// only when they are shown or written, so that a report keeps the values it lists, not texts.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formmodel/form.h"

namespace reports {

// One value of a report. A text is code page 437 as stored, made printable where it is shown or
// written; numbers and dates keep their value, so that a screen and CSV each write it their way.
struct Cell {
    enum class Kind : uint8_t { Text, Number, Date, Count };
    Kind kind = Kind::Text;
    std::string_view text;  // Text; Count: the words a screen shows ("Total of 2 invoices")
    double value = 0;       // Number, Count; Date: its day number
    const forms::FieldDef* field = nullptr;  // Number, Date: the field whose picture it takes

    static Cell Text(std::string_view text) { return Cell{Kind::Text, text}; }
    static Cell Count(size_t n, std::string_view words) { return Cell{Kind::Count, words, static_cast<double>(n)}; }
};

struct Column {
    std::string heading;
    bool number = false;   // right-aligned
    bool grouped = false;  // a screen shows it only on the first row of its group
};

// The rows of a report in their order. Cells are made one row at a time; their texts stay valid
// until the next call.
class Rows {
public:
    virtual ~Rows() = default;
    virtual size_t size() const = 0;
    // A total row, or a group's heading: shown apart, and in CSV only with --totals.
    virtual bool total(size_t row) const = 0;
    // Whether the row belongs to the group of the row before it.
    virtual bool continues(size_t row) const = 0;
    virtual void cells(size_t row, std::vector<Cell>& out) const = 0;
};

struct Report {
    std::string name;   // "RET1"
    std::string title;  // "Active Return List"
    std::string office; // the company name
    std::string date;   // today, "MM-DD-YYYY"
    std::string range;  // "From 01-01-1994 to 12-31-1994" for a report over dates
    std::vector<Column> columns;
    // The first columns, which tell what a row is about, stay in place on a screen while the
    // others scroll sideways.
    size_t fixedColumns = 0;
    std::unique_ptr<const Rows> rows;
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
