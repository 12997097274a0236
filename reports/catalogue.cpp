// The eleven reports: which records each takes, in what order, and its totals.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>
#include <unordered_map>

#include "console/dates.h"
#include "console/runtime.h"
#include "console/strings.h"
#include "datafiles/clientfile.h"
#include "datafiles/companyfile.h"
#include "datafiles/employeefile.h"
#include "datafiles/invoicefile.h"
#include "datafiles/returnfile.h"
#include "datafiles/statusfile.h"
#include "datafiles/timesheetfile.h"
#include "formmodel/fieldconvert.h"
#include "formmodel/recordslot.h"
#include "reports/daterange.h"
#include "reports/formdata.h"
#include "reports/linesums.h"
#include "reports/report.h"

namespace reports {
namespace {

const std::vector<ReportInfo> kCatalogue = {
    {"CLIENT1", "Client List IRS Purposes", false},
    {"CLIENT2", "Client Address List", false},
    {"EMPLOY1", "Employee Information List", false},
    {"EMPLOY2", "Employee Billing Rates", false},
    {"EMPLOY3", "Employee Production", true},
    {"INV1", "List of Invoices Pending", false},
    {"INV2", "List of Invoices Printed from Dates", true},
    {"RET1", "Active Return List", false},
    {"RET2", "Urgent Returns", false},
    {"RET3", "Returns By Status", false},
    {"RET4", "Returns That need more Info", false},
};

Column ColumnOf(const FormData& data, int field, std::string heading) {
    const auto type = forms::EffectiveType(data.def(field));
    const int width = std::max<int>(data.def(field).width(), static_cast<int>(heading.size()));
    return Column{std::move(heading), width, forms::IsNumberType(type)};
}

// The report's columns and a row maker for a list of plain fields.
class FieldList {
public:
    FieldList(FormData& data, std::vector<std::pair<std::string_view, std::string>> fields) : data_(data) {
        for (auto& [name, heading] : fields) {
            fields_.push_back(data.field(name));
            columns_.push_back(ColumnOf(data, fields_.back(), heading));
        }
    }
    const std::vector<Column>& columns() const { return columns_; }
    Row row() const {
        Row r;
        for (int field : fields_) r.cells.push_back(data_.text(field));
        return r;
    }

private:
    FormData& data_;
    std::vector<int> fields_;
    std::vector<Column> columns_;
};

std::string Money(double value, const forms::FieldDef& def) {
    std::string text = forms::FormatNumber(value, def, def.width());
    const auto first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

// A day number as a key that sorts as the days do, before 1980 included; a blank day sorts as
// `blank`.
std::string DayKey(std::optional<double> day, int blank) {
    char key[16];
    std::snprintf(key, sizeof key, "%06d", 100000 + static_cast<int>(day.value_or(blank)));
    return key;
}

// "1 return", "2 returns".
std::string Count(size_t n, const char* thing) { return std::to_string(n) + " " + thing + (n == 1 ? "" : "s"); }

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Live records only: the list's rows with the key each is ordered by.
template <typename Take>
std::vector<std::pair<std::string, Row>> LiveRows(FormData& data, Take take) {
    std::vector<std::pair<std::string, Row>> rows;
    data.visit([&] {
        if (data.deleted()) return;
        take(rows);
    });
    return rows;
}

void Sorted(Report& report, std::vector<std::pair<std::string, Row>> keyed) {
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [key, row] : keyed) report.rows.push_back(std::move(row));
}

Row TotalRow(size_t columns, std::initializer_list<std::pair<size_t, std::string>> cells) {
    Row row{std::vector<std::string>(columns), true};
    for (const auto& [index, text] : cells) row.cells.at(index) = text;
    return row;
}

std::string OfficeName() {
    FormData company(datafiles::kCompanyForm, datafiles::kCompanyFile);
    const int name = company.field("NAME");
    std::string office;
    company.visit([&] {
        if (office.empty()) office = company.text(name);
    });
    return office;
}

// Status code -> its text, from the live codes of the status table.
std::map<std::string, std::string> StatusTexts() {
    FormData status(datafiles::kStatusForm, datafiles::kStatusFile);
    const int code = status.field("CODE"), text = status.field("TEXT");
    std::map<std::string, std::string> texts;
    status.visit([&] {
        if (!status.deleted()) texts.emplace(std::string(status.raw(code)), status.text(text));
    });
    return texts;
}

void Clients1(Report& report) {
    FormData data(datafiles::kClientForm, datafiles::kClientFile);
    FieldList list(data, {{"CLIENT", "ID"}, {"NAME", "Name"}, {"SSN", "SSN"}, {"BORN", "Born"}, {"SPOUSE", "Spouse"},
                          {"SSSN", "Spouse SSN"}, {"SBORN", "Born"}, {"FILING", "FS"}, {"DEPEND", "Dep"}});
    report.columns = list.columns();
    const int name = data.field("NAME");
    Sorted(report, LiveRows(data, [&](auto& rows) { rows.emplace_back(std::string(data.raw(name)), list.row()); }));
}

void Clients2(Report& report) {
    FormData data(datafiles::kClientForm, datafiles::kClientFile);
    FieldList list(data, {{"NAME", "Name"}, {"STREET", "Street"}, {"CITY", "City"}, {"STATE", "St"}, {"ZIP", "ZIP"},
                          {"PHONE", "Home phone"}, {"WORKPH", "Work phone"}});
    report.columns = list.columns();
    const int name = data.field("NAME");
    Sorted(report, LiveRows(data, [&](auto& rows) { rows.emplace_back(std::string(data.raw(name)), list.row()); }));
}

void Employees1(Report& report) {
    FormData data(datafiles::kEmployeeForm, datafiles::kEmployeeFile);
    FieldList list(data, {{"EMPLOYEE", "ID"}, {"NAME", "Name"}, {"STREET", "Street"}, {"CITY", "City"}, {"STATE", "St"},
                          {"ZIP", "ZIP"}, {"SSN", "SSN"}, {"HIRED", "Hired"}, {"BORN", "Born"}, {"LEFT", "Left"}});
    report.columns = list.columns();
    const int name = data.field("NAME");
    Sorted(report, LiveRows(data, [&](auto& rows) { rows.emplace_back(std::string(data.raw(name)), list.row()); }));
}

void Employees2(Report& report) {
    FormData data(datafiles::kEmployeeForm, datafiles::kEmployeeFile);
    const int id = data.field("EMPLOYEE"), name = data.field("NAME");
    const int rate1 = data.field("RATE1"), desc1 = data.field("DESC1"), code1 = data.field("CODE1");
    report.columns = {ColumnOf(data, id, "ID"), ColumnOf(data, name, "Name"), Column{"Slot", 4, true},
                      ColumnOf(data, code1, "Code"), ColumnOf(data, desc1, "Description"), ColumnOf(data, rate1, "Rate")};
    // Slot j's rate, description and code follow slot j - 1's, three fields on.
    Sorted(report, LiveRows(data, [&](auto& rows) {
        const std::string key(data.raw(name));
        for (int slot = 0; slot < 8; ++slot) {
            const int step = 3 * slot;
            rows.emplace_back(key, Row{{slot == 0 ? data.text(id) : "", slot == 0 ? data.text(name) : "",
                                        std::to_string(slot + 1), data.text(code1 + step), data.text(desc1 + step),
                                        data.text(rate1 + step)}});
        }
    }));
}

void EmployeeProduction(Report& report, const DateRange& range) {
    FormData data(datafiles::kTimeSheetForm, datafiles::kTimeSheetFile);
    const int employee = data.field("EMPLOYEE"), empName = data.field("EMPNAME"), worked = data.field("WORKED");
    const int code = data.field("WORKCODE"), desc = data.field("WORKDESC"), hours = data.field("HOURS");
    const int amount = data.field("AMOUNT"), billed = data.field("BILLED");
    struct Line {
        std::string employee, code, name, description;
        size_t sums;  // its number in the table
    };
    LineTable table;
    std::vector<Line> lines;
    data.visit([&] {
        if (data.deleted()) return;
        const auto day = data.number(worked);
        if (!day || !range.contains(static_cast<int>(*day))) return;
        const std::string_view id = data.raw(employee), work = data.raw(code);
        bool fresh = false;
        LineSums& sums = table.find(id, work, fresh);
        if (fresh) lines.push_back(Line{std::string(id), std::string(work), data.text(empName), data.text(desc), lines.size()});
        const double lineAmount = data.number(amount).value_or(0);
        sums.hours += data.number(hours).value_or(0);
        sums.amount += lineAmount;
        if (data.raw(billed) == "B") sums.billed += lineAmount;
    });
    std::sort(lines.begin(), lines.end(),
              [](const Line& a, const Line& b) { return std::tie(a.employee, a.code) < std::tie(b.employee, b.code); });
    const auto& moneyDef = data.def(amount);
    const auto& hoursDef = data.def(hours);
    report.columns = {ColumnOf(data, employee, "ID"), ColumnOf(data, empName, "Employee"), ColumnOf(data, code, "Code"),
                      ColumnOf(data, desc, "Work"),    ColumnOf(data, hours, "Hours"),       ColumnOf(data, amount, "Amount"),
                      ColumnOf(data, amount, "Billed"), ColumnOf(data, amount, "Unbilled")};
    const auto row = [&](std::vector<std::string> cells, const LineSums& s, bool total) {
        for (std::string cell : {Money(s.hours, hoursDef), Money(s.amount, moneyDef), Money(s.billed, moneyDef),
                                 Money(s.amount - s.billed, moneyDef)})
            cells.push_back(std::move(cell));
        report.rows.push_back(Row{std::move(cells), total});
    };
    LineSums overall, own;
    for (size_t k = 0; k < lines.size(); ++k) {
        const Line& line = lines[k];
        const bool first = k == 0 || line.employee != lines[k - 1].employee;
        // Grouped by the stored bytes, shown printable.
        const std::string id = console::Printable(line.employee);
        row({first ? id : "", first ? line.name : "", console::Printable(line.code), line.description}, table.sums(line.sums), false);
        own.add(table.sums(line.sums));
        if (k + 1 == lines.size() || lines[k + 1].employee != line.employee) {
            row({"", "Total " + id, "", ""}, own, true);
            overall.add(own);
            own = LineSums{};
        }
    }
    if (!lines.empty()) row({"", "All employees", "", ""}, overall, true);
}

void InvoicesPending(Report& report) {
    FormData data(datafiles::kInvoiceForm, datafiles::kInvoiceFile);
    FieldList list(data, {{"INVDATE", "Date"}, {"RETNUM", "No."}, {"CLIENT", "ID"}, {"CLINAME", "Client"},
                          {"AMOUNT", "Amount"}, {"TOTAL", "Total"}});
    report.columns = list.columns();
    const int date = data.field("INVDATE"), printed = data.field("PRINTED"), total = data.field("TOTAL");
    const int amount = data.field("AMOUNT");
    double amounts = 0, totals = 0;
    Sorted(report, LiveRows(data, [&](auto& rows) {
        if (data.raw(printed) == "P") return;
        amounts += data.number(amount).value_or(0);
        totals += data.number(total).value_or(0);
        rows.emplace_back(DayKey(data.number(date), -32768), list.row());
    }));
    if (!report.rows.empty())
        report.rows.push_back(TotalRow(6, {{3, "Total of " + Count(report.rows.size(), "invoice")},
                                           {4, Money(amounts, data.def(amount))}, {5, Money(totals, data.def(total))}}));
}

void InvoicesPrinted(Report& report, const DateRange& range) {
    FormData data(datafiles::kInvoiceForm, datafiles::kInvoiceFile);
    FieldList list(data, {{"INVDATE", "Date"}, {"RETNUM", "No."}, {"CLINAME", "Client"}, {"TOTAL", "Total"},
                          {"PAID", "Paid"}, {"BALANCE", "Balance"}});
    report.columns = list.columns();
    const int date = data.field("INVDATE"), printed = data.field("PRINTED");
    const int total = data.field("TOTAL"), paid = data.field("PAID"), balance = data.field("BALANCE");
    double sums[3] = {0, 0, 0};
    Sorted(report, LiveRows(data, [&](auto& rows) {
        const auto day = data.number(date);
        if (data.raw(printed) != "P" || !day || !range.contains(static_cast<int>(*day))) return;
        sums[0] += data.number(total).value_or(0);
        sums[1] += data.number(paid).value_or(0);
        sums[2] += data.number(balance).value_or(0);
        rows.emplace_back(DayKey(day, 0), list.row());
    }));
    if (!report.rows.empty())
        report.rows.push_back(TotalRow(6, {{2, "Total of " + Count(report.rows.size(), "invoice")},
                                           {3, Money(sums[0], data.def(total))}, {4, Money(sums[1], data.def(paid))},
                                           {5, Money(sums[2], data.def(balance))}}));
}

// The returns not yet filed, each with its status text; the key orders the list.
struct ReturnList {
    enum class Order { Number, DueDate, Status };
    FormData data{datafiles::kReturnForm, datafiles::kReturnFile};
    int number = data.field("RETNUM"), client = data.field("CLIENT"), name = data.field("CLINAME");
    int type = data.field("RETTYPE"), status = data.field("STATUS"), due = data.field("DUE");
    int filed = data.field("FILED"), preparer = data.field("PREPARER"), moreInfo = data.field("MOREINFO");
    std::map<std::string, std::string> statusTexts = StatusTexts();

    bool active() { return !data.deleted() && !data.number(filed); }
    bool marked(int toggle) { return Upper(data.text(toggle)) == "Y"; }
    std::string statusText() {
        const auto found = statusTexts.find(std::string(data.raw(status)));
        return found == statusTexts.end() ? std::string() : found->second;
    }
    std::string key(Order order) {
        const std::string byNumber(data.raw(number));
        if (order == Order::Number) return byNumber;
        if (order == Order::Status) return std::string(data.raw(status)) + '\x01' + byNumber;
        // Blank due dates come last.
        return DayKey(data.number(due), 99999) + byNumber;
    }
    std::vector<Column> columns() {
        return {ColumnOf(data, number, "No."),      ColumnOf(data, client, "ID"),  ColumnOf(data, name, "Client"),
                ColumnOf(data, type, "Type"),       ColumnOf(data, status, "S"),   Column{"Status", 35, false},
                ColumnOf(data, due, "Due"),         ColumnOf(data, preparer, "Prep")};
    }
    Row row() {
        return Row{{data.text(number), data.text(client), data.text(name), data.text(type), data.text(status), statusText(),
                    data.text(due), data.text(preparer)}};
    }
};

// marked: the toggle a return must have on, empty for every active return.
void Returns(Report& report, ReturnList::Order order, std::string_view marked) {
    ReturnList list;
    report.columns = list.columns();
    const int toggle = marked.empty() ? 0 : list.data.field(marked);
    std::vector<std::pair<std::string, Row>> keyed;
    list.data.visit([&] {
        if (!list.active() || (toggle != 0 && !list.marked(toggle))) return;
        keyed.emplace_back(list.key(order), list.row());
    });
    Sorted(report, std::move(keyed));
}

void ReturnsByStatus(Report& report) {
    Returns(report, ReturnList::Order::Status, "");
    // A heading row with the count before each group of one status code.
    std::vector<Row> grouped;
    for (size_t first = 0; first < report.rows.size();) {
        size_t end = first;
        while (end < report.rows.size() && report.rows[end].cells[4] == report.rows[first].cells[4]) ++end;
        const auto& sample = report.rows[first].cells;
        Row heading = TotalRow(report.columns.size(), {{4, sample[4]}, {5, sample[5].empty() ? "(no status text)" : sample[5]},
                                                       {6, Count(end - first, "return")}});
        grouped.push_back(std::move(heading));
        for (size_t k = first; k < end; ++k) grouped.push_back(std::move(report.rows[k]));
        first = end;
    }
    report.rows = std::move(grouped);
}

void ReturnsNeedingInfo(Report& report) {
    FormData clients(datafiles::kClientForm, datafiles::kClientFile);
    const int clientId = clients.field("CLIENT"), phone = clients.field("PHONE"), work = clients.field("WORKPH");
    std::unordered_map<std::string, std::pair<std::string, std::string>> phones;
    clients.visit([&] {
        if (!clients.deleted()) phones.try_emplace(std::string(clients.raw(clientId)), clients.text(phone), clients.text(work));
    });
    ReturnList list;
    report.columns = {ColumnOf(list.data, list.number, "No."), ColumnOf(list.data, list.client, "ID"),
                      ColumnOf(list.data, list.name, "Client"), ColumnOf(clients, phone, "Home phone"),
                      ColumnOf(clients, work, "Work phone"), ColumnOf(list.data, list.due, "Due")};
    std::vector<std::pair<std::string, Row>> keyed;
    list.data.visit([&] {
        if (!list.active() || !list.marked(list.moreInfo)) return;
        const auto found = phones.find(std::string(list.data.raw(list.client)));
        const auto none = std::pair<std::string, std::string>{};
        const auto& [home, office] = found == phones.end() ? none : found->second;
        keyed.emplace_back(list.key(ReturnList::Order::Number),
                           Row{{list.data.text(list.number), list.data.text(list.client), list.data.text(list.name), home,
                                office, list.data.text(list.due)}});
    });
    Sorted(report, std::move(keyed));
}

}  // namespace

const std::vector<ReportInfo>& Catalogue() { return kCatalogue; }

std::optional<ReportInfo> FindReport(std::string_view name) {
    const std::string wanted = Upper(name);
    for (const auto& info : kCatalogue)
        if (info.name == wanted) return info;
    return std::nullopt;
}

Report MakeReport(const ReportInfo& info, const DateRange& range) {
    Report report;
    report.name = std::string(info.name);
    report.title = std::string(info.title);
    report.office = OfficeName();
    report.date = console::DateString();
    if (info.needsDates) report.range = RangeTitle(range);
    const std::string_view name = info.name;
    if (name == "CLIENT1") Clients1(report);
    else if (name == "CLIENT2") Clients2(report);
    else if (name == "EMPLOY1") Employees1(report);
    else if (name == "EMPLOY2") Employees2(report);
    else if (name == "EMPLOY3") EmployeeProduction(report, range);
    else if (name == "INV1") InvoicesPending(report);
    else if (name == "INV2") InvoicesPrinted(report, range);
    else if (name == "RET1") Returns(report, ReturnList::Order::Number, "");
    else if (name == "RET2") Returns(report, ReturnList::Order::DueDate, "URGENT");
    else if (name == "RET3") ReturnsByStatus(report);
    else if (name == "RET4") ReturnsNeedingInfo(report);
    return report;
}

}  // namespace reports
